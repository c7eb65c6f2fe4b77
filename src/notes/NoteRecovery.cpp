// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoteRecovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

namespace {
// A recovery file is a handful of notes; anything far larger is not one.
constexpr qint64 kLargestFile = 64 * 1024 * 1024;

// Symbolic links are resolved, so one book reached by two paths gets one key. canonicalFilePath()
// is empty for a file that does not exist, and the plain absolute path then serves as the key.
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
    // A missing, oversized or malformed file reads as no books at all: size() is 0 for a missing
    // file and the open then fails, while broken JSON gives a null document whose lookups all end
    // in an empty object.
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
        // Only a numeric id and a text string are required; a missing section or page becomes an
        // empty string or 0.
        const QJsonObject note = value.toObject();
        if (!note.value(QLatin1String("id")).isDouble() || !note.value(QLatin1String("text")).isString())
            continue;
        RecoveredNote kept { note.value(QLatin1String("id")).toInt(),
            note.value(QLatin1String("section")).toString(), note.value(QLatin1String("page")).toInt(),
            note.value(QLatin1String("text")).toString(), std::nullopt, QString() };
        // Three cases are kept apart: "base": "abc" gives that text, "base": null gives a null
        // string, and an absent key is neither string nor null, so base stays nullopt.
        const QJsonValue base = note.value(QLatin1String("base"));
        if (base.isString())
            kept.base = base.toString();
        else if (base.isNull())
            kept.base = QString(); // the book held no note
        kept.copy = note.value(QLatin1String("copy")).toString();
        notes.append(kept);
    }
    return notes;
}

// The rename that QSaveFile ends with is durable only once the folder is synced.
void syncFolder(const QString& folder)
{
    // A folder that cannot be opened is left unsynced, and the keep still counts as done.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
}

NoteRecovery::NoteRecovery(QString path, QStringList fallbacks)
    : m_path(std::move(path))
    , m_fallbacks(std::move(fallbacks))
    , m_copy(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // keep() clears every place after the one that took the notes, so a fallback equal to m_path
    // would have the notes just written removed again on the second visit.
    m_fallbacks.removeAll(m_path);
}

// m_copy is new for each object, so a note from an earlier run becomes this run's only through
// m_taken. The match there compares every field: a note whose text has changed in the file since
// it was read no longer counts.
bool NoteRecovery::isMine(const RecoveredNote& note) const
{
    return note.copy == m_copy || m_taken.contains(note);
}

QStringList NoteRecovery::defaultFallbacks()
{
    const QString name = QStringLiteral("/vorlend/vorlend-unsaved-notes.json");
    QStringList places;
    // An unset or relative XDG_STATE_HOME falls back to the home folder. The runtime folder has no
    // such default and is left out of the list.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    places << state + name;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime))
        places << runtime + name;
    return places;
}

QString NoteRecovery::besideSettings(const QString& settingsPath)
{
    return QFileInfo(settingsPath).absolutePath() + QStringLiteral("/vorlend-unsaved-notes.json");
}

bool NoteRecovery::keep(const RecoveryBook& book, const QList<RecoveredNote>& notes)
{
    // The book's notes live in one place at a time: the first that takes
    // them; the others forget theirs.
    m_keptAt.clear();
    QStringList errors;
    const QStringList places = QStringList { m_path } + m_fallbacks;
    // With an unwritable settings folder and a writable state folder, the first fails, the second
    // becomes m_keptAt and the runtime folder is cleared. The result is then true, yet
    // errorString() still holds the first place's error.
    for (const QString& place : places) {
        if (m_keptAt.isEmpty()) {
            if (keepIn(place, book, notes))
                m_keptAt = place;
            else
                errors << m_error;
        } else if (QFile::exists(place)) {
            // An empty list takes out this run's notes only; those of other copies stay in that
            // place.
            keepIn(place, book, {});
        }
    }
    m_error = errors.join(QStringLiteral("\r\n"));
    return !m_keptAt.isEmpty();
}

