// SPDX-License-Identifier: GPL-3.0-or-later
#include "TemporaryFile.h"

#include "BookError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kMarker[] = ".tmp-";
constexpr int kSuffixLength = 6; // mkstemp's XXXXXX

// The file of the run in progress, for removeCurrent(), which may run in a
// signal handler and so reads only plain buffers.
char g_temporary[PATH_MAX];
char g_journal[PATH_MAX + 16];
volatile std::sig_atomic_t g_pending = 0;

QByteArray prefixFor(const QFileInfo& target)
{
    return QFile::encodeName(QStringLiteral(".") + target.fileName()) + kMarker;
}

// True when the name is prefix + six mkstemp characters, optionally followed
// by SQLite's "-journal".
bool isTemporaryName(const char* name, const QByteArray& prefix, bool* journal)
{
    const size_t length = std::strlen(name);
    const size_t base = size_t(prefix.size()) + kSuffixLength;
    if (length < base || std::strncmp(name, prefix.constData(), size_t(prefix.size())) != 0)
        return false;
    for (size_t i = size_t(prefix.size()); i < base; ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    *journal = length == base + 8 && std::strcmp(name + base, "-journal") == 0;
    return length == base || *journal;
}

// A file nobody holds the lock of belongs to a run that has ended.
bool isAbandoned(int folder, const char* name)
{
    const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT;
    struct stat status;
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const bool free = regular && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

TemporaryFile::TemporaryFile(const QString& outputPath)
    : m_output(outputPath)
{
    removeStale(outputPath);
    const QFileInfo target(outputPath);
    const QString folder = target.absolutePath();
    const QByteArray pattern
        = QFile::encodeName(folder) + '/' + prefixFor(target) + QByteArray(kSuffixLength, 'X');
    if (pattern.size() >= PATH_MAX)
        throw BookError(QStringLiteral("%1: the path is too long").arg(outputPath));

    // Another run's sweep may remove a file between its creation and its
    // lock; such a file is made afresh.
    for (int attempt = 0; attempt < 10 && m_fd < 0; ++attempt) {
        QByteArray name = pattern;
        const int fd = ::mkstemp(name.data());
        if (fd < 0)
            throw BookError(QStringLiteral("cannot create a file in %1: %2").arg(folder, systemError(errno)));
        struct stat opened;
        struct stat named;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0
            && ::stat(name.constData(), &named) == 0 && opened.st_ino == named.st_ino
            && opened.st_dev == named.st_dev) {
            m_fd = fd;
            m_path = name;
        } else {
            ::close(fd);
        }
    }
    if (m_fd < 0)
        throw BookError(QStringLiteral("cannot create a file in %1").arg(folder));
    ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
    // mkstemp makes the file private; an output gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(m_fd, 0666 & ~mask);

    std::memcpy(g_temporary, m_path.constData(), size_t(m_path.size()) + 1);
    const QByteArray journal = m_path + "-journal";
    std::memcpy(g_journal, journal.constData(), size_t(journal.size()) + 1);
    g_pending = 1;
}

TemporaryFile::~TemporaryFile()
{
    g_pending = 0;
    if (!m_published) {
        ::unlink(m_path.constData());
        ::unlink((m_path + "-journal").constData());
    }
    if (m_fd >= 0)
        ::close(m_fd);
}

void TemporaryFile::setMode(unsigned mode)
{
    ::fchmod(m_fd, mode_t(mode) & 07777);
}

void TemporaryFile::write(QByteArrayView bytes)
{
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw BookError(QStringLiteral("%1: %2").arg(m_output, systemError(errno)));
        }
        data += written;
        left -= written;
    }
}

void TemporaryFile::sync()
{
    if (::fsync(m_fd) != 0)
        throw BookError(QStringLiteral("%1: %2").arg(m_output, systemError(errno)));
}

void TemporaryFile::publish(Existing existing)
{
    const QByteArray target = QFile::encodeName(m_output);
    const char* from = m_path.constData();
    int error = 0;
    // Refusing is decided by the file system in the same step as the move,
    // so an output that appeared meanwhile is not replaced either.
    if (existing == Existing::Replace) {
        if (::rename(from, target.constData()) != 0)
            error = errno;
    } else if (::renameat2(AT_FDCWD, from, AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0) {
        error = errno;
        if (error == EINVAL || error == ENOSYS) {
            // No atomic no-replace rename here: a hard link refuses an existing name too.
            if (::link(from, target.constData()) == 0) {
                ::unlink(from);
                error = 0;
            } else if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) {
                // Nor hard links (FAT and the like): check, then rename.
                struct stat status;
                if (::lstat(target.constData(), &status) == 0)
                    error = EEXIST;
                else
                    error = ::rename(from, target.constData()) == 0 ? 0 : errno;
            } else {
                error = errno;
            }
        }
    }
    if (error == EEXIST)
        throw BookError(QStringLiteral("%1 exists already and is kept").arg(m_output));
    if (error != 0)
        throw BookError(QStringLiteral("cannot create %1: %2").arg(m_output, systemError(error)));

    m_published = true;
    g_pending = 0;
    // Best effort: the output is complete either way; this makes its new
    // name survive a power cut.
    const QByteArray folder = QFile::encodeName(QFileInfo(m_output).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void TemporaryFile::removeCurrent() noexcept
{
    if (g_pending) {
        ::unlink(g_temporary);
        ::unlink(g_journal);
    }
}

int TemporaryFile::removeStale(const QString& outputPath) noexcept
{
    const QFileInfo target(outputPath);
    const QByteArray prefix = prefixFor(target);
    const int folder
        = ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return 0;
    const int listing = ::dup(folder);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        ::close(folder);
        return 0;
    }
    QList<QByteArray> abandoned;
    while (const dirent* entry = ::readdir(dir)) {
        bool journal = false;
        if (!isTemporaryName(entry->d_name, prefix, &journal))
            continue;
        // A journal goes with its book: it is abandoned when the book is.
        const QByteArray owner = journal ? QByteArray(entry->d_name, int(std::strlen(entry->d_name)) - 8)
                                         : QByteArray(entry->d_name);
        if (isAbandoned(folder, owner.constData()))
            abandoned << QByteArray(entry->d_name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const QByteArray& name : abandoned)
        if (::unlinkat(folder, name.constData(), 0) == 0)
            ++removed;
    ::close(folder);
    return removed;
}
