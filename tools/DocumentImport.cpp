// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentImport.h"

#include "BookError.h"
#include "BookFormatError.h"
#include "ImportedText.h"
#include "Utf8.h"
#include "XmlDocument.h"
#include "ZipContainer.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <libxml/HTMLparser.h>
#include <libxml/entities.h>
#include <md4c.h>

namespace {

using X = XmlDocument;

// Deeper nesting than any document has; beyond it the walk would only run
// the stack out.
constexpr int kMaxDepth = 512;

// Turns web pages, EPUB, OpenDocument, Word, Markdown and plain text into book records. Each
// import function opens its input, reads the styles, page lists or chapter titles it needs first,
// and then goes through the text in reading order, feeding one ImportedText with text, headings,
// paragraph ends and page marks; records() gives the result. The XML and HTML walks recurse over
// the node tree and pass a growing depth to checkDepth(), while Markdown arrives through md4c's
// callbacks. The order of calls on ImportedText matters: a paragraph is ended before a page mark
// or a heading that follows it.
void checkDepth(int depth, const QString& part)
{
    // Depth 512 still passes and 513 throws; part names the document in the message.
    if (depth > kMaxDepth)
        throw BookError(QStringLiteral("%1: elements nested more than %2 deep").arg(part).arg(kMaxDepth));
}

// Compares whole words, without regard to case: "note" is found in "Note tip" but not in
// "footnote". An empty list has no words and gives false.
bool hasToken(const QString& list, QLatin1StringView token)
{
    for (const QStringView word : QStringView(list).split(u' ', Qt::SkipEmptyParts))
        if (word.compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ----- HTML and XHTML (web pages and the documents of an EPUB)

class HtmlWalker {
public:
    // The ids and numbers are copied, so a caller may pass temporaries, as epub() does. The
    // ImportedText is held by reference and must outlive the walker.
    HtmlWalker(ImportedText& out, const QString& part, const QSet<QString>& pageIds = {},
        const QHash<QString, int>& pageNumbers = {})
        : m_out(out)
        , m_part(part)
        , m_pageIds(pageIds)
        , m_pageNumbers(pageNumbers)
    {
    }

    void walkDocument(const XmlDocument& document)
    {
        // A document without a body is walked from its root. The paragraph end afterwards closes
        // text that no block element enclosed.
        XmlNode* body = X::find(document.root(), "body");
        walk(body ? body : document.root(), 0);
        m_out.endParagraph();
    }

private:
    static bool isBlock(const QByteArray& name)
    {
        // h1 to h3 are absent because walk() takes them as headings before it asks here. An hr has
        // no text of its own, so being a block only makes it end the paragraph.
        static const QSet<QByteArray> blocks { "p", "div", "li", "dt", "dd", "blockquote", "pre", "td", "th",
            "tr", "table", "ul", "ol", "dl", "section", "article", "aside", "header", "footer", "figure",
            "figcaption", "caption", "address", "hr", "body", "main", "center", "form", "fieldset", "legend",
            "details", "summary", "h4", "h5", "h6", "tbody", "thead", "tfoot", "hgroup", "menu", "dir" };
        return blocks.contains(name);
    }

    static bool isSkipped(const XmlNode* node, const QByteArray& name)
    {
        static const QSet<QByteArray> skipped { "head", "script", "style", "noscript", "template", "title",
            "svg", "rt", "rp", "nav", "iframe", "object", "select", "button", "textarea", "audio", "video" };
        if (skipped.contains(name))
            return true;
        // The two attributes are joined with a blank so that the last word of one and the first of
        // the other stay separate words for hasToken().
        const QString type = X::attribute(node, "epub:type") + u' ' + X::attribute(node, "type");
        const QString role = X::attribute(node, "role");
        for (const char* note : { "footnote", "endnote", "rearnote", "footnotes", "endnotes", "rearnotes",
                 "noteref", "annotation" })
            if (hasToken(type, QLatin1StringView(note)))
                return true;
        for (const char* note : { "doc-footnote", "doc-endnote", "doc-endnotes", "doc-noteref" })
            if (hasToken(role, QLatin1StringView(note)))
                return true;
        // Tests for null rather than empty, since hidden counts by its presence and is often
        // written without a value.
        return !X::attribute(node, "hidden").isNull();
    }

    // A note, tip or warning set apart from the text, as DocBook writes one:
    // <div class="note"><h3 class="title">Note</h3>…</div>.
    static bool isAdmonition(const XmlNode* node)
    {
        // A class may list several words, so class="note important" matches as well as
        // class="note".
        const QString classes = X::attribute(node, "class");
        for (const char* kind : { "note", "tip", "warning", "important", "caution", "admonition" })
            if (hasToken(classes, QLatin1StringView(kind)))
                return true;
        const QString type = X::attribute(node, "epub:type");
        return hasToken(type, QLatin1StringView("notice")) || hasToken(type, QLatin1StringView("tip"))
            || X::attribute(node, "role") == QLatin1String("note");
    }

    bool isPageMark(const XmlNode* node, int& number) const
    {
        number = 0;
        const QString id = X::attribute(node, "id");
        // The book's page list goes first: an id it names is a page mark whatever the element is,
        // and takes its number from the list rather than from the element's label.
        if (!id.isEmpty() && m_pageIds.contains(id)) {
            number = m_pageNumbers.value(id);
            return true;
        }
        if (hasToken(X::attribute(node, "epub:type"), QLatin1StringView("pagebreak"))
            || hasToken(X::attribute(node, "role"), QLatin1StringView("doc-pagebreak"))) {
            QString label = X::attribute(node, "title");
            if (label.isEmpty())
                label = X::attribute(node, "aria-label");
            if (label.isEmpty())
                label = X::textOf(node);
            // A label that is not a decimal number, such as "xii", gives 0, and the element still
            // counts as a page mark.
            number = label.trimmed().toInt();
            return true;
        }
        return false;
    }

    // The text of a heading, notes and hidden parts left out.
    void collect(const XmlNode* node, QString& text, int depth) const
    {
        checkDepth(depth, m_part);
        for (const XmlNode* child = X::firstChild(node); child; child = X::next(child)) {
            if (X::isText(child))
                text += X::text(child);
            else if (X::isElement(child)) {
                const QByteArray name = X::name(child);
                if (name == "br")
                    text += u' ';
                else if (name == "img")
                    continue;
                else if (!isSkipped(child, name))
                    collect(child, text, depth + 1);
            }
        }
    }

    // The order of the tests matters: page marks before skipped elements, and headings before
    // blocks. An element that fits none of them is inline and is only walked through.
    void walk(const XmlNode* node, int depth)
    {
        checkDepth(depth, m_part);
        for (const XmlNode* child = X::firstChild(node); child; child = X::next(child)) {
            if (X::isText(child)) {
                m_out.append(X::text(child));
                continue;
            }
            if (!X::isElement(child))
                continue;
            const QByteArray name = X::name(child);
            int number = 0;
            // Asked before isSkipped(), so that a page mark on a hidden or otherwise skipped
            // element still counts.
            if (isPageMark(child, number)) {
                m_out.pageMark(number);
                // A page mark's own text is the page number, not the book's.
                if (hasToken(X::attribute(child, "epub:type"), QLatin1StringView("pagebreak"))
                    || hasToken(X::attribute(child, "role"), QLatin1StringView("doc-pagebreak")))
                    continue;
            }
            if (isSkipped(child, name))
                continue;
            if (name == "br") {
                m_out.appendBlank();
            } else if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '3') {
                QString title;
                // The heading's text is gathered whole first, since heading() takes it in one
                // call; markup inside it is flattened.
                collect(child, title, depth + 1);
                // An admonition's title ("Note") heads that box alone, not
                // the sections after it: a paragraph, as a deeper heading is.
                m_out.heading(m_admonitions > 0 ? 4 : name[1] - '0', title);
            } else if (isBlock(name)) {
                const bool admonition = isAdmonition(child);
                // A count rather than a flag, because admonitions can nest: leaving the inner one
                // must not end the outer. The bool adds 1 or 0, and the same amount is taken off
                // after the walk.
                m_admonitions += admonition;
                // Ended before and after, so that loose text around a block does not run into it:
                // a div holding "a", a p with "b", then "c" gives three paragraphs.
                m_out.endParagraph();
                walk(child, depth + 1);
                m_out.endParagraph();
                m_admonitions -= admonition;
            } else {
                // Text within em, span, a and the like joins the paragraph in progress.
                walk(child, depth + 1);
            }
        }
    }

    ImportedText& m_out;
    QString m_part;
    QSet<QString> m_pageIds;
    QHash<QString, int> m_pageNumbers;
    int m_admonitions = 0; // admonitions the walk is inside
};

// Tells only whether the page declares an encoding, not which one. If it does, html() leaves the
// decoding to the parser instead of demanding UTF-8.
bool namesItsEncoding(const QByteArray& bytes)
{
    // Only the first 2048 bytes are searched, so the same words further down in the text do not
    // count as a declaration. Lowering the case lets "Charset" match too.
    const QByteArray head = bytes.left(2048).toLower();
    return head.contains("charset") || head.contains("encoding=") || head.startsWith("\xff\xfe")
        || head.startsWith("\xfe\xff");
}

// ----- EPUB

struct PageList {
    // Filled together with numbers in addPageTarget(), so each id here has a number there, which
    // may be 0.
    QHash<QString, QSet<QString>> ids; // part -> the ids that begin pages
    QHash<QString, QHash<QString, int>> numbers; // part -> id -> the page's number
    QHash<QString, int> partStarts; // a part that begins a page, and its number
};

// A relative link such as "ch1.xhtml" has no scheme and is local; "http:" or "data:" makes it
// remote.
bool isRemote(const QString& href)
{
    return QUrl(href).scheme().size() > 1; // "C:" is a drive, not a scheme
}

// Records one entry of a page list. With label "12", "ch1.xhtml#p12" gives id p12 the number 12
// within its part, while "ch1.xhtml" makes the part itself begin page 12.
void addPageTarget(PageList& pages, const QString& folder, const QString& href, const QString& label)
{
    if (href.isEmpty() || isRemote(href))
        return;
    // The manifest's paths come from the same resolve(), which is what lets epub() look up its
    // documents by these keys.
    const QString part = ZipContainer::resolve(folder, href);
    const qsizetype hash = href.indexOf(u'#');
    const int number = label.trimmed().toInt();
    if (hash < 0) {
        pages.partStarts.insert(part, number);
        return;
    }
    // The link writes the id percent-encoded but the element carries it plain: "#p%2012" has to
    // match the id "p 12".
    const QString id = QUrl::fromPercentEncoding(href.mid(hash + 1).toUtf8());
    pages.ids[part].insert(id);
    pages.numbers[part].insert(id, number);
}

// inPageList is handed down the recursion, so links count at whatever depth below the page-list
// nav they stand, and links in other navs do not.
void readNavPageList(const XmlNode* node, PageList& pages, const QString& folder, bool inPageList, int depth)
{
    checkDepth(depth, QStringLiteral("the navigation document"));
    for (const XmlNode* child = X::firstChild(node); child; child = X::next(child)) {
        if (!X::isElement(child))
            continue;
        const QByteArray name = X::name(child);
        const bool list = inPageList
            || (name == "nav" && hasToken(X::attribute(child, "epub:type"), QLatin1StringView("page-list")));
        // A link is taken whole, by the text of everything in it, and is not walked into.
        if (list && name == "a")
            addPageTarget(pages, folder, X::attribute(child, "href"), X::textOf(child));
        else
            readNavPageList(child, pages, folder, list, depth + 1);
    }
}

// Finds each pageTarget below the node, at whatever depth. The number comes from its value
// attribute when there is one, else from the text of its navLabel.
void readNcxPageList(const XmlNode* node, PageList& pages, const QString& folder, int depth)
{
    checkDepth(depth, QStringLiteral("the table of contents"));
    for (const XmlNode* child = X::firstChild(node); child; child = X::next(child)) {
        if (!X::isElement(child))
            continue;
        if (X::name(child) == "pageTarget") {
            const XmlNode* content = X::find(child, "content");
            QString label = X::attribute(child, "value");
            if (label.isEmpty())
                label = X::textOf(X::find(child, "navLabel"));
            addPageTarget(pages, folder, X::attribute(content, "src"), label);
        } else {
            readNcxPageList(child, pages, folder, depth + 1);
        }
    }
}

// The table of contents names each chapter's document: the label of the
// paragraphs it begins, until a heading of the document's own.
using ChapterTitles = QHash<QString, QString>; // part -> title of its first entry

// Entries without a target or a visible title are passed over. The first title for a part stays;
// later entries for the same part, such as sections within a chapter, do not replace it.
void addChapterTitle(ChapterTitles& titles, const QString& folder, const QString& href, const QString& title)
{
    if (href.isEmpty() || isRemote(href) || title.trimmed().isEmpty())
        return;
    const QString part = ZipContainer::resolve(folder, href);
    if (!titles.contains(part))
        titles.insert(part, title);
}

// Works as readNavPageList() does, but for the nav marked "toc". The two walk the same document
// separately, each with its own flag, so that page links never become titles.
void readNavToc(const XmlNode* node, ChapterTitles& titles, const QString& folder, bool inToc, int depth)
{
    checkDepth(depth, QStringLiteral("the navigation document"));
    for (const XmlNode* child = X::firstChild(node); child; child = X::next(child)) {
        if (!X::isElement(child))
            continue;
        const QByteArray name = X::name(child);
        const bool toc = inToc
            || (name == "nav" && hasToken(X::attribute(child, "epub:type"), QLatin1StringView("toc")));
        if (toc && name == "a")
            addChapterTitle(titles, folder, X::attribute(child, "href"), X::textOf(child));
        else
            readNavToc(child, titles, folder, toc, depth + 1);
    }
}

// Follows navPoints only, each before those nested in it, so a chapter's entry is added ahead of
// its sections' and wins in addChapterTitle().
void readNcxToc(const XmlNode* node, ChapterTitles& titles, const QString& folder, int depth)
{
    checkDepth(depth, QStringLiteral("the table of contents"));
    for (const XmlNode* child = X::firstChild(node); child; child = X::next(child)) {
        if (!X::isElement(child) || X::name(child) != "navPoint")
            continue;
        const XmlNode* label = nullptr;
        const XmlNode* content = nullptr;
        // Only direct children are looked at: a search in depth could take the label or content of
        // a nested navPoint for this one's.
        for (const XmlNode* part = X::firstChild(child); part; part = X::next(part)) {
            if (X::name(part) == "navLabel" && !label)
                label = part;
            else if (X::name(part) == "content" && !content)
                content = part;
        }
        addChapterTitle(titles, folder, X::attribute(content, "src"), X::textOf(label));
        readNcxToc(child, titles, folder, depth + 1);
    }
}

// Reads a part and insists on UTF-8 unless it starts with a UTF-16 byte order mark, in which case
// the bytes go to the parser unchecked here. The error gives the byte offset within the part.
QByteArray epubPart(ZipContainer& zip, const QString& path)
{
    QByteArray bytes = zip.read(path);
    if (!bytes.startsWith("\xff\xfe") && !bytes.startsWith("\xfe\xff")) {
        const qsizetype bad = invalidUtf8At(bytes);
        if (bad >= 0)
            throw BookError(QStringLiteral("%1: not UTF-8 at byte %2").arg(path).arg(bad));
    }
    return bytes;
}

// ----- OpenDocument Text

struct OdtStyle {
    // The name of another style, looked up in the same table; empty at the top of the chain.
    QString parent;
    // 0 means no heading level was found here, and styleOf() then asks the parent.
    int headingLevel = 0;
    bool breakBefore = false;
    bool breakAfter = false;
};

// Gives 1 to 9, or 0 for a name that is no heading. The pattern covers the whole name and one
// digit: "Heading1" gives 1 and "Heading_20_2" gives 2, but "Heading 10" gives 0. "Title" counts
// as level 1.
int headingLevelOfName(const QString& name)
{
    // "Heading 1" as shown, "Heading_20_1" as OpenDocument stores it, "heading 1" in Word.
    static const QRegularExpression heading(
        QStringLiteral("^heading(?:_20_| )?([1-9])$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = heading.match(name);
    if (match.hasMatch())
        return match.captured(1).toInt();
    if (name.compare(QLatin1String("Title"), Qt::CaseInsensitive) == 0)
        return 1;
    return 0;
}

// Adds the styles below the node to the table, walking through elements that only group them. A
// name already there is replaced, which odt() relies on.
void readOdtStyles(const XmlNode* node, QHash<QString, OdtStyle>& styles, int depth)
{
    checkDepth(depth, QStringLiteral("styles.xml"));
    for (const XmlNode* child = X::firstChild(node); child; child = X::next(child)) {
        if (!X::isElement(child))
            continue;
        if (X::name(child) == "style" && !X::attribute(child, "family").isNull()) {
            OdtStyle style;
            const QString name = X::attribute(child, "name");
            style.parent = X::attribute(child, "parent-style-name");
            const QString outline = X::attribute(child, "default-outline-level");
            // A stated outline level goes before the name; if both leave 0, the display name is
            // tried, which can say "Heading 1" where the stored name does not.
            style.headingLevel = outline.isEmpty() ? headingLevelOfName(name) : outline.toInt();
            if (style.headingLevel == 0)
                style.headingLevel = headingLevelOfName(X::attribute(child, "display-name"));
            if (const XmlNode* properties = X::find(child, "paragraph-properties")) {
                style.breakBefore = X::attribute(properties, "break-before") == QLatin1String("page");
                style.breakAfter = X::attribute(properties, "break-after") == QLatin1String("page");
            }
            styles.insert(name, style);
        } else {
            readOdtStyles(child, styles, depth + 1);
        }
    }
}

// A picture's title and description; text:title, by contrast, is a field
// that shows the document's title in the text.
bool isPictureText(const XmlNode* node)
{
    const QByteArray name = X::name(node);
    return (name == "title" || name == "desc") && X::prefix(node) == "svg";
}

// Walks an OpenDocument text body. walk() finds paragraphs in sections, lists and tables,
// paragraph() settles level and breaks, inline_() gathers the text, and mark() decides whether a
// break counts. It holds references to the output and the style table, so both must outlive it.
class OdtWalker {
public:
    OdtWalker(ImportedText& out, const QHash<QString, OdtStyle>& styles)
        : m_out(out)
        , m_styles(styles)
    {
    }

    void walk(const XmlNode* node, int depth)
    {
        checkDepth(depth, QStringLiteral("content.xml"));
        // Text directly between elements is ignored here; the book's text is inside p and h
        // elements.
        for (const XmlNode* child = X::firstChild(node); child; child = X::next(child)) {
            if (!X::isElement(child))
                continue;
            const QByteArray name = X::name(child);
            if (name == "p" || name == "h") {
                paragraph(child, name == "h", depth + 1);
            } else if (name == "soft-page-break") {
                mark();
            } else if (name == "table-of-content" || name == "alphabetical-index"
                || name == "illustration-index" || name == "table-index" || name == "object-index"
                || name == "user-index" || name == "bibliography") {
                // An index is left out, but the pages it fills are pages of
                // the book: its breaks count, or every page after it would
                // be numbered lower than printed.
                if (const XmlNode* body = X::find(child, "index-body")) {
                    // paragraph() still runs for everything in the index, with this flag keeping
                    // the text out of the output.
                    m_leftOut = true;
                    walk(body, depth + 1);
                    m_leftOut = false;
                }
            } else if (name == "note" || name == "annotation" || name == "tracked-changes"
                || name == "sequence-decls" || name == "variable-decls" || name == "user-field-decls"
                || name == "forms" || isPictureText(child)) {
                continue;
            } else {
                walk(child, depth + 1);
            }
        }
    }

private:
    // Follows the chain of parents from the paragraph's style until a level is found. If P1 has no
    // level and its parent Heading_20_2 has 2, the level is 2. Level must come in as 0, since a
    // value already set is kept.
    const OdtStyle* styleOf(const XmlNode* node, int& level, bool& before, bool& after) const
    {
        QString name = X::attribute(node, "style-name");
        const OdtStyle* first = nullptr;
        // The limit ends the loop when styles name each other as parents in a circle.
        for (int hops = 0; hops < 16 && !name.isEmpty(); ++hops) {
            const auto found = m_styles.constFind(name);
            if (found == m_styles.constEnd()) {
                // A style the file names but does not define still says what it is.
                if (level == 0)
                    level = headingLevelOfName(name);
                break;
            }
            if (!first) {
                first = &*found;
                before = found->breakBefore;
                after = found->breakAfter;
            }
            if (level == 0)
                level = found->headingLevel;
            name = found->parent;
        }
        return first;
    }

    // Passes a break on only if text has been seen since the last one. A paragraph with a break
    // after it, followed by one with a break before it, so gives one mark, and a break ahead of
    // the first text gives none.
    void mark()
    {
        // A break LibreOffice records beside an explicit one is the same page.
        if (m_textSinceMark)
            m_out.pageMark();
        m_textSinceMark = false;
    }

    void paragraph(const XmlNode* node, bool isHeading, int depth)
    {
        int level = 0;
        bool before = false;
        bool after = false;
        styleOf(node, level, before, after);
        if (isHeading) {
            const QString outline = X::attribute(node, "outline-level");
            // A heading element's own outline level goes before its style's; with neither it is
            // level 1. A plain paragraph keeps the level of its style, so text in a heading style
            // also becomes a heading.
            level = outline.isEmpty() ? (level ? level : 1) : outline.toInt();
        }
        // The earlier paragraph is closed before the mark for a break before this one, which in
        // turn comes before the text.
        m_out.endParagraph();
        if (before)
            mark();
        QString text;
        bool pageInside = false;
        // The text is gathered in full before it is written, because a heading needs it whole and
        // a break inside it is placed by what stands before it.
        inline_(node, text, pageInside, depth);
        if (m_leftOut) {
            // Its text is left out; its breaks and its length are kept.
        } else if (level >= 1 && level <= 3) {
            m_out.heading(level, text);
        } else {
            // Headings of level 4 and deeper come here too and become ordinary paragraphs.
            m_out.append(text);
            m_out.endParagraph();
        }
        // Has to be set before the mark below; otherwise mark() would see no text since the last
        // break and drop this one.
        if (!text.trimmed().isEmpty())
            m_textSinceMark = true;
        // A break in the middle of the paragraph is counted at its end, so the paragraph is not
        // split and falls wholly on the page it began.
        if (pageInside || after)
            mark();
    }

    void inline_(const XmlNode* node, QString& text, bool& pageInside, int depth)
    {
        checkDepth(depth, QStringLiteral("content.xml"));
        for (const XmlNode* child = X::firstChild(node); child; child = X::next(child)) {
            if (X::isText(child)) {
                text += X::text(child);
                continue;
            }
            if (!X::isElement(child))
                continue;
            const QByteArray name = X::name(child);
            if (name == "s") {
                text += u' ';
            } else if (name == "tab" || name == "line-break") {
                text += u' ';
            } else if (name == "soft-page-break") {
                // With no text before it, the break belongs ahead of the paragraph, and since
                // nothing of the paragraph has been written yet, marking at once puts it there.
                // Otherwise it waits for paragraph().
                pageInside = !text.trimmed().isEmpty();
                if (!pageInside)
                    mark();
            } else if (name == "note" || name == "annotation" || name == "annotation-end"
                || name == "ruby-text" || isPictureText(child)) {
                // Notes, comments, ruby readings and picture descriptions are not part of the
                // running text.
                continue;
            } else {
                inline_(child, text, pageInside, depth + 1);
            }
        }
    }

    ImportedText& m_out;
    const QHash<QString, OdtStyle>& m_styles;
    bool m_textSinceMark = false;
    bool m_leftOut = false; // in an index: its pages count, its text does not
};

// ----- Word

struct DocxStyle {
    QString basedOn;
    // 0 means none was found; 1 is the top level, one more than Word's zero-based outlineLvl.
    int headingLevel = 0;
    bool breakBefore = false;
};

// Walks the body of a Word document: walk() looks for paragraphs in tables and other containers,
// paragraph() settles level and page breaks, and runs() gathers the text. The style table is held
// by reference and must outlive the walker.
class DocxWalker {
public:
    DocxWalker(ImportedText& out, const QHash<QString, DocxStyle>& styles)
        : m_out(out)
        , m_styles(styles)
    {
    }

    void walk(const XmlNode* node, int depth)
    {
        checkDepth(depth, QStringLiteral("document.xml"));
        for (const XmlNode* child = X::firstChild(node); child; child = X::next(child)) {
            if (!X::isElement(child))
                continue;
            const QByteArray name = X::name(child);
            // A paragraph is handed over whole and not walked further here; paragraphs in text
            // boxes inside it are read by runs().
            if (name == "p")
                paragraph(child, depth + 1);
            else if (name == "sectPr" || name == "del" || name == "Fallback" || name == "moveFrom")
                continue;
            else
                walk(child, depth + 1);
        }
    }

private:
    void paragraph(const XmlNode* node, int depth)
    {
        int level = 0;
        bool before = false;
        // The parent is compared because find() may reach deeper: the properties of a paragraph in
        // a text box must not be taken for those of the paragraph around it.
        if (const XmlNode* properties = X::find(node, "pPr"); properties && properties->parent == node) {
            for (const XmlNode* p = X::firstChild(properties); p; p = X::next(p)) {
                if (!X::isElement(p))
                    continue;
                const QByteArray name = X::name(p);
                // The style has to be read before the direct properties, and pStyle stands first
                // in pPr. The style's level then wins over outlineLvl, while a direct
                // pageBreakBefore of "0" can switch off the style's break.
                if (name == "pStyle")
                    styleOf(X::attribute(p, "val"), level, before);
                else if (name == "outlineLvl" && level == 0)
                    level = X::attribute(p, "val").toInt() + 1;
                else if (name == "pageBreakBefore")
                    before = X::attribute(p, "val") != QLatin1String("0")
                        && X::attribute(p, "val") != QLatin1String("false");
            }
        }
        // The previous paragraph is ended and a break before this one marked first; runs() may
        // then mark a page itself before this paragraph's text is written.
        m_out.endParagraph();
        if (before)
            m_out.pageMark();
        QString text;
        bool pageAfter = false;
        runs(node, text, pageAfter, depth);
        if (level >= 1 && level <= 3) {
            m_out.heading(level, text);
        } else {
            // This also takes outlineLvl 9, Word's value for body text, which becomes level 10
            // here and so is no heading.
            m_out.append(text);
            m_out.endParagraph();
        }
        // A page break after some of the text is counted at the paragraph's end, which keeps the
        // paragraph in one piece.
        if (pageAfter)
            m_out.pageMark();
    }

    // Climbs from a style to the one it is based on, taking the first level found. A name missing
    // from the table is judged by its spelling: "Heading2" gives 2.
    void styleOf(const QString& id, int& level, bool& before) const
    {
        QString name = id;
        // The limit ends the loop when styles are based on each other in a circle.
        for (int hops = 0; hops < 16 && !name.isEmpty(); ++hops) {
            const auto found = m_styles.constFind(name);
            if (found == m_styles.constEnd()) {
                // A style the file names but does not define still says what it is.
                if (level == 0)
                    level = headingLevelOfName(name);
                return;
            }
            if (level == 0)
                level = found->headingLevel;
            before = before || found->breakBefore;
            name = found->basedOn;
        }
    }

    // Gathers the text of a paragraph, walking through runs, links, insertions and other wrappers.
    // Text is taken from t elements only, so white space between elements never gets in.
    void runs(const XmlNode* node, QString& text, bool& pageAfter, int depth)
    {
        checkDepth(depth, QStringLiteral("document.xml"));
        for (const XmlNode* child = X::firstChild(node); child; child = X::next(child)) {
            if (!X::isElement(child))
                continue;
            const QByteArray name = X::name(child);
            if (name == "t") {
                text += X::textOf(child);
            } else if (name == "tab" || name == "cr") {
                text += u' ';
            } else if (name == "br") {
                // A page break before all text is marked at once and lands ahead of the paragraph,
                // which is not yet written; a later one waits for paragraph(). Other breaks, such
                // as a line break, only part the words.
                if (X::attribute(child, "type") == QLatin1String("page")) {
                    if (text.trimmed().isEmpty())
                        m_out.pageMark();
                    else
                        pageAfter = true;
                } else {
                    text += u' ';
                }
            } else if (name == "noBreakHyphen") {
                // U+2011, the non-breaking hyphen, which Word stores as an element and not as a
                // character.
                text += QChar(0x2011);
            } else if (name == "pPr" || name == "rPr" || name == "del" || name == "delText"
                || name == "instrText" || name == "footnoteReference" || name == "endnoteReference"
                || name == "commentReference" || name == "Fallback" || name == "moveFrom"
                || name == "sectPr") {
                // Deleted and moved-away text is no longer in the document, instrText holds a
                // field's code and not its result, and Fallback repeats content that its Choice
                // already gives.
                continue;
            } else if (name == "p") {
                // A paragraph inside a text box stands on its own.
                text += u' ';
                runs(child, text, pageAfter, depth + 1);
                text += u' ';
            } else {
                runs(child, text, pageAfter, depth + 1);
            }
        }
    }

    ImportedText& m_out;
    const QHash<QString, DocxStyle>& m_styles;
};

// Gives the target of the first internal relationship whose type ends as asked, or a null string
// if the rels part or such an entry is absent. Comparing only the end accepts type URIs that
// differ in their first part.
QString relationshipTarget(ZipContainer& zip, const QString& relsPath, const QString& typeEnd)
{
    if (!zip.contains(relsPath))
        return QString();
    const XmlDocument rels(zip.read(relsPath), relsPath, XmlDocument::Kind::Xml);
    for (const XmlNode* child = X::firstChild(rels.root()); child; child = X::next(child))
        if (X::isElement(child) && X::attribute(child, "Type").endsWith(typeEnd)
            && X::attribute(child, "TargetMode") != QLatin1String("External"))
            return X::attribute(child, "Target");
    return QString();
}

// ----- Markdown

struct MarkdownState {
    ImportedText out;
    // Also the switch in appendText(): while it is not 0, text goes into heading instead of the
    // output.
    int headingLevel = 0; // inside a heading of that level
    QString heading;
    int skip = 0; // inside raw HTML blocks
};

void appendText(MarkdownState& state, const QString& text)
{
    if (state.headingLevel)
        state.heading += text;
    else
        state.out.append(text);
}

// Turns one entity into its character: "&#233;" and "&#xE9;" both give U+00E9. A name the table
// lacks is returned as it was written, so no text is lost.
QString decodeEntity(const MD_CHAR* text, MD_SIZE size)
{
    const QByteArray entity(text, qsizetype(size)); // "&amp;", "&#233;", "&#x1F600;"
    if (entity.size() < 3 || entity[0] != '&' || !entity.endsWith(';'))
        return QString::fromUtf8(entity);
    const QByteArray name = entity.mid(1, entity.size() - 2);
    if (name.startsWith('#')) {
        bool ok = false;
        // The name still begins with '#': "#x1F600" is read from its third character in base 16,
        // "#233" from its second in base 10.
        const uint code = (name.size() > 1 && (name[1] == 'x' || name[1] == 'X'))
            ? name.mid(2).toUInt(&ok, 16)
            : name.mid(1).toUInt(&ok, 10);
        // Numbers that do not parse, zero, surrogates and values past U+10FFFF name no character,
        // and the replacement character stands in for them.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString(QChar(0xFFFD));
        const char32_t c = code;
        // Goes through UCS-4 because a character above U+FFFF, such as U+1F600, takes two QChars.
        return QString::fromUcs4(&c, 1);
    }
    if (const htmlEntityDesc* known = htmlEntityLookup(reinterpret_cast<const xmlChar*>(name.constData()))) {
        const char32_t c = known->value;
        return QString::fromUcs4(&c, 1);
    }
    return QString::fromUtf8(entity);
}

// Called by md4c as a block opens; user is the MarkdownState given to md_parse(). Returning 0 lets
// the parse go on, and any other value would stop it.
int enterBlock(MD_BLOCKTYPE type, void* detail, void* user)
{
    auto& state = *static_cast<MarkdownState*>(user);
    switch (type) {
    case MD_BLOCK_H: {
        state.out.endParagraph();
        // From here to the end of the block text() collects into heading, which is cleared so that
        // nothing of the last heading remains.
        state.headingLevel = int(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level);
        state.heading.clear();
        break;
    }
    case MD_BLOCK_HTML:
        ++state.skip;
        break;
    case MD_BLOCK_HR:
    case MD_BLOCK_P:
    // List items end a paragraph themselves because md4c reports no paragraph blocks inside a
    // tight list.
    case MD_BLOCK_LI:
    case MD_BLOCK_CODE:
    case MD_BLOCK_QUOTE:
    case MD_BLOCK_TD:
    case MD_BLOCK_TH:
        state.out.endParagraph();
        break;
    default:
        break;
    }
    return 0;
}

int leaveBlock(MD_BLOCKTYPE type, void*, void* user)
{
    auto& state = *static_cast<MarkdownState*>(user);
    switch (type) {
    case MD_BLOCK_H:
        // The level is reset only after heading() has used it; if it stayed set, the text that
        // follows would be collected as a heading and not written.
        state.out.heading(state.headingLevel, state.heading);
        state.headingLevel = 0;
        break;
    case MD_BLOCK_HTML:
        --state.skip;
        break;
    case MD_BLOCK_TD:
    case MD_BLOCK_TH:
        // A table's row reads as one paragraph, its cells apart by blanks.
        appendText(state, QStringLiteral(" "));
        break;
    case MD_BLOCK_TABLE:
    case MD_BLOCK_P:
    case MD_BLOCK_LI:
    case MD_BLOCK_CODE:
    case MD_BLOCK_QUOTE:
        state.out.endParagraph();
        break;
    case MD_BLOCK_TR:
        state.out.endParagraph();
        break;
    default:
        break;
    }
    return 0;
}

// Spans need no action: the words inside emphasis, links and the like still come through text(),
// so only the markup is dropped.
int enterSpan(MD_SPANTYPE, void*, void*)
{
    return 0;
}

int leaveSpan(MD_SPANTYPE, void*, void*)
{
    return 0;
}

// Receives text in pieces, often several for one paragraph, which appendText() adds to the heading
// or paragraph in progress. A local name text, the bytes, hides the function's own name here.
int text(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* user)
{
    auto& state = *static_cast<MarkdownState*>(user);
    if (state.skip)
        return 0;
    switch (type) {
    case MD_TEXT_NULLCHAR:
        appendText(state, QString(QChar(0xFFFD)));
        break;
    case MD_TEXT_BR:
    case MD_TEXT_SOFTBR:
        // Hard and soft line breaks both become a blank, so that the last word of a line does not
        // join the first of the next.
        appendText(state, QStringLiteral(" "));
        break;
    case MD_TEXT_HTML:
        break; // inline tags are markup
    case MD_TEXT_ENTITY:
        appendText(state, decodeEntity(text, size));
        break;
    default:
        appendText(state, QString::fromUtf8(text, qsizetype(size)));
        break;
    }
    return 0;
}

// Returns a view into the same bytes, which must stay alive as long as it is used.
QByteArrayView withoutBom(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
}

} // namespace

// Throws for the first byte that is not UTF-8 or is NUL, whichever comes earlier; returns quietly
// if there is neither.
void DocumentImport::requireUtf8(QByteArrayView text)
{
    const qsizetype bad = invalidUtf8At(text);
    const qsizetype nul = text.indexOf('\0');
    // Either search gives -1 when it finds nothing, so the smaller is taken only if both found
    // something: bad 9 and nul 4 give 4, bad 9 and nul -1 give 9.
    const qsizetype at = bad < 0 ? nul : (nul < 0 ? bad : std::min(bad, nul));
    if (at < 0)
        return;
    // On the first line lastIndexOf() gives -1, so the line starts at 0. For "ab", a line feed and
    // a bad byte, at is 3, the line starts at 3 and its number is 2.
    const qsizetype lineStart = text.first(at).lastIndexOf('\n') + 1;
    const int line = int(text.first(at).count('\n')) + 1;
    const int column = columnOf(text.sliced(lineStart), at - lineStart);
    throw BookFormatError(line,
        at == nul ? QStringLiteral("a NUL byte at column %1: not a text file").arg(column)
                  : QStringLiteral("not UTF-8 at column %1: save the text as UTF-8").arg(column));
}

std::vector<BookRecord> DocumentImport::html(const QByteArray& bytes, const QString& name)
{
    // Without a declared encoding the bytes must be UTF-8; a page in some other encoding is
    // refused rather than read as garbled text.
    if (!namesItsEncoding(bytes))
        requireUtf8(bytes);
    const XmlDocument document(bytes, name, XmlDocument::Kind::Html);
    ImportedText out;
    HtmlWalker(out, name).walkDocument(document);
    return out.records();
}

std::vector<BookRecord> DocumentImport::epub(const QByteArray& bytes)
{
    ZipContainer zip(bytes);
    const QString containerPath = QStringLiteral("META-INF/container.xml");
    const XmlDocument container(zip.read(containerPath), containerPath, XmlDocument::Kind::Xml);
    QString opfPath;
    // find() gives the first rootfile and next() moves on through its siblings. The first one
    // whose media type is absent or that of a package document is used, and the loop then ends.
    for (const XmlNode* rootfile = X::find(container.root(), "rootfile"); rootfile && opfPath.isEmpty();
         rootfile = X::next(rootfile))
        if (X::isElement(rootfile) && X::name(rootfile) == "rootfile"
            && (X::attribute(rootfile, "media-type").isEmpty()
                || X::attribute(rootfile, "media-type") == QLatin1String("application/oebps-package+xml")))
            opfPath = ZipContainer::resolve(QString(), X::attribute(rootfile, "full-path"));
    if (opfPath.isEmpty())
        throw BookError(QStringLiteral("%1 names no package document").arg(containerPath));
    // The links in the package document are relative to its own folder and not to the root of the
    // container.
    const QString folder = ZipContainer::folderOf(opfPath);
    const XmlDocument package(zip.read(opfPath), opfPath, XmlDocument::Kind::Xml);

    struct Item {
        QString path;
        QString mediaType;
        QString properties;
    };
    QHash<QString, Item> manifest;
    QString navId;
    if (const XmlNode* items = X::find(package.root(), "manifest"))
        for (const XmlNode* item = X::firstChild(items); item; item = X::next(item)) {
            if (!X::isElement(item) || X::name(item) != "item")
                continue;
            const QString href = X::attribute(item, "href");
            // A remote resource (a font, a stream) is not the container's to read.
            if (href.isEmpty() || isRemote(href))
                continue;
            const Item entry { ZipContainer::resolve(folder, href), X::attribute(item, "media-type"),
                X::attribute(item, "properties") };
            manifest.insert(X::attribute(item, "id"), entry);
            if (hasToken(entry.properties, QLatin1StringView("nav")))
                navId = X::attribute(item, "id");
        }
    const XmlNode* spine = X::find(package.root(), "spine");
    if (!spine)
        throw BookError(QStringLiteral("%1 has no spine: no reading order").arg(opfPath));

    PageList pages;
    ChapterTitles titles;
    // One navigation document can supply both the page list and the chapter titles, and its links
    // are resolved against its own folder.
    if (!navId.isEmpty() && zip.contains(manifest[navId].path)) {
        const QString nav = manifest[navId].path;
        const XmlDocument navDocument(epubPart(zip, nav), nav, XmlDocument::Kind::Html);
        readNavPageList(navDocument.root(), pages, ZipContainer::folderOf(nav), false, 0);
        readNavToc(navDocument.root(), titles, ZipContainer::folderOf(nav), false, 0);
    }
    // EPUB 2's NCX, which an EPUB 3 may carry too for older readers.
    const QString ncxId = X::attribute(spine, "toc");
    // Settled before the NCX is read, so that it fills only what is lacking: if the navigation
    // document has titles but no page list, only the pages come from the NCX. Two sets of page
    // numbers are never mixed.
    const bool navPages = !pages.ids.isEmpty() || !pages.partStarts.isEmpty();
    if ((!navPages || titles.isEmpty()) && !ncxId.isEmpty() && manifest.contains(ncxId)
        && zip.contains(manifest[ncxId].path)) {
        const QString ncx = manifest[ncxId].path;
        const XmlDocument ncxDocument(zip.read(ncx), ncx, XmlDocument::Kind::Xml);
        const XmlNode* list = X::find(ncxDocument.root(), "pageList");
        if (list && !navPages)
            readNcxPageList(list, pages, ZipContainer::folderOf(ncx), 0);
        const XmlNode* map = X::find(ncxDocument.root(), "navMap");
        if (map && titles.isEmpty())
            readNcxToc(map, titles, ZipContainer::folderOf(ncx), 0);
    }

    // One collector serves the whole spine, so the records come out in the book's reading order.
    ImportedText out;
    int documents = 0;
    for (const XmlNode* itemref = X::firstChild(spine); itemref; itemref = X::next(itemref)) {
        // Entries with linear="no" stand outside the main reading order, and their text is left
        // out.
        if (!X::isElement(itemref) || X::name(itemref) != "itemref"
            || X::attribute(itemref, "linear") == QLatin1String("no"))
            continue;
        const auto item = manifest.constFind(X::attribute(itemref, "idref"));
        if (item == manifest.constEnd())
            throw BookError(QStringLiteral("%1: the spine names \"%2\", which the manifest lacks")
                                .arg(opfPath, X::attribute(itemref, "idref")));
        // Matches both "application/xhtml+xml" and "text/html", but not "image/svg+xml".
        if (!item->mediaType.contains(QLatin1String("html")))
            continue; // a picture or another kind of page holds no text to read
        // The page mark goes first, so that the chapter title and the document's text both come
        // after it.
        if (const auto start = pages.partStarts.constFind(item->path); start != pages.partStarts.constEnd()) {
            out.endParagraph();
            out.pageMark(*start);
        }
        if (const auto title = titles.constFind(item->path); title != titles.constEnd())
            out.heading(1, *title);
        const XmlDocument document(epubPart(zip, item->path), item->path, XmlDocument::Kind::Html);
        // A document the page list does not name gets an empty set and table from value(), and
        // then only marks in its own text count.
        HtmlWalker(out, item->path, pages.ids.value(item->path), pages.numbers.value(item->path))
            .walkDocument(document);
        // Counts documents read, not text found: a document without text still counts, and the
        // error below is for a spine with nothing readable.
        ++documents;
    }
    if (documents == 0)
        throw BookError(QStringLiteral("%1: the spine names no document to read").arg(opfPath));
    return out.records();
}

std::vector<BookRecord> DocumentImport::odt(const QByteArray& bytes)
{
    ZipContainer zip(bytes);
    QHash<QString, OdtStyle> styles;
    const QString stylesPath = QStringLiteral("styles.xml");
    // A container without styles.xml can still be read; levels then come from the content's own
    // styles and from style names.
    if (zip.contains(stylesPath)) {
        const XmlDocument stylesDocument(zip.read(stylesPath), stylesPath, XmlDocument::Kind::Xml);
        readOdtStyles(stylesDocument.root(), styles, 0);
    }
    const QString contentPath = QStringLiteral("content.xml");
    const XmlDocument content(zip.read(contentPath), contentPath, XmlDocument::Kind::Xml);
    // Read after styles.xml so that a name defined in both, such as an automatic P1, ends up with
    // the content's definition, which is the one its paragraphs mean.
    if (const XmlNode* automatic = X::find(content.root(), "automatic-styles"))
        readOdtStyles(automatic, styles, 0);
    const XmlNode* body = X::find(content.root(), "body");
    // Only a text document has a text element in its body; a spreadsheet or a presentation ends in
    // the error below.
    const XmlNode* text = body ? X::find(body, "text") : nullptr;
    if (!text)
        throw BookError(QStringLiteral("%1 holds no text document").arg(contentPath));
    ImportedText out;
    OdtWalker(out, styles).walk(text, 0);
    out.endParagraph();
    return out.records();
}

std::vector<BookRecord> DocumentImport::docx(const QByteArray& bytes)
{
    ZipContainer zip(bytes);
    // The usual place, used when the package's relationships name no main document.
    QString documentPath = QStringLiteral("word/document.xml");
    const QString target
        = relationshipTarget(zip, QStringLiteral("_rels/.rels"), QStringLiteral("/officeDocument"));
    if (!target.isEmpty())
        documentPath = ZipContainer::resolve(QString(), target);
    const QString folder = ZipContainer::folderOf(documentPath);

    QHash<QString, DocxStyle> styles;
    QString stylesPath = folder + QStringLiteral("styles.xml");
    // Relationships of a part lie in a _rels folder beside it: for "word/document.xml" this gives
    // "word/_rels/document.xml.rels". The folder ends in a slash, so mid() leaves the bare file
    // name.
    const QString relsPath
        = folder + QStringLiteral("_rels/") + documentPath.mid(folder.size()) + QStringLiteral(".rels");
    const QString stylesTarget = relationshipTarget(zip, relsPath, QStringLiteral("/styles"));
    if (!stylesTarget.isEmpty())
        stylesPath = ZipContainer::resolve(folder, stylesTarget);
    if (zip.contains(stylesPath)) {
        const XmlDocument stylesDocument(zip.read(stylesPath), stylesPath, XmlDocument::Kind::Xml);
        for (const XmlNode* style = X::firstChild(stylesDocument.root()); style; style = X::next(style)) {
            if (!X::isElement(style) || X::name(style) != "style")
                continue;
            DocxStyle entry;
            for (const XmlNode* p = X::firstChild(style); p; p = X::next(p)) {
                if (!X::isElement(p))
                    continue;
                const QByteArray name = X::name(p);
                // The name goes before the style's outline level. Word writes built-in names in
                // English, "heading 1", even where the styleId is localized, so headings are
                // recognized in other languages.
                if (name == "name" && entry.headingLevel == 0)
                    entry.headingLevel = headingLevelOfName(X::attribute(p, "val"));
                else if (name == "basedOn")
                    entry.basedOn = X::attribute(p, "val");
                else if (name == "pPr")
                    for (const XmlNode* q = X::firstChild(p); q; q = X::next(q)) {
                        // outlineLvl counts from 0, so a value of 1 means level 2.
                        if (X::name(q) == "outlineLvl" && entry.headingLevel == 0)
                            entry.headingLevel = X::attribute(q, "val").toInt() + 1;
                        else if (X::name(q) == "pageBreakBefore")
                            entry.breakBefore = X::attribute(q, "val") != QLatin1String("0")
                                && X::attribute(q, "val") != QLatin1String("false");
                    }
            }
            // Stored under the styleId, since that is what both pStyle and basedOn refer to.
            styles.insert(X::attribute(style, "styleId"), entry);
        }
    }
    const XmlDocument document(zip.read(documentPath), documentPath, XmlDocument::Kind::Xml);
    const XmlNode* body = X::find(document.root(), "body");
    if (!body)
        throw BookError(QStringLiteral("%1 holds no document body").arg(documentPath));
    ImportedText out;
    DocxWalker(out, styles).walk(body, 0);
    out.endParagraph();
    return out.records();
}

std::vector<BookRecord> DocumentImport::markdown(const QByteArray& bytes)
{
    requireUtf8(bytes);
    const QByteArrayView text = withoutBom(bytes);
    MarkdownState state;
    // The braces set the members not named below to zero, so no callback is left undefined.
    MD_PARSER parser {};
    parser.abi_version = 0;
    // Without MD_FLAG_TABLES md4c would report no table blocks, and a table's bars would come
    // through as text.
    parser.flags = MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_PERMISSIVEAUTOLINKS;
    parser.enter_block = enterBlock;
    parser.leave_block = leaveBlock;
    parser.enter_span = enterSpan;
    parser.leave_span = leaveSpan;
    // The local variable text hides the callback of that name, and the leading :: reaches past it.
    parser.text = ::text;
    if (md_parse(text.data(), MD_SIZE(text.size()), &parser, &state) != 0)
        throw BookError(QStringLiteral("the Markdown cannot be read"));
    state.out.endParagraph();
    return state.out.records();
}

// Lines run together into a paragraph until a blank line or a form feed ends it: "a" and "b" on
// two lines read as "a b".
std::vector<BookRecord> DocumentImport::plainText(const QByteArray& bytes)
{
    requireUtf8(bytes);
    const QByteArrayView text = withoutBom(bytes);
    ImportedText out;
    qsizetype start = 0;
    // The bound includes the size, so the last line needs no line feed. For "a", a line feed and
    // "b", the size is 3: start is 0, then 2, then 4, which ends the loop.
    while (start <= text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(start, end - start);
        // A form feed is the page break of plain text.
        while (!line.isEmpty() && line.front() == '\f') {
            // The paragraph is closed first, so that its text stays ahead of the mark. Each form
            // feed at the start of a line counts, and what follows it is read as the line.
            out.endParagraph();
            out.pageMark();
            line = line.sliced(1);
        }
        // A line of blanks, tabs or a lone CR counts as empty, so files with CR LF line ends have
        // paragraphs too.
        bool blank = true;
        for (char c : line)
            if (c != ' ' && c != '\t' && c != '\r' && c != '\f')
                blank = false;
        if (blank) {
            out.endParagraph();
        } else {
            out.append(line.data(), line.size());
            // Stands for the line end, so that the last word here and the first of the next line
            // stay apart.
            out.appendBlank();
        }
        start = end + 1;
    }
    out.endParagraph();
    return out.records();
}
