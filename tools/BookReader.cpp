// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookReader.h"

#include "BookError.h"
#include "BookLocator.h"
#include "Database.h"
#include "JetDatabase.h"

#include <QFile>
#include <QFileInfo>

namespace {
std::optional<QByteArray> textOf(const Statement& select, int column)
{
    if (select.columnIsNull(column))
        return std::nullopt;
    return select.columnText(column).toByteArray();
}
}

bool BookReader::isWalMode(const QString& path)
{
    // The header's write and read versions: 1 for a rollback journal, 2 for WAL.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.startsWith("SQLite format 3")
        && (header[18] == 2 || header[19] == 2);
}

Database BookReader::open(const QString& path)
{
    if (!FileExists(path))
        throw BookError(QFileInfo(path).isDir() ? QStringLiteral("%1: is a folder, not a book").arg(path)
                                                : QStringLiteral("%1: no such file").arg(path));
    if (isJetDatabase(path))
        throw BookError(
            QStringLiteral("%1: is an Access (Jet) database, not a Corvessa book; convert it with: %2")
                .arg(path, jetConvertCommand(path)));
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && !file.read(16).startsWith("SQLite format 3"))
        throw BookError(QStringLiteral("%1: is not a book (not an SQLite database)").arg(path));
    // A book in WAL mode without its -wal file holds everything in the file
    // itself. Read so, for a read-only connection would make -wal and -shm
    // files beside it that it cannot remove again. (A WAL file that is
    // there may hold notes not yet in the book, and must be read with it.)
    const bool alone = isWalMode(path) && !QFileInfo::exists(path + QStringLiteral("-wal"));
    try {
        return Database(path, alone ? Database::Mode::Immutable : Database::Mode::ReadOnly);
    } catch (const BookError& error) {
        throw BookError(QStringLiteral("%1: %2").arg(path, error.message()));
    }
}

std::vector<BookRecord> BookReader::read(const QString& path)
{
    Database db = open(path);
    std::vector<BookRecord> records;
    try {
        Statement kind = db.prepare("SELECT type FROM sqlite_master WHERE name = 'tblMain' COLLATE NOCASE");
        if (kind.step() && kind.columnText(0) == "view")
            throw BookError(QStringLiteral("tblMain is a view, not a table of sections"));
        Statement select = db.prepare("SELECT ID, page, body, note, roman, typeof(ID) = 'integer', "
                                      "typeof(page) = 'integer' FROM tblMain ORDER BY ID");
        while (select.step()) {
            if (!select.columnInt(5) || !select.columnInt(6))
                throw BookError(QStringLiteral("a record's ID or page is not a whole number "
                                               "(corvessa-book check %1 lists every problem)")
                                    .arg(path));
            BookRecord record;
            record.id = select.columnInt64(0);
            record.page = select.columnInt64(1);
            record.body = textOf(select, 2);
            record.note = textOf(select, 3);
            record.roman = textOf(select, 4);
            records.push_back(std::move(record));
        }
    } catch (const BookError& error) {
        throw BookError(QStringLiteral("%1: is not a sound book: %2").arg(path, error.message()));
    }
    return records;
}
