// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookCopy.h"

#include "BookError.h"
#include "BookLocator.h"
#include "BookTable.h"
#include "Database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtEndian>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Puts the finished file in its place unless something is there already:
// a hard link fails on an existing name, and so does a rename told not to
// replace (for file systems without links).
int placeWithoutReplacing(const QString& temporary, const QString& target)
{
    const QByteArray from = QFile::encodeName(temporary);
    const QByteArray to = QFile::encodeName(target);
    if (::link(from.constData(), to.constData()) == 0)
        return 0;
    if (errno == EEXIST)
        return EEXIST;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    return errno;
}

void copyInto(
    const QString& from, const QString& temporary, const std::vector<std::pair<int, QString>>& notes)
{
    Database source(from, Database::Mode::ReadOnly);
    Database copy(temporary, Database::Mode::ReadWrite);
    // The copy's own statements only touch the note column: nothing stored in
    // the book runs with them.
    sqlite3_db_config(copy.handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(copy.handle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(copy.handle(), "main", source.handle(), "main");
    if (!backup)
        throw BookError(copy.lastError());
    const int stepped = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE)
        throw BookError(QString::fromUtf8(sqlite3_errstr(stepped)));
    copy.exec("PRAGMA journal_mode = DELETE");
    copy.exec("PRAGMA synchronous = FULL");
    if (notes.empty())
        return;
    copy.exec("BEGIN IMMEDIATE");
    Statement write = copy.prepare("UPDATE tblMain SET note = ?1 WHERE ID = ?2");
    for (const auto& [id, text] : notes) {
        write.reset();
        write.bind(1, text);
        write.bind(2, qint64(id));
        while (write.step()) { }
    }
    copy.exec("COMMIT");
}
}

QString copyBook(const QString& from, const QString& to, const std::vector<std::pair<int, QString>>& notes)
{
    const QString shownTo = QDir::toNativeSeparators(to);
    const QString folder = QFileInfo(to).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("The folder %1 could not be made.").arg(QDir::toNativeSeparators(folder));
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return QStringLiteral("A file %1 is there already.").arg(shownTo);

    QTemporaryFile temporary(folder + QStringLiteral("/.vorlend.mdb-copy-XXXXXX"));
    if (!temporary.open())
        return QStringLiteral("A file could not be made in %1: %2")
            .arg(QDir::toNativeSeparators(folder), temporary.errorString());
    temporary.close();
    // A book file as any other the reader makes, not the temporary file's owner-only mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(temporary.fileName()).constData(), 0666 & ~mask);
    try {
        copyInto(from, temporary.fileName(), notes);
    } catch (const BookError& error) {
        return QStringLiteral("The book could not be copied to %1: %2").arg(shownTo, error.message());
    }
    // Only a copy that is on the disk takes the name.
    if (!syncPath(temporary.fileName(), O_RDONLY))
        return QStringLiteral("The copy could not be written to %1: %2").arg(shownTo, systemError(errno));
    const int placed = placeWithoutReplacing(temporary.fileName(), to);
    if (placed == EEXIST)
        return QStringLiteral("A file %1 is there already.").arg(shownTo);
    if (placed != 0)
        return QStringLiteral("The copy could not be put at %1: %2").arg(shownTo, systemError(placed));
    syncPath(folder, O_RDONLY | O_DIRECTORY);
    return QString(); // the temporary name goes with `temporary`; the link stays
}

QString bookContentKey(const BookTable& table)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const int rows = table.rowCount();
    for (int row = 0; row < rows; ++row) {
        const QByteArray body = table.body(row).toUtf8();
        // Each part with its length, so no two books run together the same.
        const qint64 head[2]
            = { qToLittleEndian(qint64(table.id(row))), qToLittleEndian(qint64(body.size())) };
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(head), sizeof head));
        hash.addData(body);
    }
    return QStringLiteral("sha256:") + QString::fromLatin1(hash.result().toHex());
}
