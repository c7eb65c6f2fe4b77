// SPDX-License-Identifier: GPL-3.0-or-later
#include "JetDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A path as a shell reads it: quoted when it holds anything but plain characters.
QString shellWord(const QString& path)
{
    // An empty path fails the "+" and comes out as '', still one word to the shell.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+:,@%=-]+$"));
    if (plain.match(path).hasMatch())
        return path;
    QString quoted = path;
    // Nothing can be escaped inside single quotes, so each quote ends the string, adds an escaped
    // one and reopens it: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

}

bool isJetHeader(QByteArrayView header)
{
    static constexpr char magic[] = { 0x00, 0x01, 0x00, 0x00 };
    // Tested before first() and sliced(), which need their bytes to be there.
    if (header.size() < 20 || header.first(4) != QByteArrayView(magic, 4))
        return false;
    const QByteArrayView name = header.sliced(4, 16);
    // The length of 16 takes in the NUL after the 15 characters.
    return name == QByteArrayView("Standard Jet DB\0", 16) || name == QByteArrayView("Standard ACE DB\0", 16);
}

bool isJetDatabase(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A shorter file yields fewer bytes, which the size test refuses.
    return isJetHeader(file.read(20));
}

QString jetConvertCommand(const QString& path)
{
    const QFileInfo file(path);
    const QString folder = path.left(path.size() - file.fileName().size()); // "" or ending in "/"
    // Only the last suffix goes: "/b/my.book.mdb" gives "/b/my.book-converted.mdb".
    const QString converted = folder + file.completeBaseName() + QStringLiteral("-converted.mdb");
    // Both words go in at once, so a "%2" within a path stays as it is.
    return QStringLiteral("corvessa-book import %1 %2").arg(shellWord(file.filePath()), shellWord(converted));
}

QString jetBookMessage(const QString& path)
{
    // Made absolute so that the command shown works from any folder.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return QStringLiteral("The file %1 is an Access (Jet) database, the older desktop-database format of the "
                          "book. Corvessa reads books stored as SQLite.\n\n"
                          "To convert it, notes included, run:\n%2\n\n"
                          "then put the converted file in the old one's place.")
        .arg(absolute, jetConvertCommand(absolute));
}