bool NoteRecovery::keepIn(const QString& file, const RecoveryBook& book, const QList<RecoveredNote>& notes)
{
    m_error.clear();
    // Another copy may be keeping its notes at this moment: each reads,
    // changes and writes the file in turn. A lock that is not had in time
    // (a copy hung while holding it) does not stop the keep.
    if (notes.isEmpty() && !QFile::exists(file))
        return true;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QLockFile lock(file + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    lock.tryLock(2000);
    // Read after the lock is tried, so that what another copy has just written is carried into
    // this write. The lock is released when it goes out of scope, on every return below.
    QJsonObject books = readBooks(file);
    const QString path = bookKey(book.path);
    const QString key = book.content.isEmpty() ? path : book.content;
    // What an older file kept for this path is now kept with the book's content.
    const bool hadOld = key != path && books.value(path).isArray();
    if (hadOld)
        books.remove(path);
    // The notes of other copies running on this book stay as they are.
    QList<RecoveredNote> others;
    // Example: the entry holds A from this run, B taken over from an earlier one and C from
    // another copy. Keeping D leaves C and D.
    for (const RecoveredNote& note : fromJson(notesOf(books.value(key)))) {
        if (!isMine(note))
            others.append(note);
    }
    QList<RecoveredNote> kept = others;
    for (RecoveredNote note : notes) {
        // The new stamp makes a taken-over note this run's own, so the next keep() recognises it
        // even if its text has changed.
        note.copy = m_copy;
        kept.append(note);
    }
    // With nothing left to keep, the file is rewritten only if there is something to remove;
    // hadOld counts, as the old list is so far gone from memory only.
    if (kept.isEmpty()) {
        if (!books.contains(key) && !hadOld)
            return true;
        books.remove(key);
    } else {
        QJsonArray list;
        for (const RecoveredNote& note : kept) {
            QJsonObject entry { { QStringLiteral("id"), note.id },
                { QStringLiteral("section"), note.section }, { QStringLiteral("page"), note.page },
                { QStringLiteral("text"), note.text } };
            if (note.base)
                entry.insert(QStringLiteral("base"),
                    note.base->isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(*note.base));
            if (!note.copy.isEmpty())
                entry.insert(QStringLiteral("copy"), note.copy);
            list.append(entry);
        }
        // The whole entry is replaced, and with it the stored path, which the lookup by path
        // compares.
        books.insert(key, QJsonObject { { kPath, path }, { kNotes, list } });
    }

    if (books.isEmpty()) {
        if (QFile::exists(file) && !QFile::remove(file)) {
            m_error = QStringLiteral("The file %1 could not be removed.").arg(QDir::toNativeSeparators(file));
            return false;
        }
        return true;
    }

    const QString folder = QFileInfo(file).absolutePath();
    QSaveFile out(file);
    const QByteArray bytes = QJsonDocument(QJsonObject { { QStringLiteral("books"), books } }).toJson();
    // The order matters: flush() hands Qt's buffer to the system, fsync() puts it on the disk, and
    // only then does commit() rename it over the old file. Any failure stops the chain before the
    // rename, leaving the old file as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()
        || ::fsync(out.handle()) != 0 || !out.commit()) {
        m_error = QStringLiteral("The unsaved note could not be kept in %1: %2")
                      .arg(QDir::toNativeSeparators(file), out.errorString());
        return false;
    }
    syncFolder(folder);
    return true;
}

QList<RecoveredNote> NoteRecovery::notesFor(const RecoveryBook& book)
{
    // The first place that keeps notes of this book has them all.
    for (const QString& place : QStringList { m_path } + m_fallbacks) {
        const QJsonObject books = readBooks(place);
        QList<RecoveredNote> notes;
        if (!book.content.isEmpty())
            notes = fromJson(notesOf(books.value(book.content)));
        const QJsonValue old = books.value(bookKey(book.path));
        if (old.isArray())
            notes += fromJson(old.toArray());
        if (!notes.isEmpty()) {
            // From here on the next keep() drops these notes unless they are passed to it again.
            // The check keeps repeated calls from growing the list.
            for (const RecoveredNote& note : notes) {
                if (!m_taken.contains(note))
                    m_taken.append(note);
            }
            return notes;
        }
    }
    return {};
}

// Nothing is taken over here, so a later keep() does not treat these notes as its own because of
// this call.
QList<RecoveredNote> NoteRecovery::notesFor(const QString& bookPath) const
{
    const QString path = bookKey(bookPath);
    for (const QString& place : QStringList { m_path } + m_fallbacks) {
        const QJsonObject books = readBooks(place);
        for (auto entry = books.begin(); entry != books.end(); ++entry) {
            // An old list has the path as its key; a newer entry carries it inside, since its key
            // may be the content.
            if (entry.value().isArray() ? entry.key() == path
                                        : entry.value().toObject().value(kPath).toString() == path)
                return fromJson(notesOf(entry.value()));
        }
    }
    return {};
}

bool NoteRecovery::holdsNotes() const
{
    for (const QString& place : QStringList { m_path } + m_fallbacks) {
        const QJsonObject books = readBooks(place);
        // Entries are counted as they stand in the file, including any that fromJson() would skip.
        for (auto entry = books.begin(); entry != books.end(); ++entry)
            if (!notesOf(entry.value()).isEmpty())
                return true;
    }
    return false;
}
