// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookCsv.h"

#include "Csv.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <array>

namespace {

// The values index both kNames and the header map in read, so the two lists must keep the same
// order. ColumnCount stays last because it sizes both arrays.
enum Column { ID, Page, Body, Note, Roman, ColumnCount };
constexpr std::array<const char*, ColumnCount> kNames = { "ID", "page", "body", "note", "roman" };

// Quotes a piece of input for an error message, cut so that a long field cannot swamp the line.
// The limit of 30 counts bytes, not characters.
QString shown(QByteArrayView text)
{
    constexpr qsizetype most = 30;
    QString result = QString::fromUtf8(text.first(std::min(text.size(), most)));
    if (text.size() > most)
        result += QStringLiteral("…");
    return QLatin1Char('"') + result + QLatin1Char('"');
}

// Decimal digits only, 1 to most, as the book text's @page takes them: a
// blank is no part of a number.
std::optional<int> wholeNumber(QByteArrayView text, int most)
{
    // Six digits at most keep the sum below within an int (999999 at the highest) before the range
    // is tested. Leading zeros count towards the six, so "000007" gives 7 while "0000007" is
    // refused.
    if (text.isEmpty() || text.size() > 6)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > most)
        return std::nullopt;
    return value;
}

}

BookCsv::Import BookCsv::read(QByteArrayView csv)
{
    const QList<CsvRecord> rows = CsvReader::parse(csv);
    if (rows.isEmpty())
        throw BookFormatError(0, QStringLiteral("no header line: the file is empty"));

    Import result;
    const CsvRecord& header = rows.first();
    // Maps each column to its position in the file, -1 while the header has not named it. The
    // header "Page,extra,body" leaves page at 0, body at 2 and the rest at -1, with one warning
    // for "extra".
    std::array<int, ColumnCount> at;
    at.fill(-1);
    for (int i = 0; i < header.fields.size(); ++i) {
        const QByteArray name = header.fields[i].text.trimmed();
        int column = -1;
        for (int c = 0; c < ColumnCount; ++c)
            if (name.compare(kNames[size_t(c)], Qt::CaseInsensitive) == 0)
                column = c;
        if (column < 0) {
            result.warnings
                << QStringLiteral("the column %1 is not a column of a book and is left out").arg(shown(name));
            continue;
        }
        // A second column of the same name would leave it open which of the two holds the value,
        // so it stops the import. An unknown column only costs a warning.
        if (at[size_t(column)] >= 0)
            throw BookFormatError(
                header.line, QStringLiteral("the column %1 is named twice").arg(kNames[size_t(column)]));
        at[size_t(column)] = i;
    }
    // Tested ahead of the missing columns: "ID;page;body" arrives as one unknown field, and the
    // plain complaint that page is missing would hide the real cause.
    if (header.fields.size() == 1) {
        // Spreadsheets in some languages separate fields with semicolons or tabs.
        for (const char separator : { ';', '\t' })
            if (header.fields[0].text.contains(separator))
                throw BookFormatError(header.line,
                    QStringLiteral(
                        "the header is one field holding %1: the fields of CSV are separated by commas")
                        .arg(separator == ';' ? QStringLiteral("semicolons") : QStringLiteral("tabs")));
    }
    for (int column : { Page, Body })
        if (at[size_t(column)] < 0)
            throw BookFormatError(header.line,
                QStringLiteral("no column %1: the header must name the columns page and body "
                               "(and may name ID, note and roman)")
                    .arg(kNames[size_t(column)]));

    QHash<qint64, int> lineOfId;
    std::vector<int> lines; // beside each record, for the page order below
    // Row 0 is the header, so r starts at 1 and also serves as the ID of the record when the file
    // has no ID column.
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const CsvRecord& row = rows[r];
        // Equal counts are what lets fieldOf index the row with positions taken from the header. A
        // short row would otherwise be read past its end.
        if (row.fields.size() != header.fields.size())
            throw BookFormatError(row.line,
                QStringLiteral("%1 fields where the header has %2")
                    .arg(row.fields.size())
                    .arg(header.fields.size()));
        const auto fieldOf = [&](Column column) -> const CsvField* {
            return at[size_t(column)] < 0 ? nullptr : &row.fields[at[size_t(column)]];
        };
        // Gives no value both for a column the header lacks and for a field that is Null. A quoted
        // empty field is not Null and comes back as an empty text, so the two stay apart in the
        // record.
        const auto text = [&](Column column) -> std::optional<QByteArray> {
            const CsvField* field = fieldOf(column);
            if (!field || field->isNull())
                return std::nullopt;
            return field->text;
        };

        BookRecord record;
        if (const CsvField* id = fieldOf(ID)) {
            const std::optional<int> number = wholeNumber(id->text, MaxId);
            if (!number)
                throw BookFormatError(row.line,
                    QStringLiteral("bad ID %1: a whole number from 1 to %2 is needed")
                        .arg(shown(id->text))
                        .arg(MaxId));
            record.id = *number;
        } else {
            // Without an ID column the row number is the only source of IDs, so the range is
            // tested here: row 32767 is still taken, row 32768 is refused. IDs that are given had
            // their range tested by wholeNumber.
            if (r > MaxId)
                throw BookFormatError(
                    row.line, QStringLiteral("too many sections: a book holds at most %1").arg(MaxId));
            record.id = r;
        }
        // Keeps the line of the first record with each ID, so that the message can name both
        // places. Because duplicates stop here, the sort further down never meets two equal IDs.
        if (const auto earlier = lineOfId.constFind(record.id); earlier != lineOfId.constEnd())
            throw BookFormatError(row.line,
                QStringLiteral("the ID %1 is taken already by the record on line %2")
                    .arg(record.id)
                    .arg(*earlier));
        lineOfId.insert(record.id, row.line);

        // The pointer cannot be null here, since a header without a page column was refused before
        // the first row.
        const CsvField& page = *fieldOf(Page);
        const std::optional<int> pageNumber = wholeNumber(page.text, MaxPage);
        if (!pageNumber)
            throw BookFormatError(row.line,
                QStringLiteral("bad page %1: a whole number from 1 to %2 is needed")
                    .arg(shown(page.text))
                    .arg(MaxPage));
        record.page = *pageNumber;
        record.body = text(Body);
        record.note = text(Note);
        record.roman = text(Roman);
        result.records.push_back(std::move(record));
        lines.push_back(row.line);
    }
    if (result.records.empty())
        throw BookFormatError(0, QStringLiteral("no sections: the book is empty"));

    // The book's reading order is the order of its IDs.
    std::vector<size_t> order(result.records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indexes rather than records, so that lines, which runs beside the unsorted records,
    // can still be looked up. With ID 2 on page 5 in the first row and ID 1 on page 9 in the
    // second, order becomes 1, 0; page 5 then follows page 9 and the error names the line of the
    // first row.
    std::stable_sort(order.begin(), order.end(),
        [&](size_t a, size_t b) { return result.records[a].id < result.records[b].id; });
    std::vector<BookRecord> sorted;
    sorted.reserve(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const BookRecord& record = result.records[order[k]];
        if (!sorted.empty() && record.page < sorted.back().page)
            throw BookFormatError(lines[order[k]],
                QStringLiteral(
                    "page %1 of ID %2 comes after page %3 of ID %4: pages never go back in reading order")
                    .arg(record.page)
                    .arg(record.id)
                    .arg(sorted.back().page)
                    .arg(sorted.back().id));
        sorted.push_back(record);
    }
    result.records = std::move(sorted);
    return result;
}

// Writes the header even when there are no records, with names that read recognises. The numbers
// hold neither comma nor quote and go in bare, while the three texts pass through Csv::field.
QByteArray BookCsv::write(const std::vector<BookRecord>& records)
{
    QByteArray csv = "ID,page,body,note,roman";
    csv += Csv::lineEnd;
    for (const BookRecord& record : records) {
        csv += QByteArray::number(record.id) + ',' + QByteArray::number(record.page) + ','
            + Csv::field(record.body) + ',' + Csv::field(record.note) + ',' + Csv::field(record.roman)
            + Csv::lineEnd;
    }
    return csv;
}
