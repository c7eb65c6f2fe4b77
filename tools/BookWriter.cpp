#include "BookWriter.h"

#include "BookError.h"
#include "BookParser.h"
#include "Database.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary file of the build in progress, for removeTemporaryFile(),
// which may run in a signal handler and so can only read plain buffers.
char g_temporary[PATH_MAX];
char g_journal[PATH_MAX + 16];
volatile std::sig_atomic_t g_pending = 0;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString existsMessage(const QString& outputPath)
{
    return QStringLiteral("%1 exists already and is kept").arg(outputPath);
}

// A hidden file beside the target (the same folder, so the final rename stays
// on one file system), removed again unless it becomes the book.
class TemporaryBook {
public:
    explicit TemporaryBook(const QString& outputPath)
    {
        const QFileInfo target(outputPath);
        const QString folder = target.absolutePath();
        QByteArray pattern = QFile::encodeName(folder + QStringLiteral("/.") + target.fileName());
        pattern += ".tmp-XXXXXX";
        if (pattern.size() >= PATH_MAX)
            throw BookError(QStringLiteral("%1: the path is too long").arg(outputPath));
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            throw BookError(QStringLiteral("cannot create a file in %1: %2").arg(folder, systemError(errno)));
        // mkstemp makes the file private; a book gets the usual permissions.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        ::close(fd);

        m_path = pattern;
        std::memcpy(g_temporary, pattern.constData(), size_t(pattern.size()) + 1);
        const QByteArray journal = pattern + "-journal";
        std::memcpy(g_journal, journal.constData(), size_t(journal.size()) + 1);
        g_pending = 1;
    }

    TemporaryBook(const TemporaryBook&) = delete;
    TemporaryBook& operator=(const TemporaryBook&) = delete;

    ~TemporaryBook()
    {
        g_pending = 0;
        if (!m_published) {
            ::unlink(m_path.constData());
            ::unlink((m_path + "-journal").constData());
        }
    }

    QString path() const { return QFile::decodeName(m_path); }

    // SQLite syncs at commit; this covers the close as well.
    void sync(const QString& outputPath) const
    {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) {
            const int error = errno;
            if (fd >= 0)
                ::close(fd);
            throw BookError(QStringLiteral("%1: %2").arg(outputPath, systemError(error)));
        }
        ::close(fd);
    }

    void publish(const QString& outputPath, BookWriter::Existing existing)
    {
        const QByteArray target = QFile::encodeName(outputPath);
        const int error = moveInto(target, existing);
        if (error == 0) {
            m_published = true;
            syncFolder(QFileInfo(outputPath).absolutePath());
            return;
        }
        if (error == EEXIST)
            throw BookError(existsMessage(outputPath));
        throw BookError(QStringLiteral("cannot create %1: %2").arg(outputPath, systemError(error)));
    }

private:
    // 0 on success, else the errno; EEXIST when Refuse meets an existing file.
    // Refusing is decided by the file system in the same step as the move, so
    // a book that appeared meanwhile is not replaced either.
    int moveInto(const QByteArray& target, BookWriter::Existing existing) const
    {
        const char* from = m_path.constData();
        if (existing == BookWriter::Existing::Replace)
            return ::rename(from, target.constData()) == 0 ? 0 : errno;
        if (::renameat2(AT_FDCWD, from, AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        // No atomic no-replace rename here: a hard link refuses an existing name too.
        if (::link(from, target.constData()) == 0) {
            ::unlink(from);
            return 0;
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
            return errno;
        // Nor hard links (FAT and the like): check, then rename.
        struct stat status;
        if (::lstat(target.constData(), &status) == 0)
            return EEXIST;
        return ::rename(from, target.constData()) == 0 ? 0 : errno;
    }

    static void syncFolder(const QString& folder)
    {
        // Best effort: the book is complete either way; this makes its new
        // name survive a power cut.
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }

    QByteArray m_path;
    bool m_published = false;
};

}

BookWriter::Summary BookWriter::write(QByteArrayView text, const QString& outputPath, Existing existing)
{
    if (outputPath.isEmpty())
        throw BookError(QStringLiteral("no output file named"));
    struct stat status;
    if (existing == Existing::Refuse && ::lstat(QFile::encodeName(outputPath).constData(), &status) == 0)
        throw BookError(existsMessage(outputPath));

    TemporaryBook temporary(outputPath);
    Summary summary;
    try {
        Database db(temporary.path(), Database::Mode::Create);
        // The journal never touches the disk: a failed build is thrown away whole.
        db.exec("PRAGMA journal_mode=MEMORY");
        db.exec(schema);
        db.exec("BEGIN");
        Statement insert
            = db.prepare("INSERT INTO tblMain (ID, page, body, note, roman) VALUES (?1, ?2, ?3, NULL, ?4)");
        summary.sections = BookParser::parse(text, [&](const BookSection& section) {
            insert.bind(1, qint64(section.id));
            insert.bind(2, qint64(section.page));
            insert.bind(3, section.body);
            if (section.label)
                insert.bind(4, *section.label);
            else
                insert.bindNull(4);
            insert.step();
            insert.reset();
            if (section.id == 1)
                summary.firstPage = section.page;
            summary.lastPage = section.page;
        });
        db.exec("COMMIT");
    } catch (const BookError& error) {
        throw BookError(QStringLiteral("%1: %2").arg(outputPath, error.message()));
    }
    temporary.sync(outputPath);
    temporary.publish(outputPath, existing);
    return summary;
}

void BookWriter::removeTemporaryFile() noexcept
{
    if (g_pending) {
        ::unlink(g_temporary);
        ::unlink(g_journal);
    }
}
