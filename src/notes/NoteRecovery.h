// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small file beside the settings that keeps the notes a book refused
// (read-only, locked, a full disk), so that ending the run loses none: the
// next start offers them back. Notes are kept per book file.

#include <QList>
#include <QString>

struct RecoveredNote {
    int id = 0; // the section's record ID
    QString section; // its label, for the question
    int page = 0;
    QString text;
    bool operator==(const RecoveredNote&) const = default;
};

class NoteRecovery {
public:
    explicit NoteRecovery(QString path);
    // The file's place beside a settings file.
    static QString besideSettings(const QString& settingsPath);
    QString path() const { return m_path; }

    // Replaces the notes kept for this book (none: forgets them); the notes of
    // other books stay. Written whole or not at all. False, with
    // errorString(), when the file could not be written.
    bool keep(const QString& bookPath, const QList<RecoveredNote>& notes);
    // The notes kept for this book; none for a missing or unreadable file.
    QList<RecoveredNote> notesFor(const QString& bookPath) const;
    QString errorString() const { return m_error; }

private:
    QString m_path;
    QString m_error;
};
