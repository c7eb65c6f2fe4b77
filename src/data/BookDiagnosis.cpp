// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookDiagnosis.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// Finds the reason in two stages. The file itself is examined first, from cheap checks on its kind
// and size to the fields of its SQLite header, and the first fault found ends the search. Only
// when that yields an empty string is the engine's message translated. The path and the reason are
// then joined into one message.
constexpr char kSqliteMagic[] = "SQLite format 3"; // and a NUL: the first 16 bytes

// Reads a number stored most significant byte first, as SQLite's header does: bytes 0x10 0x00 give
// 4096. The quint8 cast keeps bytes above 0x7F from being sign-extended. The caller must make sure
// that at + width lies within bytes.
quint32 bigEndian(const QByteArray& bytes, int at, int width)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// Matches on SQLite's English wording; a message that fits no case is passed on unchanged.
QString fromEngine(const QString& message)
{
    static const QRegularExpression column(QStringLiteral("no such column: (\\S+)"));
    // Views are never run, so a tblMain that is one cannot be read at all.
    if (message.contains(QLatin1String("access to view")))
        return QStringLiteral("It is not a Corvessa book: its tblMain is a view, not a table of sections.");
    if (message.contains(QLatin1String("no such table")))
        return QStringLiteral("It is not a Corvessa book: it holds no table tblMain.");
    if (const QRegularExpressionMatch match = column.match(message); match.hasMatch())
        return QStringLiteral("It is not a Corvessa book: its table tblMain has no column %1.")
            .arg(match.captured(1));
    if (message.contains(QLatin1String("malformed")) || message.contains(QLatin1String("corrupt")))
        return QStringLiteral("The file is damaged (%1). A copy from a backup may be whole.").arg(message);
    if (message.contains(QLatin1String("not a database")))
        return QStringLiteral("It is not a Corvessa book: the file is not an SQLite database.");
    if (message.contains(QLatin1String("locked")) || message.contains(QLatin1String("busy")))
        return QStringLiteral("Another program holds the book locked (%1). Try again once it has finished.")
            .arg(message);
    return message;
}

QString fromFile(const QFileInfo& info)
{
    if (info.isDir())
        return QStringLiteral("It is a folder, not a book file.");
    if (!info.exists())
        return QStringLiteral("There is no such file.");
    if (info.size() == 0)
        return QStringLiteral("The file is empty: it holds no book.");
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("It cannot be read: %1.").arg(file.errorString());
    const QByteArray header = file.read(100);
    if (!header.startsWith(QByteArray(kSqliteMagic, sizeof kSqliteMagic)))
        return QStringLiteral("It is not a Corvessa book: the file is not an SQLite database.");
    // Tested after the magic, so a short text file is called no database rather than a cut one.
    // Past this point the header offsets below lie within the array.
    if (header.size() < 100)
        return QStringLiteral("The file is cut short: it ends inside its own header.");
    quint32 pageSize = bigEndian(header, 16, 2);
    // Two bytes cannot hold 65536, so the format stores 1 for it.
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pages = bigEndian(header, 28, 4);
    // Widened before multiplying, since 65536 * 65536 would wrap to 0 in 32 bits.
    const qint64 promised = qint64(pageSize) * pages;
    // A page count of 0 tells nothing and is passed over. With 10 pages of 4096 bytes, a file
    // under 40960 is cut short; a longer one passes.
    if (pages > 0 && info.size() < promised)
        return QStringLiteral("The file is cut short: it holds %1 of the %2 bytes its header promises.")
            .arg(info.size())
            .arg(promised);
    return {};
}
}

QString bookOpenFailure(const QString& path, const QString& engineMessage)
{
    const QFileInfo info(path);
    QString reason = fromFile(info);
    if (reason.isEmpty())
        reason = fromEngine(engineMessage);
    return QStringLiteral("The file %1 could not be opened as a book.\r\n\r\n%2")
        .arg(QDir::toNativeSeparators(info.absoluteFilePath()), reason);
}
