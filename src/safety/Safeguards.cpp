// SPDX-License-Identifier: GPL-3.0-or-later
#include "Safeguards.h"

#include "AppContext.h"
#include "BookTable.h"
#include "DataControl.h"
#include "Database.h"
#include "PageView.h"
#include "Prompter.h"
#include "QuitSignals.h"
#include "RecordCursor.h"
#include "SettingsStore.h"
#include "frmMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <sqlite3.h>

namespace {
QString excerpt(const QString& text)
{
    constexpr qsizetype shown = 200;
    return text.size() > shown ? text.left(shown) + QStringLiteral("…") : text;
}
}

Safeguards::Safeguards(AppContext& ctx, frmMain& window, PageView& page, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_window(window)
    , m_page(page)
{
    if (m_ctx.store)
        m_recovery = std::make_unique<NoteRecovery>(NoteRecovery::besideSettings(m_ctx.store->path()));

    m_autosave.setSingleShot(true);
    connect(&m_autosave, &QTimer::timeout, this, &Safeguards::autosave);
    // After the page view's own handler, which hands the edit to the cursor.
    connect(m_window.txtNote, &QPlainTextEdit::textChanged, this, &Safeguards::noteTyped);
    connect(&cursor(), &RecordCursor::reposition, this, &Safeguards::afterMove);
    connect(&cursor(), &RecordCursor::noteWriteFailed, this, [this] {
        m_pending = true;
        keepPendingNotes();
        m_autosave.start(kRetryMs);
    });

    m_window.setUnsavedNoteKeeper([this] { return keepPendingNotes(); });
    m_signals = std::make_unique<QuitSignals>(
        [this] { m_window.endUnattended(); }, [this] { m_window.saveUnattended(); });
    // An end the window did not see (the session's own, by quitting the
    // application) still saves what File, Exit saves.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        if (!m_window.hasEnded())
            m_window.saveUnattended();
    });

    QTimer::singleShot(0, this, &Safeguards::checkAtStart);
}

Safeguards::~Safeguards()
{
    m_window.setUnsavedNoteKeeper({});
}

RecordCursor& Safeguards::cursor() const
{
    return m_window.datMain->cursor();
}

QString Safeguards::bookPath() const
{
    return cursor().databaseName();
}

void Safeguards::noteTyped()
{
    if (cursor().hasPendingNote()) {
        m_pending = true;
        m_autosave.start(kAutosaveMs);
    }
}

void Safeguards::autosave()
{
    if (!cursor().hasPendingNote()) {
        afterMove();
        return;
    }
    // A box the reader has just emptied is no note yet: it becomes a blank
    // when the reader leaves it, and that is what is written then.
    if (m_window.txtNote->document()->isEmpty() && cursor().hasCurrent()) {
        for (const RecoveredNote& note : pendingNotes()) {
            if (note.id == cursor().id() && note.text.isEmpty()) {
                m_autosave.start(kAutosaveMs);
                return;
            }
        }
    }
    QString error;
    if (cursor().flushNote(&error)) {
        afterMove();
        return;
    }
    // Told when the reader leaves the section, or at exit; until then the
    // note is kept on disk and tried again.
    keepPendingNotes();
    m_autosave.start(kRetryMs);
}

void Safeguards::afterMove()
{
    if (cursor().hasPendingNote() || !m_pending)
        return;
    // What was pending has been written.
    m_pending = false;
    if (m_kept)
        keepPendingNotes();
    if (m_readOnly) {
        // A note was written after all: the book is writable again.
        m_readOnly = false;
        m_page.setReportNoteFailures(true);
    }
}

QList<RecoveredNote> Safeguards::pendingNotes() const
{
    QList<RecoveredNote> notes;
    const BookTable* table = cursor().table();
    if (!table || !table->hasPending())
        return notes;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->isPending(row))
            notes.append(
                RecoveredNote { table->id(row), table->roman(row), table->page(row), table->note(row) });
    }
    return notes;
}

