#include "NoteRecovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace {
// A recovery file is a handful of notes; anything far larger is not one.
constexpr qint64 kLargestFile = 64 * 1024 * 1024;

QString bookKey(const QString& bookPath)
{
    const QFileInfo info(bookPath);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

constexpr QLatin1String kNotes("notes");
constexpr QLatin1String kPath("path");

QJsonObject readBooks(const QString& path)
{
    QFile file(path);
    if (file.size() > kLargestFile || !file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("books")).toObject();
}

// An entry as kept now, {"path": …, "notes": […]} under the content key, or
// as kept before, the list alone under the book's path.
QJsonArray notesOf(const QJsonValue& entry)
{
    return entry.isArray() ? entry.toArray() : entry.toObject().value(kNotes).toArray();
}

QList<RecoveredNote> fromJson(const QJsonArray& list)
{
    QList<RecoveredNote> notes;
    for (const QJsonValue& value : list) {
        const QJsonObject note = value.toObject();
        if (!note.value(QLatin1String("id")).isDouble() || !note.value(QLatin1String("text")).isString())
            continue;
        notes.append(RecoveredNote { note.value(QLatin1String("id")).toInt(),
            note.value(QLatin1String("section")).toString(), note.value(QLatin1String("page")).toInt(),
            note.value(QLatin1String("text")).toString() });
    }
    return notes;
}

// The rename that QSaveFile ends with is durable only once the folder is synced.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
}

NoteRecovery::NoteRecovery(QString path)
    : m_path(std::move(path))
{
}

QString NoteRecovery::besideSettings(const QString& settingsPath)
{
    return QFileInfo(settingsPath).absolutePath() + QStringLiteral("/vorlend-unsaved-notes.json");
}

bool NoteRecovery::keep(const RecoveryBook& book, const QList<RecoveredNote>& notes)
{
    m_error.clear();
    QJsonObject books = readBooks(m_path);
    const QString path = bookKey(book.path);
    const QString key = book.content.isEmpty() ? path : book.content;
    // What an older file kept for this path is now kept with the book's content.
    const bool hadOld = key != path && books.value(path).isArray();
    if (hadOld)
        books.remove(path);
    if (notes.isEmpty()) {
        if (!books.contains(key) && !hadOld)
            return true;
        books.remove(key);
    } else {
        QJsonArray list;
        for (const RecoveredNote& note : notes)
            list.append(
                QJsonObject { { QStringLiteral("id"), note.id }, { QStringLiteral("section"), note.section },
                    { QStringLiteral("page"), note.page }, { QStringLiteral("text"), note.text } });
        books.insert(key, QJsonObject { { kPath, path }, { kNotes, list } });
    }

    if (books.isEmpty()) {
        if (QFile::exists(m_path) && !QFile::remove(m_path)) {
            m_error
                = QStringLiteral("The file %1 could not be removed.").arg(QDir::toNativeSeparators(m_path));
            return false;
        }
        return true;
    }

    const QString folder = QFileInfo(m_path).absolutePath();
    QDir().mkpath(folder);
    QSaveFile file(m_path);
    const QByteArray bytes = QJsonDocument(QJsonObject { { QStringLiteral("books"), books } }).toJson();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()
        || ::fsync(file.handle()) != 0 || !file.commit()) {
        m_error = QStringLiteral("The unsaved note could not be kept in %1: %2")
                      .arg(QDir::toNativeSeparators(m_path), file.errorString());
        return false;
    }
    syncFolder(folder);
    return true;
}

QList<RecoveredNote> NoteRecovery::notesFor(const RecoveryBook& book) const
{
    const QJsonObject books = readBooks(m_path);
    QList<RecoveredNote> notes;
    if (!book.content.isEmpty())
        notes = fromJson(notesOf(books.value(book.content)));
    const QJsonValue old = books.value(bookKey(book.path));
    if (old.isArray())
        notes += fromJson(old.toArray());
    return notes;
}

QList<RecoveredNote> NoteRecovery::notesFor(const QString& bookPath) const
{
    const QString path = bookKey(bookPath);
    const QJsonObject books = readBooks(m_path);
    for (auto entry = books.begin(); entry != books.end(); ++entry) {
        if (entry.value().isArray() ? entry.key() == path
                                    : entry.value().toObject().value(kPath).toString() == path)
            return fromJson(notesOf(entry.value()));
    }
    return {};
}

bool NoteRecovery::holdsNotes() const
{
    const QJsonObject books = readBooks(m_path);
    for (auto entry = books.begin(); entry != books.end(); ++entry)
        if (!notesOf(entry.value()).isEmpty())
            return true;
    return false;
}
