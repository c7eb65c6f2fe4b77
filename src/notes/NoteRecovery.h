// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small file beside the settings that keeps the notes a book refused
// (read-only, locked, a full disk), so that ending the run loses none: the
// next start offers them back. Notes are kept per book, and a book is known
// by its content (its record IDs and texts), not by where its file is: a
// book copied or moved elsewhere finds its notes again. Files written when
// notes were kept by path are still read, by path. Where the
// settings folder cannot be written either, the file goes to the first of
// the fallback places that can be: the user's state folder, then the
// runtime folder. Two copies of the program on one book keep their notes in
// the same entry, each its own: one's keep never drops the other's.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct RecoveredNote {
    int id = 0; // the section's record ID
    QString section; // its label, for the question
    int page = 0;
    QString text;
    // The note the book held when this text was begun, so that restoring it
    // writes over that note only (none: kept by a program that did not keep
    // it, and the book's note is kept beside it).
    std::optional<QString> base;
    QString copy; // the run of the program that kept it (empty: an older file)
    bool operator==(const RecoveredNote&) const = default;
};

// Which book notes belong to: its content key (bookContentKey) and its file.
struct RecoveryBook {
    QString content;
    QString path;
};

class NoteRecovery {
public:
    explicit NoteRecovery(QString path, QStringList fallbacks = defaultFallbacks());
    // The file's place beside a settings file.
    static QString besideSettings(const QString& settingsPath);
    // $XDG_STATE_HOME (or ~/.local/state) /vorlend/, then $XDG_RUNTIME_DIR/vorlend/.
    static QStringList defaultFallbacks();
    QString path() const { return m_path; }
    // Where the last keep() wrote; the first place unless it could not be written.
    QString keptAt() const { return m_keptAt; }

    // Replaces the notes this run keeps for this book (none: forgets them),
    // and those it took over from earlier runs (notesFor); the notes of other
    // books, and of other copies running on this one, stay. Written whole or
    // not at all. False, with errorString(), when the file could not be
    // written.
    bool keep(const RecoveryBook& book, const QList<RecoveredNote>& notes);
    // The notes kept for this book: those kept for its content, wherever its
    // file was, and those an older file kept for its path. None for a missing
    // or unreadable file. This run takes them over: its next keep() says
    // which of them are still kept.
    QList<RecoveredNote> notesFor(const RecoveryBook& book);
    // The notes last kept from the file at this path, whatever its content.
    QList<RecoveredNote> notesFor(const QString& bookPath) const;
    // True when a file keeps notes of any book.
    bool holdsNotes() const;
    QString errorString() const { return m_error; }

private:
    bool keepIn(const QString& file, const RecoveryBook& book, const QList<RecoveredNote>& notes);

    bool isMine(const RecoveredNote& note) const;

    QString m_path;
    QStringList m_fallbacks;
    QString m_copy; // this run's name in the file
    QList<RecoveredNote> m_taken; // read from earlier runs, now this run's to keep or let go
    QString m_keptAt;
    QString m_error;
};
