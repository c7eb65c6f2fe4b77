// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

BookLocations BookLocations::standard()
{
    // "d:\" is the data folder of the installation, "share" beside the
    // program's "bin": /usr/share for a program in /usr/bin, and the right
    // folder for one installed under any other prefix too.
    const QString programFolder
        = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return BookLocations {
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
        programFolder.isEmpty() ? QStringLiteral("/usr/share")
                                : QDir::cleanPath(programFolder + QStringLiteral("/../share")),
    };
}

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A file that exists but may not be read (held by another program)
        // still counts as there.
        if (errno != EACCES)
            return false;
        struct stat info;
        return ::stat(name.constData(), &info) == 0 && S_ISREG(info.st_mode);
    }
    struct stat info;
    const bool isFile = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return isFile;
}

QStringList bookCandidates(const BookLocations& where)
{
    const auto under = [](const QString& root, const QString& folders) {
        return QDir::cleanPath(
            root + QLatin1Char('/') + folders + QStringLiteral("vorlend/") + kBookFileName);
    };
    return {
        under(where.userRoot, QString()),
        under(where.systemRoot, QString()),
        kBookFileName,
        QDir::currentPath().trimmed() + QLatin1Char('/') + kBookFileName,
        under(where.userRoot, QStringLiteral("mirvane/")),
        under(where.systemRoot, QStringLiteral("mirvane/")),
        under(where.userRoot, QStringLiteral("dolvith/")),
        under(where.systemRoot, QStringLiteral("dolvith/")),
        under(where.userRoot, QStringLiteral("pevrask/")),
        under(where.systemRoot, QStringLiteral("pevrask/")),
    };
}

QString findBook(const BookLocations& where)
{
    for (const QString& candidate : bookCandidates(where))
        if (FileExists(candidate))
            return candidate;
    return QString();
}

QString bookNotFoundMessage(const BookLocations& where)
{
    // Tries 3 and 4 name the same file, and a place is listed once.
    QStringList places;
    for (const QString& candidate : bookCandidates(where)) {
        const QString place = QFileInfo(candidate).absoluteFilePath();
        if (!places.contains(place))
            places << place;
    }
    return QStringLiteral("Unable to find: ") + kBookFileName + QStringLiteral("\r\n\r\n")
        + QStringLiteral("Please make sure it is in the same directory as this program.")
        + QStringLiteral("\r\n\r\nPlaces searched:\r\n") + places.join(QStringLiteral("\r\n"));
}
