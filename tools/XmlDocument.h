// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A parsed XML or HTML document (libxml2), with the few questions the
// importers ask of its elements. Nothing is fetched from the network, no
// external entity or DTD is loaded, and a document that declares entities of
// its own is refused: no book needs them, and they are how an entity bomb is
// made.

#include <QByteArray>
#include <QString>
#include <memory>

struct _xmlDoc;
struct _xmlNode;
using XmlNode = _xmlNode;

class XmlDocument {
public:
    enum class Kind { Xml, Html };
    // Throws BookError naming `name` and the line for input that is not
    // well-formed XML (HTML is read as browsers read it, faults and all).
    XmlDocument(const QByteArray& bytes, const QString& name, Kind kind);
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    XmlNode* root() const;

    static bool isElement(const XmlNode* node);
    static bool isText(const XmlNode* node); // text and CDATA
    // The element's name without its prefix, as written (HTML's in lower case).
    static QByteArray name(const XmlNode* node);
    // The prefix the element's namespace is written with ("" for none).
    static QByteArray prefix(const XmlNode* node);
    // The attribute of that local name in any namespace, or a null string.
    static QString attribute(const XmlNode* node, const char* localName);
    static QString text(const XmlNode* node); // a text node's content
    static QString textOf(const XmlNode* node); // all the text inside an element
    static XmlNode* firstChild(const XmlNode* node);
    static XmlNode* next(const XmlNode* node);
    // The first element under `node` (depth first) of that local name.
    static XmlNode* find(const XmlNode* node, const char* localName);

private:
    _xmlDoc* m_doc = nullptr;
};
