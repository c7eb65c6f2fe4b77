#pragma once
// A folder in which no file can be made or replaced, even by root (who
// ignores permission bits, so the immutable attribute is used there).

#include <QFile>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// False when this file system cannot do it.
inline bool setFolderLocked(const QString& path, bool on)
{
    if (::geteuid() != 0)
        return QFile::setPermissions(path,
            on ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// Locked while it lives, so a failing test leaves no folder it cannot remove.
class FolderLock {
public:
    explicit FolderLock(QString path)
        : m_path(std::move(path))
        , m_locked(setFolderLocked(m_path, true))
    {
    }
    ~FolderLock()
    {
        if (m_locked)
            setFolderLocked(m_path, false);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool locked() const { return m_locked; }

private:
    QString m_path;
    bool m_locked;
};
