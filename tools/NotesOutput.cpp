// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotesOutput.h"

#include "Csv.h"

namespace {

// Each line of the body as a quotation, so the reader's note stands apart.
QByteArray quotation(const QByteArray& body)
{
    QByteArray result;
    for (const QByteArray& line : withLfLines(body).split('\n'))
        result += line.isEmpty() ? QByteArray(">\n") : "> " + line + '\n';
    return result;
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
        result += withLfLines(record.note.value_or(QByteArray())).trimmed() + '\n';
    }
    return result;
}
