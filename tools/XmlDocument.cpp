// SPDX-License-Identifier: GPL-3.0-or-later
#include "XmlDocument.h"

#include "BookError.h"

#include <QDebug>
#include <cstring>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

namespace {

// Parses bytes into a libxml2 tree and answers questions about its nodes. The constructor either
// leaves a tree with a root element in m_doc or frees what it built and throws, so root() has an
// element to return. The static helpers take a null node and answer with null or empty, which lets
// callers chain them without checks. Node pointers belong to the tree and are dead once the
// XmlDocument is destroyed, while names and texts are returned as copies.
QString reasonOf(const xmlError* error)
{
    if (!error || !error->message)
        return QStringLiteral("not well-formed");
    QString reason = QString::fromUtf8(error->message).trimmed();
    if (error->code == XML_ERR_ENTITY_LOOP)
        reason = QStringLiteral("its entities expand without end (an entity bomb)");
    return reason;
}

// Looks at the table of general entities in the document's internal subset. The predefined ones,
// such as the ampersand's, are not entered there, and a DOCTYPE that declares none passes as well.
bool declaresEntities(xmlDocPtr doc)
{
    return doc->intSubset && doc->intSubset->entities;
}

}

XmlDocument::XmlDocument(const QByteArray& bytes, const QString& name, Kind kind)
{
    const QByteArray url = name.toUtf8();
    if (kind == Kind::Xml) {
        xmlParserCtxtPtr context = xmlNewParserCtxt();
        if (!context)
            throw BookError(QStringLiteral("%1: out of memory").arg(name));
        // NOCDATA turns CDATA sections into plain text nodes. NOERROR and NOWARNING keep libxml2
        // from printing, so the reason for a failure is fetched from the context below.
        m_doc = xmlCtxtReadMemory(context, bytes.constData(), int(bytes.size()), url.constData(), nullptr,
            XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA);
        if (!m_doc || !context->wellFormed) {
            // The error record belongs to the context, so its line and message must be copied into
            // strings before the context is freed.
            const xmlError* error = xmlCtxtGetLastError(context);
            const QString line
                = error && error->line > 0 ? QStringLiteral(":%1").arg(error->line) : QString();
            const QString reason = reasonOf(error);
            xmlFreeParserCtxt(context);
            if (m_doc)
                xmlFreeDoc(m_doc);
            m_doc = nullptr;
            throw BookError(QStringLiteral("%1%2: not well-formed XML: %3").arg(name, line, reason));
        }
        xmlFreeParserCtxt(context);
        // The tree outlives its parser context. It has to be freed by hand before each throw here,
        // because a constructor that throws gets no destructor call.
        if (declaresEntities(m_doc)) {
            xmlFreeDoc(m_doc);
            m_doc = nullptr;
            throw BookError(
                QStringLiteral("%1: declares entities of its own, which no book needs and an entity "
                               "bomb is made of")
                    .arg(name));
        }
    } else {
        // htmlReadMemory with an encoding of nullptr lets a <meta charset> or
        // a byte order mark name it; without one libxml2 takes UTF-8.
        m_doc = htmlReadMemory(bytes.constData(), int(bytes.size()), url.constData(), nullptr,
            HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER);
        if (!m_doc)
            throw BookError(QStringLiteral("%1: cannot be read as HTML").arg(name));
    }
    if (!xmlDocGetRootElement(m_doc)) {
        xmlFreeDoc(m_doc);
        m_doc = nullptr;
        throw BookError(QStringLiteral("%1: holds no document").arg(name));
    }
}

XmlDocument::~XmlDocument()
{
    if (m_doc)
        xmlFreeDoc(m_doc);
}

XmlNode* XmlDocument::root() const
{
    return xmlDocGetRootElement(m_doc);
}

bool XmlDocument::isElement(const XmlNode* node)
{
    return node && node->type == XML_ELEMENT_NODE;
}

bool XmlDocument::isText(const XmlNode* node)
{
    return node && (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE);
}

QByteArray XmlDocument::name(const XmlNode* node)
{
    return node && node->name ? QByteArray(reinterpret_cast<const char*>(node->name)) : QByteArray();
}

QByteArray XmlDocument::prefix(const XmlNode* node)
{
    return node && node->ns && node->ns->prefix ? QByteArray(reinterpret_cast<const char*>(node->ns->prefix))
                                                : QByteArray();
}

QString XmlDocument::attribute(const XmlNode* node, const char* localName)
{
    if (!isElement(node))
        return QString();
    // Namespaces are not compared, so of two attributes with the same local name but different
    // prefixes the one earlier in the list wins.
    for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
        if (std::strcmp(reinterpret_cast<const char*>(attribute->name), localName) != 0)
            continue;
        QString value = QStringLiteral(""); // present but empty is not null
        // libxml2 keeps an attribute's value as a list of child nodes, so the pieces are joined in
        // order.
        for (const xmlNode* child = attribute->children; child; child = child->next)
            if (child->content)
                value += QString::fromUtf8(reinterpret_cast<const char*>(child->content));
        return value;
    }
    return QString();
}

QString XmlDocument::text(const XmlNode* node)
{
    return node && node->content ? QString::fromUtf8(reinterpret_cast<const char*>(node->content))
                                 : QString();
}

// Recurses in document order and puts nothing between the pieces: a paragraph holding "a", a bold
// "b" and "c" gives "abc". Comments and processing instructions are left out.
QString XmlDocument::textOf(const XmlNode* node)
{
    QString out;
    for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
        if (isText(child))
            out += text(child);
        else if (isElement(child))
            out += textOf(child);
    }
    return out;
}

XmlNode* XmlDocument::firstChild(const XmlNode* node)
{
    return node ? node->children : nullptr;
}

XmlNode* XmlDocument::next(const XmlNode* node)
{
    return node ? node->next : nullptr;
}

XmlNode* XmlDocument::find(const XmlNode* node, const char* localName)
{
    for (xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
        if (!isElement(child))
            continue;
        if (name(child) == localName)
            return child;
        // The search goes down into a child before trying its next sibling, so a match nested in
        // the first child beats a direct child that comes later. The starting node itself is never
        // tested.
        if (XmlNode* found = find(child, localName))
            return found;
    }
    return nullptr;
}
