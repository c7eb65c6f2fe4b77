// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one owner of the reader's note, from the note box to the book file:
// - the box shows the note of the section the page begins with, and what
//   the reader types is handed to the cursor's note field at once;
// - the empty-note rule of the box (NoteBox);
// - a note being typed is written to the book a second after the typing
//   pauses, and never later than two seconds after the first keystroke not
//   yet written, pause or no pause, so a crash or a power cut loses at most
//   those seconds (the cursor itself writes it when the reader leaves the
//   section);
// - a note is written only over what this copy last read: when another
//   copy of the program (or another program) has changed it meanwhile, the
//   note keeps both texts and the reader is told; a book that another copy
//   has open is announced once, at start;
// - a note the book refuses (read-only, locked, a full disk) is reported
//   once the page stands, retried every few seconds, and kept in a recovery
//   file beside the settings, which the next start offers back;
// - at exit the note is written, or kept and the reader asked whether to
//   quit without it;
// - a book that cannot be written (the one installed for everyone) gets the
//   reader's own copy at the first note, in the first place the program
//   looks for its book, and the program goes on there; where no copy can be
//   made, a read-only book is announced once, at start, and its notes kept;
// - an empty book is announced once, at start.

#include "NoteRecovery.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <future>
#include <memory>

class QLockFile;

struct AppContext;
class Book;
class NoteBox;
class PageView;
class QPlainTextEdit;
class RecordCursor;

struct NoteWidgets {
    QPlainTextEdit* txtNote = nullptr;
};

class NoteKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int kPauseMs = 1000; // after the last keystroke
    static constexpr int kMaxWaitMs = 2000; // after the first keystroke not yet written
    static constexpr int kRetryMs = 5000;
    // The lock file that tells another copy of the program this book is
    // open here; empty for a book that is not there.
    static QString lockPathFor(const QString& bookPath);

    // Binds the box to the section of each page the view shows.
    NoteKeeper(AppContext& ctx, Book& book, PageView& page, NoteWidgets widgets, QObject* parent = nullptr);
    ~NoteKeeper() override;

    NoteBox& noteBox() const { return *m_noteBox; }

    // The start-up checks, once the book is open and the window up: the
    // empty-book, read-only and open-elsewhere notices, then each recovered
    // note.
    void checkAtStart();
    // Takes the second-copy lock on another thread, for checkAtStart to
    // find taken: making the lock file durable waits on the disk, which the
    // window's first paint and the reader's first click should not.
    void lockAhead();

    // For the end of the run: writes the pending note. When the book
    // refuses it, keeps it in the recovery file and, unless nobody is there
    // to answer, asks the reader whether to quit without it. True when the
    // run may end.
    bool settleForExit(bool unattended);
    // An end nobody watched lost a note: kept neither in the book nor in a
    // recovery file. The exit status says so.
    bool lostAtEnd() const { return m_lostAtEnd; }

    // Before another book is opened: writes the pending note. When the book
    // refuses it, keeps it in the recovery file (offered when this book is
    // open again) and asks the reader whether to stay. True when the other
    // book may be opened.
    bool settleForSwitch();
    // Before the book's file changes: what was known of it goes, so nothing
    // kept for it is taken for the next one.
    void leaveBook();
    // Another book is open: the lock follows, and the start-up checks run
    // for it.
    void bookOpened();

    // The notes the book holds pending, kept in the recovery file; true when
    // there were none or they are kept.
    bool keepPendingNotes();
    // True when the book file and its folder can be written (the journal
    // goes beside the file).
    static bool bookWritable(const QString& path);

    // Where the reader's own copy of a book that cannot be written goes.
    QString ownCopyPlace() const;

    NoteRecovery* recovery() { return m_recovery.get(); }
    const QTimer& autosaveTimer() const { return m_autosave; }

Q_SIGNALS:
    // The run went on over another file of the same book (the reader's own copy).
    void bookMoved(const QString& path);

private:
    void showNote();
    void noteTyped();
    void autosave();
    void afterMove();
    void writeFailed(const QString& error);
    void reportFailure(const QString& error);
    void merged(int id, const QString& section, int page);
    void scheduleAutosave();
    bool openElsewhere();
    void offerRecovered();
    void restore(const RecoveredNote& note);
    QList<RecoveredNote> pendingNotes() const;
    RecordCursor& cursor() const;
    QString bookPath() const;
    RecoveryBook recoveryBook();
    bool makeOwnCopy(bool tell);
    // Writes the pending note before the book is left (making the reader's
    // own copy first where one is due); false, with the reason, when the
    // book refused it.
    bool flushBeforeLeaving(bool tell, QString* error);
    void reopenOn(const QString& path);

    AppContext& m_ctx;
    Book& m_book;
    NoteWidgets m_w;
    NoteBox* m_noteBox;
    std::unique_ptr<NoteRecovery> m_recovery; // none without a settings store
    QTimer m_autosave;
    QElapsedTimer m_unsavedSince; // valid while typing waits to be written
    QElapsedTimer m_sinceFailure; // valid while the book refuses the note
    std::unique_ptr<QLockFile> m_openHere; // says to other copies that this one has the book open
    struct LockTry {
        std::unique_ptr<QLockFile> lock; // held: the book is open here only
        bool heldElsewhere = false;
    };
    static LockTry tryLockAt(const QString& path);
    QString m_lockAheadPath;
    std::future<LockTry> m_lockAhead;
    bool m_showing = false; // the box is being filled with the section's note
    bool m_lostAtEnd = false;
    bool m_kept = false; // the recovery file may hold notes of this book
    QList<RecoveredNote> m_unplaced; // kept for record IDs this book lacks
    bool m_readOnly = false; // announced at start: each failed write would only repeat it
    bool m_pending = false; // a note was pending at the last look
    bool m_ownCopyDue = false; // the book cannot be written: the first note makes the reader's copy
    QString m_contentKey; // the open book's, once needed
};
