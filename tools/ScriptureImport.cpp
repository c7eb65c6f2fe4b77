// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptureImport.h"

#include "BookError.h"
#include "BookFormatError.h"
#include "DocumentImport.h"
#include "ImportedText.h"
#include "XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <libxml/xmlreader.h>

#include <markupfiltmgr.h>
#include <swmgr.h>
#include <swmodule.h>
#include <versekey.h>

namespace {

// Turns OSIS, USFM and SWORD modules into book records, a section for each verse, labelled with
// book and chapter. OsisReader follows XML events, UsfmReader scans backslash markers, and
// appendOsisFragment scans the raw entry of a module in OSIS markup; they pass the verse's words
// to an ImportedText and leave out notes and titles. That object ends a section at endParagraph
// and makes the records at the end. A label must be set before its verse ends, since endParagraph
// copies the label then in force. The table below supplies book names and the canon's order.
struct Book {
    const char* usfm;
    const char* osis;
    const char* name;
};

// The position of a row matters: canonIndex returns it, usfmFolder sorts files by it, and sword
// counts a book as canonical when it has a row here. Genesis is 0 and Revelation 65.
const Book kBooks[] = { { "GEN", "Gen", "Genesis" }, { "EXO", "Exod", "Exodus" },
    { "LEV", "Lev", "Leviticus" }, { "NUM", "Num", "Numbers" }, { "DEU", "Deut", "Deuteronomy" },
    { "JOS", "Josh", "Joshua" }, { "JDG", "Judg", "Judges" }, { "RUT", "Ruth", "Ruth" },
    { "1SA", "1Sam", "1 Samuel" }, { "2SA", "2Sam", "2 Samuel" }, { "1KI", "1Kgs", "1 Kings" },
    { "2KI", "2Kgs", "2 Kings" }, { "1CH", "1Chr", "1 Chronicles" }, { "2CH", "2Chr", "2 Chronicles" },
    { "EZR", "Ezra", "Ezra" }, { "NEH", "Neh", "Nehemiah" }, { "EST", "Esth", "Esther" },
    { "JOB", "Job", "Job" }, { "PSA", "Ps", "Psalms" }, { "PRO", "Prov", "Proverbs" },
    { "ECC", "Eccl", "Ecclesiastes" }, { "SNG", "Song", "Song of Solomon" }, { "ISA", "Isa", "Isaiah" },
    { "JER", "Jer", "Jeremiah" }, { "LAM", "Lam", "Lamentations" }, { "EZK", "Ezek", "Ezekiel" },
    { "DAN", "Dan", "Daniel" }, { "HOS", "Hos", "Hosea" }, { "JOL", "Joel", "Joel" },
    { "AMO", "Amos", "Amos" }, { "OBA", "Obad", "Obadiah" }, { "JON", "Jonah", "Jonah" },
    { "MIC", "Mic", "Micah" }, { "NAM", "Nah", "Nahum" }, { "HAB", "Hab", "Habakkuk" },
    { "ZEP", "Zeph", "Zephaniah" }, { "HAG", "Hag", "Haggai" }, { "ZEC", "Zech", "Zechariah" },
    { "MAL", "Mal", "Malachi" }, { "MAT", "Matt", "Matthew" }, { "MRK", "Mark", "Mark" },
    { "LUK", "Luke", "Luke" }, { "JHN", "John", "John" }, { "ACT", "Acts", "Acts" },
    { "ROM", "Rom", "Romans" }, { "1CO", "1Cor", "1 Corinthians" }, { "2CO", "2Cor", "2 Corinthians" },
    { "GAL", "Gal", "Galatians" }, { "EPH", "Eph", "Ephesians" }, { "PHP", "Phil", "Philippians" },
    { "COL", "Col", "Colossians" }, { "1TH", "1Thess", "1 Thessalonians" },
    { "2TH", "2Thess", "2 Thessalonians" }, { "1TI", "1Tim", "1 Timothy" }, { "2TI", "2Tim", "2 Timothy" },
    { "TIT", "Titus", "Titus" }, { "PHM", "Phlm", "Philemon" }, { "HEB", "Heb", "Hebrews" },
    { "JAS", "Jas", "James" }, { "1PE", "1Pet", "1 Peter" }, { "2PE", "2Pet", "2 Peter" },
    { "1JN", "1John", "1 John" }, { "2JN", "2John", "2 John" }, { "3JN", "3John", "3 John" },
    { "JUD", "Jude", "Jude" }, { "REV", "Rev", "Revelation" } };

// Takes a USFM or an OSIS code in any case, so "JHN", "jhn" and "John" give the same row. A code
// that is in neither column gives -1, which callers read as outside the canon.
int canonIndex(const QString& code)
{
    for (size_t i = 0; i < std::size(kBooks); ++i)
        if (code.compare(QLatin1String(kBooks[i].usfm), Qt::CaseInsensitive) == 0
            || code.compare(QLatin1String(kBooks[i].osis), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// ----- OSIS, read as a stream: a whole Bible is tens of megabytes of markup.

class OsisReader {
public:
    explicit OsisReader(ImportedText& out)
        : m_out(out)
    {
    }

    // Pulls one node after another from libxml2 and hands each to node(), which keeps the state of
    // verse and skipped markup between calls. Throws BookError for a document that declares
    // entities, is not well-formed or has no osis element; sections already passed to m_out stay
    // there, so the caller must not use them after a throw.
    void read(const QByteArray& bytes, const QString& name)
    {
        // No book declares entities; an entity bomb is made of them.
        const qsizetype root = bytes.indexOf("<osis");
        if (bytes.left(root < 0 ? bytes.size() : root).contains("<!ENTITY"))
            throw BookError(
                QStringLiteral("%1: declares entities of its own, which no book needs and an entity "
                               "bomb is made of")
                    .arg(name));
        xmlTextReaderPtr reader = xmlReaderForMemory(bytes.constData(), int(bytes.size()),
            name.toUtf8().constData(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!reader)
            throw BookError(QStringLiteral("%1: cannot be read as XML").arg(name));
        // Filled by the error handler through a plain pointer, so it must live as long as the
        // reader does.
        struct LastError {
            QString message;
            int line = 0;
            bool entityLoop = false;
        } last;
        xmlTextReaderSetStructuredErrorHandler(
            reader,
            [](void* user, xmlErrorPtr error) {
                auto* last = static_cast<LastError*>(user);
                // Keeps the first real error only: warnings are passed over, and later errors are
                // often mere consequences of the first.
                if (!error || error->level < XML_ERR_ERROR || !last->message.isEmpty())
                    return;
                last->message
                    = QString::fromUtf8(error->message ? error->message : "not well-formed").trimmed();
                last->line = error->line;
                last->entityLoop = error->code == XML_ERR_ENTITY_LOOP;
            },
            &last);
        int result;
        try {
            // The result is 1 for a node, 0 at the end of the document and negative on an error;
            // the last two end the loop and are told apart below.
            while ((result = xmlTextReaderRead(reader)) == 1)
                node(reader);
        } catch (...) {
            // The reader is a C handle that no destructor frees, so an exception out of node() has
            // to free it on the way.
            xmlFreeTextReader(reader);
            throw;
        }
        // Must come before the reader is freed. The handler's line is preferred, and the parser's
        // own position stands in when no error gave one.
        const int line = last.line > 0 ? last.line : xmlTextReaderGetParserLineNumber(reader);
        xmlFreeTextReader(reader);
        if (result < 0)
            throw BookError(
                QStringLiteral("%1:%2: not well-formed XML: %3")
                    .arg(name)
                    .arg(line)
                    .arg(last.entityLoop ? QStringLiteral("its entities expand without end (an entity bomb)")
                            : last.message.isEmpty() ? QStringLiteral("not well-formed")
                                                     : last.message));
        // A verse whose end mark never came still becomes a section.
        endVerse();
        if (!m_sawOsis)
            throw BookError(QStringLiteral("%1: not an OSIS document").arg(name));
    }

private:
    // Gives an empty string for a missing attribute, so callers cannot tell it from one that is
    // empty. libxml2 hands over a copy that must be freed here.
    static QString attribute(xmlTextReaderPtr reader, const char* name)
    {
        xmlChar* value = xmlTextReaderGetAttribute(reader, reinterpret_cast<const xmlChar*>(name));
        if (!value)
            return QString();
        QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
        xmlFree(value);
        return text;
    }

    // Sorts one event into skipped markup, verse bounds, line breaks or text. The order of the
    // tests matters: while something is skipped, a verse or line element inside it only counts
    // towards the depth.
    void node(xmlTextReaderPtr reader)
    {
        const int type = xmlTextReaderNodeType(reader);
        const QByteArray local(reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader)));
        if (type == XML_READER_TYPE_ELEMENT) {
            const bool empty = xmlTextReaderIsEmptyElement(reader);
            if (local == "osis")
                m_sawOsis = true;
            // Counts the open elements inside skipped markup. A note holding one hi element runs
            // 1, 2, 1, 0, and text counts again at 0. An empty element has no end event, so
            // counting it would leave the depth too high for good.
            if (m_skipDepth > 0) {
                if (!empty)
                    ++m_skipDepth;
                return;
            }
            if (local == "note" || local == "title" || local == "rdg" || local == "figure"
                || local == "catchWord") {
                if (empty)
                    gap();
                else
                    m_skipDepth = 1;
                return;
            }
            if (local == "verse") {
                // A verse comes in two forms: a pair of empty elements, the first with sID and the
                // second with eID, or one element around the text. The eID is looked at first,
                // because such an element ends a verse and must not begin one.
                const QString start = attribute(reader, "sID");
                const QString end = attribute(reader, "eID");
                if (!end.isEmpty()) {
                    endVerse();
                    return;
                }
                QString id = attribute(reader, "osisID");
                if (id.isEmpty())
                    id = start;
                // An osisID may list several verses with blanks between them; "Gen.1.1 Gen.1.2" is
                // labelled by its first, "Gen.1.1".
                beginVerse(id.section(u' ', 0, 0));
                // Only the form that encloses its text is closed by an end tag. Its depth is kept
                // so that the matching end tag can be known; the paired form leaves the depth at
                // -1 and waits for its eID.
                if (!empty && start.isEmpty())
                    m_verseDepth = xmlTextReaderDepth(reader);
                return;
            }
            // Lines and paragraphs part words even where the source has no white space between the
            // elements: two l elements holding "day" and "night" give "day night", not "daynight".
            if (local == "lb" || local == "l" || local == "p" || local == "lg")
                if (m_inVerse)
                    m_out.appendBlank();
            return;
        }
        if (type == XML_READER_TYPE_END_ELEMENT) {
            if (m_skipDepth > 0) {
                if (--m_skipDepth == 0)
                    gap();
                return;
            }
            // An end tag has the depth of its start tag. With -1 in m_verseDepth, the end tag of a
            // paired sID element written in two tags closes nothing.
            if (local == "verse" && m_verseDepth >= 0 && xmlTextReaderDepth(reader) == m_verseDepth) {
                endVerse();
                m_verseDepth = -1;
            }
            if ((local == "l" || local == "p") && m_inVerse)
                m_out.appendBlank();
            return;
        }
        // White space between elements arrives as node types of its own. Without them, "In" and
        // "the" in two w elements with a blank between would run together.
        if ((type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA
                || type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE || type == XML_READER_TYPE_WHITESPACE)
            && m_inVerse && m_skipDepth == 0) {
            // The reader owns this text and keeps it only until the next read; append makes its
            // own copy at once.
            const char* value = reinterpret_cast<const char*>(xmlTextReaderConstValue(reader));
            if (value)
                m_out.append(value, qsizetype(strlen(value)));
        }
    }

    // Closes a verse that is still open, then sets the label for the new one: "Gen.1.1" gives
    // "Genesis 1". An ID with fewer than two parts leaves the label as it was.
    void beginVerse(const QString& osisId)
    {
        endVerse();
        // "Gen.1.1": book and chapter make the label.
        const QStringList parts = osisId.split(u'.');
        if (parts.size() >= 2)
            m_out.setLabel(ScriptureImport::bookName(parts[0]) + u' ' + parts[1]);
        m_inVerse = true;
    }

    // May be called at any time and more than once; outside a verse it does nothing.
    void endVerse()
    {
        if (m_inVerse)
            m_out.endParagraph();
        m_inVerse = false;
    }

    void gap()
    {
        if (m_inVerse)
            m_out.appendGap();
    }

    ImportedText& m_out;
    bool m_sawOsis = false;
    bool m_inVerse = false;
    // Depth of the enclosing verse element, or -1 when no such element is open.
    int m_verseDepth = -1;
    // Open elements in skipped markup, its outermost one included; 0 means that text is read.
    int m_skipDepth = 0;
};

// ----- USFM

// Markers whose text is not a verse's: identification, titles, headings,
// introductions, remarks.
bool isNonVerseParagraph(const QByteArray& marker)
{
    // Level digits are cut off before the lookup, so "s2" is found as "s" and "mt1" as "mt".
    static const QSet<QByteArray> exact { "id", "ide", "h", "rem", "sts", "cl", "cd", "cp", "r", "d", "sp",
        "sr", "mr", "restore", "toca1", "toca2", "toca3", "usfm", "iex", "ib", "ie", "lit" };
    QByteArray base = marker;
    while (!base.isEmpty() && base.back() >= '0' && base.back() <= '9')
        base.chop(1);
    if (exact.contains(base))
        return true;
    static const QSet<QByteArray> families { "toc", "mt", "mte", "ms", "s", "is", "ip", "ipi", "im", "imi",
        "ipq", "imq", "ipr", "iq", "ili", "io", "ior", "iot", "imt", "imte", "periph" };
    return families.contains(base);
}

// Character-level markers whose content is dropped up to their closing marker.
bool isDroppedSpan(const QByteArray& marker)
{
    // Compared with the whole name, so "f" is dropped here while "fig" needs an entry of its own.
    static const QSet<QByteArray> dropped { "f", "fe", "ef", "x", "ex", "fig", "va", "vp", "ca", "rq", "cat",
        "jmp" };
    return dropped.contains(marker);
}

class UsfmReader {
public:
    explicit UsfmReader(ImportedText& out)
        : m_out(out)
    {
    }

    QString bookCode() const { return m_code; }

    // Cuts the text at each backslash: what was gathered goes to textRun, the marker to openMarker
    // or closeMarker. In "\v 1 In the beginning" the marker is "v", openMarker takes the "1", and
    // " In the beginning" becomes the next run, whose first blank ImportedText drops. Chapter,
    // verse and skip state live in the object, so each file needs a reader of its own.
    void read(QByteArrayView text, const QString& name)
    {
        // Checked before the conversion, which would otherwise put replacement characters in place
        // of broken bytes without a word.
        DocumentImport::requireUtf8(text);
        if (text.startsWith("\xEF\xBB\xBF"))
            text = text.sliced(3);
        const QString source = QString::fromUtf8(text);
        qsizetype i = 0;
        const qsizetype n = source.size();
        int line = 1;
        QString run;
        auto flush = [&] {
            if (!run.isEmpty())
                textRun(run);
            run.clear();
        };
        while (i < n) {
            const QChar c = source[i];
            if (c == u'\n')
                ++line;
            if (c != u'\\') {
                run += c;
                ++i;
                continue;
            }
            // The text before a marker belongs to the state before it, so it must be handed on
            // before the marker changes that state.
            flush();
            qsizetype j = i + 1;
            if (j < n && source[j] == u'+')
                ++j; // a nested character marker
            const qsizetype start = j;
            while (j < n && (source[j].isLetterOrNumber() || source[j] == u'-' || source[j] == u'_'))
                ++j;
            const QByteArray marker = source.mid(start, j - start).toLatin1();
            bool closing = false;
            if (j < n && source[j] == u'*') {
                closing = true;
                ++j;
            } else if (j < n && (source[j] == u' ' || source[j] == u'\t')) {
                // Only one blank is taken, and a line end is left as text, so the words of
                // neighbouring lines stay apart and the line count stays right.
                ++j; // the blank that ends a marker belongs to it
            }
            i = j;
            // A backslash without a name, such as the "\*" that ends a milestone, is passed over;
            // i already stands behind it, so the loop goes on.
            if (marker.isEmpty())
                continue;
            if (closing)
                closeMarker(marker);
            else
                openMarker(marker, source, i, line, name);
        }
        flush();
        endVerse();
    }

private:
    // Changes the state for the text that follows. i stands behind the marker and is moved on by
    // word() when the marker has an argument, so that a chapter or verse number never reaches the
    // verse's text. line serves the errors only.
    void openMarker(
        const QByteArray& marker, const QString& source, qsizetype& i, int line, const QString& name)
    {
        // Inside a dropped span each opening marker is ignored, so the "\ft" within a footnote
        // does not bring its text back.
        if (!m_drop.isEmpty())
            return;
        if (isDroppedSpan(marker)) {
            m_drop = marker;
            return;
        }
        if (marker == "c") {
            endVerse();
            const QString number = word(source, i);
            if (number.isEmpty() || number.toInt() <= 0)
                throw BookFormatError(line, QStringLiteral("\\c without a chapter number"));
            m_chapter = number;
            // What stands between a chapter's number and its first verse is skipped until "\v"
            // turns reading on.
            m_mode = Mode::Skip;
            return;
        }
        if (marker == "v") {
            endVerse();
            // The verse number must be there but is neither parsed nor kept, so a range such as
            // "1-2" makes one section. The label names book and chapter only, such as "John 3".
            if (word(source, i).isEmpty())
                throw BookFormatError(line, QStringLiteral("\\v without a verse number"));
            if (m_chapter.isEmpty())
                throw BookFormatError(line, QStringLiteral("a verse before the first \\c"));
            // Without an \id line the caller's name stands in for the code; bookName gives a code
            // it does not know back unchanged.
            m_out.setLabel(ScriptureImport::bookName(m_code.isEmpty() ? name : m_code) + u' ' + m_chapter);
            m_inVerse = true;
            m_mode = Mode::Verse;
            return;
        }
        if (marker == "id") {
            m_code = word(source, i).toUpper();
            // The rest of the \id line describes the file and must not be read as text.
            m_mode = Mode::Skip;
            return;
        }
        if (marker == "w" || marker == "rb") {
            m_inWord = true;
            return;
        }
        if (isNonVerseParagraph(marker)) {
            endVerse();
            m_mode = Mode::Skip;
            return;
        }
        // Other paragraph and character markers carry the verse on.
        if (m_inVerse) {
            m_mode = Mode::Verse;
            // Paragraph and poetry markers part words as a blank does. A character marker adds
            // none, because it may stand in the middle of a word.
            if (marker == "p" || marker == "m" || marker.startsWith('q') || marker.startsWith("pi")
                || marker.startsWith("li") || marker == "b" || marker == "nb" || marker == "pc")
                m_out.appendBlank();
        }
    }

    void closeMarker(const QByteArray& marker)
    {
        // Only the marker that opened a dropped span ends it; other closing markers inside are
        // ignored. The gap then lets ImportedText decide by the letters on either side: a blank
        // between two words, none before a comma.
        if (!m_drop.isEmpty()) {
            if (marker == m_drop) {
                m_drop.clear();
                if (m_inVerse && m_mode == Mode::Verse)
                    m_out.appendGap();
            }
            return;
        }
        if (marker == "w" || marker == "rb")
            m_inWord = false;
    }

    void textRun(const QString& text)
    {
        // Text counts only inside a verse, outside a dropped span and while no heading or chapter
        // line is being skipped.
        if (!m_drop.isEmpty() || m_mode != Mode::Verse || !m_inVerse)
            return;
        if (m_inWord) {
            // "\w grace|strong="G5485"\w*": the word, not its attributes.
            const qsizetype bar = text.indexOf(u'|');
            m_out.append(bar < 0 ? QStringView(text) : QStringView(text).first(bar));
            return;
        }
        m_out.append(text);
    }

    // Reads an argument and moves i past it. Blanks and tabs before it are skipped but line ends
    // are not, so a number has to stand on its marker's line. The result is empty when there is
    // none.
    static QString word(const QString& source, qsizetype& i)
    {
        while (i < source.size() && (source[i] == u' ' || source[i] == u'\t'))
            ++i;
        const qsizetype start = i;
        while (i < source.size() && !source[i].isSpace() && source[i] != u'\\')
            ++i;
        return source.mid(start, i - start);
    }

    void endVerse()
    {
        if (m_inVerse)
            m_out.endParagraph();
        m_inVerse = false;
    }

    enum class Mode { Verse, Skip };
    ImportedText& m_out;
    QString m_code;
    // Kept as text because it only goes into the label; empty until the first \c, which is how \v
    // notices a missing chapter.
    QString m_chapter;
    // Name of the span being dropped, empty when there is none. Spans are not counted, so one name
    // is enough.
    QByteArray m_drop;
    bool m_inWord = false;
    bool m_inVerse = false;
    Mode m_mode = Mode::Skip;
};

// A module's raw entry is a fragment of OSIS markup. Reading it directly is
// many times faster than SWORD's render filters, which a whole Bible would
// otherwise spend seconds in.
void appendOsisFragment(ImportedText& out, const char* text, qsizetype size)
{
    // A single pass with two kinds of step: a tag is taken whole and acts on skip or on blanks,
    // and other bytes gather in run. Bytes are gathered rather than passed on one by one because a
    // letter may take several in UTF-8 and can only be converted together.
    qsizetype i = 0;
    int skip = 0; // inside a note or a title
    bool read = false; // some of the verse's words
    QByteArray run;
    auto flush = [&] {
        if (!run.isEmpty())
            out.append(run.constData(), run.size());
        read = read || !run.isEmpty();
        run.clear();
    };
    while (i < size) {
        const char c = text[i];
        if (c == '<') {
            const qsizetype close = QByteArrayView(text + i, size - i).indexOf('>');
            // A tag that never closes ends the reading; the words gathered before it are still
            // flushed below.
            if (close < 0)
                break;
            // The tag without its angle brackets. For an lb element of five bytes, close is 4, the
            // tag is the three bytes "lb/", the name becomes "lb", and i moves on by 5.
            const QByteArrayView tag(text + i + 1, close - 1);
            i += close + 1;
            const bool ending = tag.startsWith('/');
            const bool empty = tag.endsWith('/');
            QByteArrayView name = ending ? tag.sliced(1) : tag;
            qsizetype end = 0;
            while (end < name.size() && name[end] != ' ' && name[end] != '/' && name[end] != '\t')
                ++end;
            name = name.first(end);
            // The chapter's end after the last verse's words: what follows in
            // the entry is the book's end matter (the WEB module's glossary
            // after Revelation 22:21), not the verse.
            if (name == "chapter" && tag.contains("eID=")) {
                flush();
                // When no text has been read yet, this end mark belongs to the chapter before and
                // the verse is still to come, so reading goes on.
                if (read)
                    return;
                continue;
            }
            const bool skipped = name == "note" || name == "title" || name == "rdg" || name == "figure";
            if (skipped) {
                // Text before the element has to reach the paragraph before the gap is marked, or
                // the gap would fall in the wrong place.
                flush();
                if (!empty && !ending) {
                    ++skip;
                    continue;
                }
                // Held at 0, so an end tag without a start cannot make the depth negative and
                // upset later notes.
                if (!empty)
                    skip = std::max(0, skip - 1);
                // The gap is marked only when the outermost skipped element has ended; an empty
                // note inside a title leaves none.
                if (skip == 0)
                    out.appendGap();
                continue;
            }
            if (skip == 0 && (name == "lb" || name == "l" || name == "p" || name == "lg")) {
                flush();
                out.appendBlank();
            }
            continue;
        }
        if (skip > 0) {
            ++i;
            continue;
        }
        // Debian's KJV carries a few USFM markers ("\\nd ") left over from the
        // making of the module; they are markup, not the verse's words.
        if (c == '\\' && i + 1 < size && text[i + 1] >= 'a' && text[i + 1] <= 'z') {
            // Moves past the name, a closing star and one blank, so "\nd LORD" gives "LORD". Only
            // lower-case letters make up the name here.
            qsizetype j = i + 1;
            while (j < size && text[j] >= 'a' && text[j] <= 'z')
                ++j;
            if (j < size && text[j] == '*')
                ++j;
            if (j < size && text[j] == ' ')
                ++j;
            i = j;
            continue;
        }
        if (c == '&') {
            // The end is sought within 12 bytes, so a lone "&" does not cause a search through the
            // whole entry. For "&amp;" the semicolon is at 4 and i moves on by 5. Anything but the
            // five names stays as written.
            const qsizetype semicolon
                = QByteArrayView(text + i, std::min<qsizetype>(size - i, 12)).indexOf(';');
            if (semicolon > 0) {
                const QByteArrayView entity(text + i + 1, semicolon - 1);
                const char* value = entity == "amp" ? "&"
                    : entity == "lt"                ? "<"
                    : entity == "gt"                ? ">"
                    : entity == "quot"              ? "\""
                    : entity == "apos"              ? "'"
                                                    : nullptr;
                if (value) {
                    run.append(value);
                    i += semicolon + 1;
                    continue;
                }
            }
        }
        run.append(c);
        ++i;
    }
    flush();
}

} // namespace

// "JHN" gives "John". An unknown code comes back as it is, so a book outside the canon still gets
// a label.
QString ScriptureImport::bookName(const QString& code)
{
    const int index = canonIndex(code);
    return index < 0 ? code : QString::fromLatin1(kBooks[index].name);
}

std::vector<BookRecord> ScriptureImport::osis(const QByteArray& bytes, const QString& name)
{
    // With labels given, records() uses each verse's own label and never falls back on numbering
    // the sections, as it does for a document without headings.
    ImportedText out(ImportedText::Labels::Given);
    OsisReader(out).read(bytes, name);
    return out.records();
}

std::vector<BookRecord> ScriptureImport::usfm(const QByteArray& bytes, const QString& name)
{
    ImportedText out(ImportedText::Labels::Given);
    UsfmReader(out).read(bytes, name);
    return out.records();
}

// Reads all files first, sorts them, and only then parses them into one ImportedText, so that
// section IDs run on from book to book in canon order.
std::vector<BookRecord> ScriptureImport::usfmFolder(const QString& folder)
{
    const QFileInfoList files
        = QDir(folder).entryInfoList({ QStringLiteral("*.usfm"), QStringLiteral("*.sfm"),
                                         QStringLiteral("*.USFM"), QStringLiteral("*.SFM") },
            QDir::Files | QDir::Readable, QDir::Name);
    if (files.isEmpty())
        throw BookError(QStringLiteral("%1: a folder without .usfm or .sfm files").arg(folder));
    struct Part {
        int order;
        QString name;
        QByteArray bytes;
    };
    std::vector<Part> parts;
    qint64 total = 0;
    for (const QFileInfo& info : files) {
        QFile file(info.filePath());
        // Added up from the listed sizes before a file is opened, so a folder over the limit is
        // refused before the file that passes it is read.
        total += info.size();
        if (total > ImportLimits::MaxInputBytes)
            throw BookError(QStringLiteral("%1: its books are larger than the %2 MB an import reads")
                                .arg(folder)
                                .arg(ImportLimits::MaxInputBytes >> 20));
        if (!file.open(QIODevice::ReadOnly))
            throw BookError(QStringLiteral("%1: %2").arg(info.filePath(), file.errorString()));
        // The order starts one past the last row, 66, so files whose book is not recognised come
        // after the canon.
        Part part { int(std::size(kBooks)), info.filePath(), file.readAll() };
        // The book's place in the canon, from its \id line, orders the files.
        const qsizetype id = part.bytes.indexOf("\\id ");
        if (id >= 0) {
            // Three letters after the marker and its blank: "\id GEN" gives "GEN" and the order 0.
            const int index = canonIndex(QString::fromLatin1(part.bytes.mid(id + 4, 3)));
            if (index >= 0)
                part.order = index;
        }
        parts.push_back(std::move(part));
    }
    // A stable sort keeps files of equal order by name, as the listing gave them.
    std::stable_sort(
        parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.order < b.order; });
    ImportedText out(ImportedText::Labels::Given);
    for (const Part& part : parts) {
        try {
            // A new reader for each file keeps the chapter, code or open span of one from running
            // into the next. The base name serves as the book's name if there is no \id.
            UsfmReader(out).read(part.bytes, QFileInfo(part.name).completeBaseName());
        } catch (const BookFormatError& error) {
            // The line belongs to one file in the folder, so it is tied to that file's name here;
            // the caller knows only the folder.
            throw BookError(
                QStringLiteral("%1:%2: %3").arg(part.name).arg(error.line()).arg(error.message()));
        }
    }
    return out.records();
}

// Finds the module by name in any case, checks that it is a Bible arranged by verse, and steps
// through its verses once. found and key belong to the manager, so nothing of them may be used
// after this function returns.
std::vector<BookRecord> ScriptureImport::sword(const QString& module, QStringList* warnings)
{
    // Plain text, without the options' extras: the body of each verse alone.
    sword::SWMgr manager(new sword::MarkupFilterMgr(sword::FMT_PLAIN));
    // These switches matter for modules read through renderText. The raw OSIS entries are not
    // rendered, and appendOsisFragment leaves out notes and titles itself.
    for (const char* option : { "Footnotes", "Strong's Numbers", "Morphological Tags", "Cross-references",
             "Headings", "Lemmas", "Words of Christ in Red", "Hebrew Vowel Points", "Hebrew Cantillation",
             "Greek Accents", "Textual Variants", "Morpheme Segmentation", "Glosses", "Transliterated Forms",
             "Enumerations", "Xlit", "Strong's Numbers" })
        manager.setGlobalOption(option, "Off");
    sword::SWModule* found = nullptr;
    QStringList names;
    for (const auto& [name, candidate] : manager.getModules()) {
        const QString text = QString::fromUtf8(name.c_str());
        // The names are gathered for the error message only, and only those of Bible texts; the
        // match below takes any kind, so that a module of another kind gets an error of its own.
        if (QString::fromUtf8(candidate->getType()) == QLatin1String("Biblical Texts"))
            names << text;
        if (text.compare(module, Qt::CaseInsensitive) == 0)
            found = candidate;
    }
    if (!found) {
        names.sort();
        throw BookError(names.isEmpty()
                ? QStringLiteral("no SWORD module \"%1\": no Bible module is installed (such as Debian's "
                                 "sword-text-kjv or sword-text-web)")
                      .arg(module)
                : QStringLiteral("no SWORD module \"%1\"; the Bible modules installed are %2")
                      .arg(module, names.join(QStringLiteral(", "))));
    }
    if (QString::fromUtf8(found->getType()) != QLatin1String("Biblical Texts"))
        throw BookError(QStringLiteral("the SWORD module \"%1\" is of the kind \"%2\", not a Bible text")
                            .arg(module, QString::fromUtf8(found->getType())));

    sword::VerseKey* key = dynamic_cast<sword::VerseKey*>(found->getKey());
    if (!key)
        throw BookError(QStringLiteral("the SWORD module \"%1\" is not arranged by verse").arg(module));
    // Without introductions the key steps over the entries for module, book and chapter; the test
    // for verse or chapter 0 below holds to the same rule.
    key->setIntros(false);
    // Verses that share one entry through links are visited once, so their text does not become
    // several equal sections.
    found->setSkipConsecutiveLinks(true);
    const bool osisMarkup = found->getMarkup() == sword::FMT_OSIS;

    // The canon is gathered beside the whole, so that a module larger than a
    // book can hold is cut to it without reading the module twice.
    int book = -1;
    int chapter = -1;
    QString label;
    bool inCanon = true;
    ImportedText all(ImportedText::Labels::Given);
    ImportedText canonical(ImportedText::Labels::Given);
    bool overflow = false;
    // Stepping past the last verse sets the error that popError reports, which ends the loop.
    for ((*found) = sword::TOP; !found->popError(); (*found)++) {
        const sword::VerseKey* at = dynamic_cast<const sword::VerseKey*>(found->getKey());
        if (!at || at->getVerse() == 0 || at->getChapter() == 0)
            continue;
        // Books are numbered from 1 in each testament, so the testament is put in front: Genesis
        // is 101 and Matthew 201, and the two never meet.
        const int atBook = at->getTestament() * 100 + at->getBook();
        if (atBook != book || at->getChapter() != chapter) {
            book = atBook;
            chapter = at->getChapter();
            label = QString::fromUtf8(at->getBookName()) + u' ' + QString::number(chapter);
            inCanon = canonIndex(QString::fromUtf8(at->getOSISBookName())) >= 0;
            all.setLabel(label);
            canonical.setLabel(label);
        }
        const sword::SWBuf raw = found->getRawEntryBuf();
        // Once the whole has overflowed it takes no more verses, while the canonical text goes on.
        // A verse outside the canon goes to the whole only.
        ImportedText* targets[2] = { overflow ? nullptr : &all, inCanon ? &canonical : nullptr };
        for (ImportedText* target : targets) {
            if (!target)
                continue;
            // Tested before the verse is added, because endParagraph throws at this same limit and
            // would end the import. Exactly 32,767 sections still fit; the next verse sets
            // overflow.
            if (target == &all && all.paragraphs() >= ImportLimits::MaxSections) {
                overflow = true;
                continue;
            }
            if (osisMarkup)
                appendOsisFragment(*target, raw.c_str(), qsizetype(raw.length()));
            else {
                const sword::SWBuf rendered = found->renderText();
                target->append(rendered.c_str(), qsizetype(rendered.length()));
            }
            // Ends the section even where an entry held no words; then nothing is added, so empty
            // verses leave no empty sections.
            target->endParagraph();
        }
    }
    if (!overflow)
        return all.records();
    if (warnings)
        warnings->append(
            QStringLiteral("the module holds more verses than a book can (%1), so it is cut to the "
                           "66 books of the Protestant canon")
                .arg(ImportLimits::MaxSections));
    // The canonical text has no such test in the loop: if it too passed the limit, endParagraph
    // would already have thrown.
    return canonical.records();
}