bool Safeguards::keepPendingNotes()
{
    const QList<RecoveredNote> pending = pendingNotes();
    if (pending.isEmpty() && !m_kept)
        return true;
    if (!m_recovery)
        return pending.isEmpty();
    if (!m_recovery->keep(bookPath(), pending + m_unplaced))
        return false;
    m_kept = !pending.isEmpty();
    return true;
}

bool Safeguards::bookWritable(const QString& path)
{
    if (!QFileInfo(QFileInfo(path).absolutePath()).isWritable())
        return false;
    try {
        Database probe(path, Database::Mode::ReadWrite);
        return sqlite3_db_readonly(probe.handle(), "main") == 0;
    } catch (const BookError&) {
        return false;
    }
}

void Safeguards::checkAtStart()
{
    // Runs before the first page is painted: asking for the count here would
    // hold the window until the whole book is read.
    if (cursor().sourceIsTable() && cursor().isEmpty()) {
        // Nothing to read and no section to hold a note: the box takes no typing.
        m_window.txtNote->setReadOnly(true);
        if (m_ctx.prompter)
            m_ctx.prompter->message(
                QStringLiteral(
                    "The book %1 holds no sections: its table tblMain is empty, so there is nothing "
                    "to show.\r\n\r\nA book is made from a text file with corvessa-book.")
                    .arg(QDir::toNativeSeparators(QFileInfo(bookPath()).absoluteFilePath())),
                MsgIcon::Information);
        return;
    }
    if (!bookWritable(bookPath())) {
        m_readOnly = true;
        // Said once; the failures of each write would only repeat it.
        m_page.setReportNoteFailures(false);
        if (m_ctx.prompter)
            m_ctx.prompter->message(
                QStringLiteral(
                    "The book %1 cannot be written (it is read-only, or its folder is), so notes "
                    "cannot be saved to it.\r\n\r\nWhat you type is kept, and saved as soon as the "
                    "book can be written; notes not saved by the end are offered again at the "
                    "next start.")
                    .arg(QDir::toNativeSeparators(QFileInfo(bookPath()).absoluteFilePath())),
                MsgIcon::Exclamation);
    }
    offerRecovered();
}

void Safeguards::offerRecovered()
{
    if (!m_recovery || !cursor().table())
        return;
    const BookTable& table = *cursor().table();
    m_unplaced.clear();
    for (const RecoveredNote& note : m_recovery->notesFor(bookPath())) {
        int row = -1;
        for (int r = 0; r < table.rowCount() && row < 0; ++r) {
            if (table.id(r) == note.id)
                row = r;
        }
        if (row < 0) {
            m_unplaced.append(note); // not in this book as it stands; kept for later
            continue;
        }
        if (table.note(row) == note.text)
            continue; // written after all
        const QString where = note.section.isEmpty()
            ? QStringLiteral("page %1").arg(note.page)
            : QStringLiteral("%1, page %2").arg(note.section).arg(note.page);
        const MsgAnswer answer = m_ctx.prompter
            ? m_ctx.prompter->message(QStringLiteral("A note you were writing on section %1 was not saved. "
                                                     "Restore it?\r\n\r\n%2")
                                          .arg(where, excerpt(note.text)),
                MsgIcon::Question, MsgButtons::YesNo)
            : MsgAnswer::No;
        if (answer == MsgAnswer::Yes)
            restore(note);
    }
    // What the book still refuses stays on disk; a note the reader declined goes.
    m_pending = cursor().hasPendingNote();
    m_kept = true;
    keepPendingNotes();
}

void Safeguards::restore(const RecoveredNote& note)
{
    RecordCursor& c = cursor();
    AppFlags& flags = m_ctx.flags;
    const CursorBookmark back = c.bookmark();
    // A walk to the section and back, composing only the page it ends on.
    const bool composing = flags.gComposing;
    flags.gComposing = true;
    bool found = false;
    try {
        c.findFirst(QStringLiteral("ID = %1").arg(note.id));
        found = !c.noMatch() && c.id() == note.id;
        if (found)
            c.editNote(note.text);
    } catch (const std::exception&) {
    }
    if (found)
        c.flushNote();
    flags.gComposing = composing;
    try {
        c.setBookmark(back);
    } catch (const std::exception&) {
    }
}
