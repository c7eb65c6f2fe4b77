// SPDX-License-Identifier: GPL-3.0-or-later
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

QJsonObject readBooks(const QString& path)
{
    QFile file(path);
    if (file.size() > kLargestFile || !file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("books")).toObject();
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

NoteRecovery::NoteRecovery(QString path, QStringList fallbacks)
    : m_path(std::move(path))
    , m_fallbacks(std::move(fallbacks))
{
    m_fallbacks.removeAll(m_path);
}

QStringList NoteRecovery::defaultFallbacks()
{
    const QString name = QStringLiteral("/vorlend/vorlend-unsaved-notes.json");
    QStringList places;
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

bool NoteRecovery::keep(const QString& bookPath, const QList<RecoveredNote>& notes)
{
    // The book's notes live in one place at a time: the first that takes
    // them; the others forget theirs.
    m_keptAt.clear();
    QStringList errors;
    const QStringList places = QStringList { m_path } + m_fallbacks;
    for (const QString& place : places) {
        if (m_keptAt.isEmpty()) {
            if (keepIn(place, bookPath, notes))
                m_keptAt = place;
            else
                errors << m_error;
        } else if (QFile::exists(place)) {
            keepIn(place, bookPath, {});
        }
    }
    m_error = errors.join(QStringLiteral("\r\n"));
    return !m_keptAt.isEmpty();
}

bool NoteRecovery::keepIn(const QString& file, const QString& bookPath, const QList<RecoveredNote>& notes)
{
    m_error.clear();
    QJsonObject books = readBooks(file);
    const QString key = bookKey(bookPath);
    if (notes.isEmpty()) {
        if (!books.contains(key))
            return true;
        books.remove(key);
    } else {
        QJsonArray list;
        for (const RecoveredNote& note : notes)
            list.append(
                QJsonObject { { QStringLiteral("id"), note.id }, { QStringLiteral("section"), note.section },
                    { QStringLiteral("page"), note.page }, { QStringLiteral("text"), note.text } });
        books.insert(key, list);
    }

    if (books.isEmpty()) {
        if (QFile::exists(file) && !QFile::remove(file)) {
            m_error = QStringLiteral("The file %1 could not be removed.").arg(QDir::toNativeSeparators(file));
            return false;
        }
        return true;
    }

    const QString folder = QFileInfo(file).absolutePath();
    QDir().mkpath(folder);
    QSaveFile out(file);
    const QByteArray bytes = QJsonDocument(QJsonObject { { QStringLiteral("books"), books } }).toJson();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()
        || ::fsync(out.handle()) != 0 || !out.commit()) {
        m_error = QStringLiteral("The unsaved note could not be kept in %1: %2")
                      .arg(QDir::toNativeSeparators(file), out.errorString());
        return false;
    }
    syncFolder(folder);
    return true;
}

QList<RecoveredNote> NoteRecovery::notesFor(const QString& bookPath) const
{
    QList<RecoveredNote> notes;
    QJsonArray list;
    for (const QString& place : QStringList { m_path } + m_fallbacks) {
        const QJsonValue kept = readBooks(place).value(bookKey(bookPath));
        if (kept.isArray()) {
            list = kept.toArray();
            break;
        }
    }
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
