// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookParser.h"

#include "BookFormatError.h"
#include "Utf8.h"

#include <QByteArray>
#include <cstring>
#include <optional>

namespace {

// Only the space and the tab count as blanks. A carriage return does not, and Reader::line refuses
// one inside a line before it asks.
bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

bool isBlank(QByteArrayView line)
{
    for (char c : line) {
        if (!isSpace(c))
            return false;
    }
    return true;
}

QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// Like a quotation in a message should be, it is bounded: the first 40 bytes, then an ellipsis if
// more follows.
QString quoted(QByteArrayView text)
{
    constexpr qsizetype shown = 40;
    QString result = QString::fromUtf8(text.first(std::min(text.size(), shown)));
    if (text.size() > shown)
        result += QStringLiteral("…");
    return QLatin1Char('"') + result + QLatin1Char('"');
}

// A page number: decimal digits only, 1 to MaxPage.
std::optional<int> pageNumber(QByteArrayView text)
{
    if (text.isEmpty())
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Tested after each digit, so the value never grows past 327679 and cannot overflow
        // however long the text is. Leading zeros are accepted at any length: "0007" gives 7.
        if (value > BookParser::MaxPage)
            return std::nullopt;
    }
    if (value < 1)
        return std::nullopt;
    return value;
}

// Carries the state from line to line: the current page, the current label and the count of
// sections. Lines must be fed in file order, with finish called last, because a section takes
// whatever page and label were set before it.
class Reader {
public:
    explicit Reader(const BookParser::Sink& sink)
        : m_sink(sink)
    {
    }

    void line(QByteArrayView text, int number)
    {
        // Set before any check, because fail takes the line number from here.
        m_lineNumber = number;
        // The three byte checks come before the line is sorted into kinds, so they hold for
        // comment lines too, and no malformed byte can reach a section or a label.
        if (const void* nul = std::memchr(text.data(), '\0', size_t(text.size())))
            fail(QStringLiteral("NUL byte at column %1")
                     .arg(columnOf(text, static_cast<const char*>(nul) - text.data())));
        if (const qsizetype bad = invalidUtf8At(text); bad >= 0)
            fail(QStringLiteral("invalid UTF-8 at column %1").arg(columnOf(text, bad)));
        if (text.contains('\r'))
            fail(QStringLiteral("carriage return inside a line (lines end with LF or CR LF)"));

        // An empty line counts as blank, so front() is only reached when there is at least one
        // character.
        if (isBlank(text) || text.front() == '#')
            return;
        if (text.front() != '@') {
            section(text);
            return;
        }
        // Dropping the first "@" lets a section begin with a mark that would otherwise mean a
        // directive or a comment: "@@home" becomes "@home" and "@#1" becomes "#1".
        if (text.size() > 1 && (text[1] == '@' || text[1] == '#')) {
            section(text.sliced(1));
            return;
        }
        qsizetype nameEnd = 1;
        while (nameEnd < text.size() && !isSpace(text[nameEnd]))
            ++nameEnd;
        // For "@page  12" nameEnd stops at 5, the name is "page" and the argument "12". A lone "@"
        // gives an empty name and ends as an unknown directive.
        const QByteArrayView name = text.sliced(1, nameEnd - 1);
        const QByteArrayView argument = trimmed(text.sliced(nameEnd));
        // Names are matched with regard to case. A label is copied and stays in force for all
        // later sections until the next "@section"; one without an argument clears it.
        if (name == "page")
            page(argument);
        else if (name == "section")
            m_label = argument.isEmpty() ? std::nullopt : std::optional<QByteArray>(argument.toByteArray());
        else
            fail(QStringLiteral("unknown directive %1 (a section that begins with \"@\" is written \"@@\")")
                     .arg(quoted(text.first(nameEnd))));
    }

    int finish() const
    {
        if (m_count == 0)
            throw BookFormatError(0, QStringLiteral("no sections: the book is empty"));
        return m_count;
    }

private:
    [[noreturn]] void fail(const QString& message) const { throw BookFormatError(m_lineNumber, message); }

    void page(QByteArrayView argument)
    {
        if (argument.isEmpty())
            fail(QStringLiteral("\"@page\" needs a page number"));
        const std::optional<int> number = pageNumber(argument);
        if (!number)
            fail(QStringLiteral("bad page number %1: a whole number from 1 to %2 is needed")
                     .arg(quoted(argument))
                     .arg(BookParser::MaxPage));
        // The same page may be named again; only a smaller number is refused. As m_page starts at
        // 0, the first page always passes.
        if (*number < m_page)
            fail(QStringLiteral("page %1 comes after page %2: pages never go back").arg(*number).arg(m_page));
        m_page = *number;
    }

    void section(QByteArrayView body)
    {
        if (m_page == 0)
            fail(QStringLiteral("a section before the first \"@page\""));
        // Compared before the count goes up, so section 32767 is accepted and the next one fails.
        // IDs therefore stay within 1 to MaxSections.
        if (m_count == BookParser::MaxSections)
            fail(QStringLiteral("too many sections: a book holds at most %1").arg(BookParser::MaxSections));
        ++m_count;
        BookSection section;
        section.id = m_count;
        section.page = m_page;
        // Body and label are views, into the input text and into m_label, and nothing is copied
        // for the sink. The body is the line as it stands, with its outer blanks kept.
        section.body = body;
        if (m_label)
            section.label = QByteArrayView(*m_label);
        section.line = m_lineNumber;
        m_sink(section);
    }

    // Held by reference, so the sink has to outlive the Reader; parse keeps both alive for the
    // whole run.
    const BookParser::Sink& m_sink;
    int m_lineNumber = 0;
    int m_page = 0; // 0 until the first @page
    int m_count = 0;
    std::optional<QByteArray> m_label;
};

}

int BookParser::parse(QByteArrayView text, const Sink& sink)
{
    Reader reader(sink);
    qsizetype position = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    int number = 0;
    while (position < text.size()) {
        const char* start = text.data() + position;
        const auto* newline
            = static_cast<const char*>(std::memchr(start, '\n', size_t(text.size() - position)));
        qsizetype length = newline ? newline - start : text.size() - position;
        // Steps past the newline before a CR is cut from length. For "ab\r\n" length is 3 and
        // position moves to 4, then length drops to 2. Without a final newline position ends one
        // beyond the size, which also ends the loop.
        position += length + 1;
        if (length > 0 && start[length - 1] == '\r') // CR LF, or a lone CR ending the last line
            --length;
        reader.line(QByteArrayView(start, length), ++number);
    }
    return reader.finish();
}
