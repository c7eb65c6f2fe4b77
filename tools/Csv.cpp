// SPDX-License-Identifier: GPL-3.0-or-later
#include "Csv.h"

#include "Utf8.h"

#include <QString>

namespace {

// Reads CSV bytes into records and writes single fields back. Parser makes one forward pass,
// keeping a byte position and a line count: records() passes over empty lines and calls record(),
// which calls field() until a line end or the end of the input. A fault throws BookFormatError, so
// a caller gets the whole list or nothing. quoted() and field() write what the parser reads back,
// with an empty text in quotes and a missing value as no bytes.
class Parser {
public:
    explicit Parser(QByteArrayView text)
        : m_text(text)
    {
        if (m_text.startsWith("\xEF\xBB\xBF"))
            m_at = 3;
    }

    QList<CsvRecord> records()
    {
        QList<CsvRecord> result;
        while (m_at < m_text.size()) {
            if (atLineEnd()) { // an empty line
                skipLineEnd();
                continue;
            }
            result << record();
        }
        return result;
    }

private:
    [[noreturn]] void fail(int line, const QString& message) const { throw BookFormatError(line, message); }

    bool atEnd() const { return m_at >= m_text.size(); }
    char peek() const { return m_text[m_at]; }
    bool atLineEnd() const
    {
        // A lone CR may end the last line, as some editors leave it.
        if (atEnd())
            return false;
        if (peek() == '\n')
            return true;
        // A CR ends a line only before LF or as the last byte; anywhere else in an unquoted field,
        // field() rejects it.
        return peek() == '\r' && (m_at + 1 == m_text.size() || m_text[m_at + 1] == '\n');
    }
    void skipLineEnd()
    {
        if (peek() == '\r')
            ++m_at;
        ++m_at;
        ++m_line;
    }

    CsvRecord record()
    {
        CsvRecord result;
        result.line = m_line;
        // A comma always leads to one more field, even at the end of the input: "a," gives "a" and
        // an empty unquoted field, which is a Null.
        while (true) {
            result.fields << field();
            if (atEnd())
                break;
            if (peek() == ',') {
                ++m_at;
                continue;
            }
            skipLineEnd(); // field() stops only at a comma, a line end or the end
            break;
        }
        for (const CsvField& field : result.fields)
            checkText(field.text, result.line);
        return result;
    }

    CsvField field()
    {
        CsvField result;
        if (!atEnd() && peek() == '"') {
            result.quoted = true;
            // Kept because m_line moves on with each line break inside the quotes, while the fault
            // is reported where the quote opened.
            const int opened = m_line;
            ++m_at;
            while (true) {
                if (atEnd())
                    fail(opened, QStringLiteral("a quoted field that is never closed"));
                const char c = peek();
                ++m_at;
                if (c == '"') {
                    // Two quotes in a row stand for one and the field goes on; a single one closes
                    // it. So "a""b" in quotes reads as a"b.
                    if (!atEnd() && peek() == '"') {
                        result.text += '"';
                        ++m_at;
                        continue;
                    }
                    break;
                }
                if (c == '\n')
                    ++m_line;
                result.text += c;
            }
            if (!atEnd() && peek() != ',' && !atLineEnd())
                fail(m_line,
                    QStringLiteral("text after a closing quote (a quote inside a field is written twice)"));
            return result;
        }
        const qsizetype start = m_at;
        while (!atEnd() && peek() != ',' && !atLineEnd()) {
            if (peek() == '"')
                fail(m_line,
                    QStringLiteral("a quote inside a field that does not begin with one "
                                   "(write the whole field in quotes, and the quote twice)"));
            if (peek() == '\r')
                fail(m_line, QStringLiteral("a carriage return inside a field that is not quoted"));
            ++m_at;
        }
        result.text = m_text.sliced(start, m_at - start).toByteArray();
        return result;
    }

    // The text is checked once the record is complete, so the line reported is the one the record
    // begins on.
    void checkText(const QByteArray& text, int line) const
    {
        if (text.contains('\0'))
            fail(line, QStringLiteral("a NUL byte"));
        if (const qsizetype bad = invalidUtf8At(text); bad >= 0)
            fail(line, QStringLiteral("bytes that are not UTF-8 (save the table as CSV in UTF-8)"));
    }

    QByteArrayView m_text;
    qsizetype m_at = 0;
    int m_line = 1;
};

}

QList<CsvRecord> CsvReader::parse(QByteArrayView text)
{
    return Parser(text).records();
}

QByteArray Csv::quoted(QByteArrayView text)
{
    QByteArray result;
    // Room for the text and its two outer quotes; each quote doubled inside may make the array
    // grow further.
    result.reserve(text.size() + 2);
    result += '"';
    for (char c : text) {
        if (c == '"')
            result += '"';
        result += c;
    }
    result += '"';
    return result;
}

QByteArray Csv::field(const std::optional<QByteArray>& text)
{
    return text ? quoted(*text) : QByteArray();
}
