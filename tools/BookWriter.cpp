// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookWriter.h"

#include "BookError.h"
#include "BookParser.h"
#include "Database.h"

#include <QFile>
#include <functional>
#include <sys/stat.h>

namespace {

using Fill = std::function<void(Statement& insert, BookWriter::Summary& summary)>;

// Runs the prepared INSERT once. All five parameters are bound anew on each call, so nothing of
// the previous record carries over.
void insertRecord(Statement& insert, qint64 id, qint64 page, const std::optional<QByteArrayView>& body,
    const std::optional<QByteArrayView>& note, const std::optional<QByteArrayView>& roman)
{
    insert.bind(1, id);
    insert.bind(2, page);
    int index = 3;
    // The order of this list has to match the placeholders ?3 to ?5. A missing text is bound as
    // NULL, while an empty one stays an empty text.
    for (const auto& text : { body, note, roman }) {
        if (text)
            insert.bind(index, *text);
        else
            insert.bindNull(index);
        ++index;
    }
    insert.step();
    insert.reset();
}

// Shared frame of both write functions: it makes the file and the table, lets fill insert the rows
// and set the summary, then publishes. An exception anywhere before publish leaves the target
// untouched.
BookWriter::Summary build(const QString& outputPath, Existing existing, const Fill& fill)
{
    if (outputPath.isEmpty())
        throw BookError(QStringLiteral("no output file named"));
    struct stat status;
    // Uses lstat so that a link pointing nowhere counts as existing too. This only spares the work
    // of a build bound to be refused; publish is given the same choice again at the end.
    if (existing == Existing::Refuse && ::lstat(QFile::encodeName(outputPath).constData(), &status) == 0)
        throw BookError(QStringLiteral("%1 exists already and is kept").arg(outputPath));

    TemporaryFile temporary(outputPath);
    BookWriter::Summary summary;
    // The scope closes the statement and the database before the file is synced and renamed. Only
    // BookError gets the output's name put in front; a BookFormatError passes through as it is,
    // because it concerns the input.
    try {
        Database db(temporary.path(), Database::Mode::Create);
        // The journal never touches the disk: a failed build is thrown away whole.
        db.exec("PRAGMA journal_mode=MEMORY");
        db.exec(BookWriter::schema);
        // One transaction holds all the inserts, so SQLite does not commit each row on its own.
        db.exec("BEGIN");
        Statement insert
            = db.prepare("INSERT INTO tblMain (ID, page, body, note, roman) VALUES (?1, ?2, ?3, ?4, ?5)");
        fill(insert, summary);
        db.exec("COMMIT");
    } catch (const BookError& error) {
        throw BookError(QStringLiteral("%1: %2").arg(outputPath, error.message()));
    }
    // The contents go to disk before the file gets its final name; the other way round, a crash
    // could leave that name on an incomplete book.
    temporary.sync();
    temporary.publish(existing);
    return summary;
}

}

BookWriter::Summary BookWriter::write(QByteArrayView text, const QString& outputPath, Existing existing)
{
    return build(outputPath, existing, [&](Statement& insert, Summary& summary) {
        summary.sections = BookParser::parse(text, [&](const BookSection& section) {
            std::optional<QByteArrayView> label;
            if (section.label)
                label = *section.label;
            insertRecord(insert, section.id, section.page, section.body, std::nullopt, label);
            // The parser counts IDs from 1, so ID 1 marks the first section. The last page is
            // simply overwritten by each section in turn.
            if (section.id == 1)
                summary.firstPage = section.page;
            summary.lastPage = section.page;
        });
    });
}

BookWriter::Summary BookWriter::write(
    const std::vector<BookRecord>& records, const QString& outputPath, Existing existing)
{
    return build(outputPath, existing, [&](Statement& insert, Summary& summary) {
        // Turns an owned text into a view without copying. The view points into the record, which
        // outlives the insert.
        const auto view = [](const std::optional<QByteArray>& text) {
            return text ? std::optional<QByteArrayView>(*text) : std::nullopt;
        };
        for (const BookRecord& record : records) {
            insertRecord(
                insert, record.id, record.page, view(record.body), view(record.note), view(record.roman));
            // Has to run before the count goes up, since a count of 0 is what marks the first
            // record. With no records the summary keeps its zeros.
            if (summary.sections == 0)
                summary.firstPage = int(record.page);
            summary.lastPage = int(record.page);
            ++summary.sections;
            if (carriesNote(record))
                ++summary.notes;
        }
    });
}

void BookWriter::removeTemporaryFile() noexcept
{
    TemporaryFile::removeCurrent();
}
