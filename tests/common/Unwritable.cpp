// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unwritable.h"

#include <QFile>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
bool setImmutable(const QString& path, bool on)
{
    // Read access is enough for the flag calls, and it lets a folder be opened too.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Starts from the flags just read, so the file's other attributes survive the change.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}
}

bool setUnwritable(const QString& path, bool unwritable)
{
    if (::geteuid() == 0)
        return setImmutable(path, unwritable);
    const auto writable = QFile::WriteOwner | QFile::WriteUser;
    const auto permissions = QFile::permissions(path);
    // Only the owner's write bit changes: 0664 becomes 0464, and turning it back gives 0664 again.
    return QFile::setPermissions(path, unwritable ? permissions & ~writable : permissions | writable);
}
