// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotesOutput.h"

#include "Csv.h"

namespace {

// A line of the book's or the reader's text as Markdown shows it as written:
// what would begin a heading, a quotation, a list, a rule, a fence, HTML or
// a code block at the start of a line is escaped. A setext underline ("==="
// or "---" under a line) begins with such a mark too.
QByteArray literalLine(const QByteArray& line)
{
    qsizetype at = 0;
    int columns = 0;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t') && columns < 4) {
        columns = line[at] == '\t' ? columns + 4 - columns % 4 : columns + 1;
        ++at;
    }
    if (columns >= 4) // an indented code block; an entity is no indent
        return (line[0] == '\t' ? "&#9;" : "&#32;") + line.mid(1);
    if (at == line.size())
        return line;
    qsizetype mark = at;
    while (mark < line.size() && mark - at < 9 && line[mark] >= '0' && line[mark] <= '9')
        ++mark;
    if (mark > at) { // "1." or "1)" begins an ordered list
        if (mark < line.size() && (line[mark] == '.' || line[mark] == ')'))
            return line.left(mark) + '\\' + line.mid(mark);
        return line;
    }
    static const QByteArray marks = "#>-+*=_`~<|";
    if (marks.contains(line[at]))
        return line.left(at) + '\\' + line.mid(at);
    return line;
}

QByteArray literalLines(const QByteArray& text, const QByteArray& prefix, const QByteArray& emptyLine)
{
    QByteArray result;
    for (const QByteArray& line : withLfLines(text).split('\n'))
        result += line.isEmpty() ? emptyLine : prefix + literalLine(line) + '\n';
    return result;
}

// Each line of the body as a quotation, so the reader's note stands apart.
QByteArray quotation(const QByteArray& body)
{
    return literalLines(body, "> ", ">\n");
}

}

std::vector<BookRecord> NotesOutput::noted(const std::vector<BookRecord>& records)
{
    std::vector<BookRecord> result;
    for (const BookRecord& record : records)
        if (carriesNote(record))
            result.push_back(record);
    return result;
}

QByteArray NotesOutput::csv(const std::vector<BookRecord>& noted)
{
    QByteArray result = "ID,page,roman,body,note";
    result += Csv::lineEnd;
    for (const BookRecord& record : noted)
        result += QByteArray::number(record.id) + ',' + QByteArray::number(record.page) + ','
            + Csv::field(record.roman) + ',' + Csv::field(record.body) + ',' + Csv::field(record.note)
            + Csv::lineEnd;
    return result;
}

QByteArray NotesOutput::markdown(const std::vector<BookRecord>& noted, const QString& title)
{
    QByteArray result = "# Notes: " + title.toUtf8() + "\n";
    if (noted.empty())
        result += "\nNo section of this book carries a note.\n";
    for (const BookRecord& record : noted) {
        result += "\n## ";
        if (record.roman && !record.roman->trimmed().isEmpty())
            result += "Section " + withLfLines(*record.roman).replace('\n', ' ') + ", page ";
        else
            result += "Page ";
        result += QByteArray::number(record.page) + " (ID " + QByteArray::number(record.id) + ")\n\n";
        if (record.body && !record.body->isEmpty())
            result += quotation(*record.body) + '\n';
        result += literalLines(withLfLines(record.note.value_or(QByteArray())).trimmed(), "", "\n");
    }
    return result;
}
