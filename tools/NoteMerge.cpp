// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoteMerge.h"

#include "BookError.h"
#include "BookReader.h"
#include "Database.h"
#include "TemporaryFile.h"

#include <QFile>
#include <QFileInfo>
#include <map>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// Carries notes from one book into another by record ID. merge reads both books whole, decides for
// each source note whether it is taken, already there, in conflict or without a section, and
// gathers the notes to write in a map. Only then does it copy the target to a temporary file,
// update the copy in one transaction and put it in the book's place. Until that last step the book
// itself is only read, so a failure leaves it as it was.
QString excerpt(const QByteArray& note)
{
    constexpr qsizetype most = 30;
    QString text = QString::fromUtf8(note).simplified();
    if (text.size() > most)
        text = text.left(most) + QStringLiteral("…");
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Notes that differ only in their line ends (the program writes CR LF,
// older copies and other tools LF) are the same note.
bool sameLines(const QByteArray& a, const QByteArray& b)
{
    return a == b || withLfLines(a) == withLfLines(b);
}

// A consistent copy of the book in the temporary file, through SQLite's own
// backup, so a copy taken while the program writes a note is still whole.
void copyBook(const QString& from, const QString& to)
{
    Database source = BookReader::open(from);
    Database target(to, Database::Mode::Create);
    sqlite3_backup* backup = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
    if (!backup)
        throw BookError(target.lastError());
    // The step with -1 copies all pages at once. Its result is kept and the backup finished before
    // anything is thrown, because an unfinished backup would hold on to both connections.
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw BookError(QString::fromUtf8(sqlite3_errstr(rc)));
}

}

NoteMerge::Result NoteMerge::merge(const QString& fromPath, const QString& intoPath, const Options& options)
{
    const QFileInfo from(fromPath);
    const QFileInfo into(intoPath);
    // Canonical paths see through links and "..". Both files must exist for the test, since a
    // missing file has an empty canonical path and two missing ones would seem equal.
    if (from.exists() && into.exists() && from.canonicalFilePath() == into.canonicalFilePath())
        throw BookError(QStringLiteral("%1 and %2 are the same book").arg(fromPath, intoPath));

    // Written through a link into the book it names, so the link stays a
    // link and the book itself takes the notes.
    const QString book = into.exists() ? into.canonicalFilePath() : intoPath;

    const std::vector<BookRecord> source = BookReader::read(fromPath);
    const std::vector<BookRecord> target = BookReader::read(book);
    // Points into target, which must not change while this map is in use.
    std::map<qint64, const BookRecord*> byId;
    std::map<qint64, int> sourceUses;
    std::map<qint64, int> targetUses;
    for (const BookRecord& record : target) {
        // emplace keeps the first record of an ID; the counts beside it turn repeated IDs away
        // before byId is asked.
        byId.emplace(record.id, &record);
        ++targetUses[record.id];
    }
    for (const BookRecord& record : source)
        ++sourceUses[record.id];

    Result result;
    // Holds an ID once at most, as IDs repeated in the source are skipped below. Gathering first
    // lets a dry run count and report exactly what a real run would.
    std::map<qint64, QByteArray> writes;
    for (const BookRecord& record : source) {
        if (!carriesNote(record))
            continue;
        // Which of two sections with one ID a note belongs to cannot be told,
        // so neither is written; the reader sees each such note listed.
        const int inSource = sourceUses[record.id];
        const int inTarget = targetUses.count(record.id) ? targetUses[record.id] : 0;
        if (inSource > 1 || inTarget > 1) {
            ++result.conflicts;
            result.report << QStringLiteral("ID %1: conflict: %2 holds %3 sections with this ID; the note %4 "
                                            "is not taken")
                                 .arg(record.id)
                                 .arg(inSource > 1 ? fromPath : intoPath)
                                 .arg(inSource > 1 ? inSource : inTarget)
                                 .arg(excerpt(*record.note));
            continue;
        }
        const auto found = byId.find(record.id);
        if (found == byId.end()) {
            ++result.missing;
            result.report << QStringLiteral("ID %1: not in %2; its note %3 is not taken")
                                 .arg(record.id)
                                 .arg(intoPath, excerpt(*record.note));
            continue;
        }
        const BookRecord& existing = *found->second;
        if (!carriesNote(existing)) {
            ++result.taken;
            writes[record.id] = *record.note;
        } else if (sameLines(*existing.note, *record.note)) {
            ++result.same;
        } else if (options.overwrite) {
            ++result.replaced;
            writes[record.id] = *record.note;
            result.report << QStringLiteral("ID %1: replaced the note %2 with %3")
                                 .arg(record.id)
                                 .arg(excerpt(*existing.note), excerpt(*record.note));
        } else {
            ++result.conflicts;
            result.report << QStringLiteral(
                "ID %1: conflict: kept the note %2, not %3 (--overwrite takes it)")
                                 .arg(record.id)
                                 .arg(excerpt(*existing.note), excerpt(*record.note));
        }
    }
    if (writes.empty() || options.dryRun)
        return result;

    // The temporary file takes the book's place, so it must take over the book's permissions too.
    struct stat status;
    const bool haveMode = ::stat(QFile::encodeName(book).constData(), &status) == 0;
    TemporaryFile temporary(book);
    if (haveMode)
        temporary.setMode(status.st_mode);
    try {
        copyBook(book, temporary.path());
        Database db(temporary.path(), Database::Mode::ReadWrite);
        // The journal mode cannot change inside a transaction, so this stands before BEGIN. A
        // failed copy is given up whole and needs no journal on disk.
        db.exec("PRAGMA journal_mode=MEMORY");
        db.exec("BEGIN");
        Statement update = db.prepare("UPDATE tblMain SET note = ?1 WHERE ID = ?2");
        for (const auto& [id, note] : writes) {
            update.bind(1, QByteArrayView(note));
            update.bind(2, id);
            update.step();
            // The copy is made after the book was read; if the record has gone or become double
            // since, the whole merge fails rather than losing a note silently.
            if (sqlite3_changes(db.handle()) != 1)
                throw BookError(QStringLiteral("the record with the ID %1 could not take its note").arg(id));
            // SQLite refuses new values for a statement that has been stepped and not reset.
            update.reset();
        }
        db.exec("COMMIT");
    } catch (const BookError& error) {
        throw BookError(QStringLiteral("%1: %2").arg(intoPath, error.message()));
    }
    // The statement and the database went out of scope with the try block, so the file is complete
    // here; it is synced before it replaces the book.
    temporary.sync();
    temporary.publish(Existing::Replace);
    return result;
}
