// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What keeps a reader's work safe beyond the note write-back itself:
// - a note being typed is written to the book about two seconds after the
//   last keystroke, so a crash or a power cut loses at most those seconds;
// - a note the book refuses (read-only, locked, a full disk) is retried
//   every few seconds and kept in a recovery file beside the settings, which
//   the next start offers back;
// - a read-only book is announced once, at start;
// - SIGTERM, SIGINT and SIGHUP close the main window through its normal
//   shutdown, with no question asked; the session's request to save, and an
//   application quit the window did not see, save the same way.

#include "NoteRecovery.h"

#include <QObject>
#include <QTimer>
#include <memory>

struct AppContext;
class frmMain;
class PageView;
class QuitSignals;
class RecordCursor;

class Safeguards : public QObject {
    Q_OBJECT
public:
    static constexpr int kAutosaveMs = 2000;
    static constexpr int kRetryMs = 5000;

    // Call once the book is open; the start-up checks run once the event
    // loop runs (the window is up by then).
    Safeguards(AppContext& ctx, frmMain& window, PageView& page, QObject* parent = nullptr);
    ~Safeguards() override;

    // The notes the book holds pending, kept in the recovery file; true when
    // there were none or they are kept.
    bool keepPendingNotes();
    // The start-up checks: the read-only notice, then each recovered note.
    void checkAtStart();
    // True when the book file and its folder can be written (the journal
    // goes beside the file).
    static bool bookWritable(const QString& path);

    NoteRecovery* recovery() { return m_recovery.get(); }
    const QTimer& autosaveTimer() const { return m_autosave; }

private:
    void noteTyped();
    void autosave();
    void afterMove();
    void offerRecovered();
    void restore(const RecoveredNote& note);
    QList<RecoveredNote> pendingNotes() const;
    RecordCursor& cursor() const;
    QString bookPath() const;

    AppContext& m_ctx;
    frmMain& m_window;
    PageView& m_page;
    std::unique_ptr<QuitSignals> m_signals;
    std::unique_ptr<NoteRecovery> m_recovery; // none without a settings store
    QTimer m_autosave;
    bool m_kept = false; // the recovery file may hold notes of this book
    QList<RecoveredNote> m_unplaced; // kept for record IDs this book lacks
    bool m_readOnly = false;
    bool m_pending = false; // a note was pending at the last look
};
