// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoteKeeper.h"

#include "AppContext.h"
#include "Book.h"
#include "BookCopy.h"
#include "BookLocator.h"
#include "BookTable.h"
#include "BoxText.h"
#include "Database.h"
#include "NoteBox.h"
#include "PageView.h"
#include "Prompter.h"
#include "RecordCursor.h"
#include "SettingsStore.h"
#include "TextCut.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <system_error>

namespace {
QString excerpt(const QString& text)
{
    constexpr qsizetype shown = 200;
    return text.size() > shown ? firstUnits(text, shown).toString() + QStringLiteral("…") : text;
}

// Asked so that the answer a reader gives by pressing Enter keeps the notes
// that wait, one or several. `open` is what stays open ("Corvessa"), `no`
// what a No does ("quit"), `offered` when what is kept comes back.
QString noteLostQuestion(const QString& error, int pending, bool kept, const QString& open, const QString& no,
    const QString& offered)
{
    const QString notes = pending > 1 ? QStringLiteral("notes") : QStringLiteral("note");
    const QString your
        = pending > 1 ? QStringLiteral("Your %1 notes").arg(pending) : QStringLiteral("Your note");
    return QStringLiteral("%1 could not be saved to the book:\r\n\r\n").arg(your) + error
        + QStringLiteral("\r\n\r\nKeep %1 open so that your %2 can still be saved? ").arg(open, notes)
        + (kept ? QStringLiteral("Choose No to %1; the %2 %3 kept and offered again %4.")
                      .arg(no, notes, pending > 1 ? QStringLiteral("are") : QStringLiteral("is"), offered)
                : QStringLiteral("Choose No to %1 and lose the %2.").arg(no, notes));
}
}

NoteKeeper::NoteKeeper(AppContext& ctx, Book& book, PageView& page, NoteWidgets widgets, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_book(book)
    , m_w(widgets)
    , m_noteBox(new NoteBox(widgets.txtNote, this))
{
    if (m_ctx.store)
        m_recovery = std::make_unique<NoteRecovery>(NoteRecovery::besideSettings(m_ctx.store->path()));

    m_autosave.setSingleShot(true);
    connect(&m_autosave, &QTimer::timeout, this, &NoteKeeper::autosave);
    // The box follows the page: it is filled once the page of its section stands.
    connect(&page, &PageView::sectionShown, this, &NoteKeeper::showNote);
    connect(m_w.txtNote, &QPlainTextEdit::textChanged, this, &NoteKeeper::noteTyped);
    connect(&cursor(), &RecordCursor::reposition, this, &NoteKeeper::afterMove);
    connect(&cursor(), &RecordCursor::noteWriteFailed, this, &NoteKeeper::writeFailed);
    connect(&cursor(), &RecordCursor::noteMerged, this, &NoteKeeper::merged);
}

NoteKeeper::~NoteKeeper() = default;

RecordCursor& NoteKeeper::cursor() const
{
    return m_book.cursor();
}

QString NoteKeeper::bookPath() const
{
    return cursor().databaseName();
}

RecoveryBook NoteKeeper::recoveryBook()
{
    if (m_contentKey.isEmpty() && cursor().table())
        m_contentKey = bookContentKey(*cursor().table());
    return RecoveryBook { m_contentKey, bookPath() };
}

QString NoteKeeper::ownCopyPlace() const
{
    if (m_ctx.locations.userRoot.isEmpty())
        return QString();
    return bookCandidates(m_ctx.locations).first();
}

void NoteKeeper::showNote()
{
    m_showing = true;
    m_w.txtNote->setPlainText(cursor().note());
    m_showing = false;
}

void NoteKeeper::noteTyped()
{
    if (m_showing || m_ctx.flags.gComposing)
        return;
    // First the edit goes to the section's note field, then the autosave
    // waits for the pause: one handler, so the order cannot change. Its
    // lines end with CR LF, as the book's do.
    cursor().editNote(withCrLf(boxText(*m_w.txtNote)));
    if (cursor().hasPendingNote()) {
        m_pending = true;
        scheduleAutosave();
    }
}

// A pause in the typing writes the note, and so does continuous typing, at
// the latest kMaxWaitMs after the first keystroke that is not yet written.
void NoteKeeper::scheduleAutosave()
{
    if (!m_unsavedSince.isValid())
        m_unsavedSince.start();
    const qint64 left = std::max<qint64>(0, kMaxWaitMs - m_unsavedSince.elapsed());
    m_autosave.start(int(std::min<qint64>(kPauseMs, left)));
}

void NoteKeeper::autosave()
{
    m_unsavedSince.invalidate();
    if (!cursor().hasPendingNote()) {
        afterMove();
        return;
    }
    // A box the reader has just emptied is no note yet: it becomes a blank
    // when the reader leaves it, and that is what is written then.
    if (m_w.txtNote->document()->isEmpty() && cursor().hasCurrent()) {
        for (const RecoveredNote& note : pendingNotes()) {
            if (note.id == cursor().id() && note.text.isEmpty()) {
                m_autosave.start(kPauseMs);
                return;
            }
        }
    }
    if (m_ownCopyDue) {
        makeOwnCopy(true);
        return;
    }
    // While the book refuses the note, each try may wait on another
    // program's lock: typing then only goes to the recovery file, and the
    // book is tried again every kRetryMs.
    // Read once: keeping the notes takes time, and a second reading could
    // pass kRetryMs and leave the timer unstarted, the note never retried.
    const qint64 sinceFailure = m_sinceFailure.isValid() ? m_sinceFailure.elapsed() : kRetryMs;
    if (sinceFailure < kRetryMs) {
        keepPendingNotes();
        m_autosave.start(int(kRetryMs - sinceFailure));
        return;
    }
    QString error;
    if (cursor().flushNote(&error)) {
        m_sinceFailure.invalidate();
        afterMove();
        return;
    }
    m_sinceFailure.start();
    // Told when the reader leaves the section, or at exit; until then the
    // note is kept on disk and tried again.
    keepPendingNotes();
    m_autosave.start(kRetryMs);
}

void NoteKeeper::afterMove()
{
    if (cursor().hasPendingNote() || !m_pending)
        return;
    // What was pending has been written.
    m_pending = false;
    m_sinceFailure.invalidate();
    if (m_kept)
        keepPendingNotes();
    // A note was written after all: a book announced read-only is writable
    // again, and a later failure is worth telling.
    m_readOnly = false;
}

void NoteKeeper::writeFailed(const QString& error)
{
    m_pending = true;
    if (m_ownCopyDue) {
        // Left inside a move: the copy is made once the move is done.
        QTimer::singleShot(0, this, [this] {
            if (m_ownCopyDue)
                makeOwnCopy(true);
        });
        return;
    }
    m_sinceFailure.start();
    keepPendingNotes();
    m_autosave.start(kRetryMs);
    // The write fails inside a move, often before the page of the move is
    // composed; the reader is told once the page stands.
    QTimer::singleShot(0, this, [this, error] { reportFailure(error); });
}

void NoteKeeper::reportFailure(const QString& error)
{
    if (m_readOnly || !m_ctx.prompter)
        return;
    m_ctx.prompter->message(QStringLiteral("Your note could not be saved to the book:\r\n\r\n%1\r\n\r\n"
                                           "It is kept, and will be saved at the next chance.")
                                .arg(error),
        MsgIcon::Exclamation);
}

void NoteKeeper::merged(int id, const QString& section, int page)
{
    if (cursor().hasCurrent() && cursor().id() == id && !m_w.txtNote->isReadOnly()) {
        // The box shows the note as it now is, the caret after the reader's own text.
        showNote();
        m_w.txtNote->moveCursor(QTextCursor::End);
    }
    const QString where = section.isEmpty() ? QStringLiteral("page %1").arg(page)
                                            : QStringLiteral("section %1, page %2").arg(section).arg(page);
    QTimer::singleShot(0, this, [this, where] {
        if (m_ctx.prompter)
            m_ctx.prompter->message(
                QStringLiteral("The note on %1 was changed by another copy of Corvessa (or another program) "
                               "after this one read it.\r\n\r\nBoth texts are kept in the note: first the "
                               "other one, then yours, after an empty line.")
                    .arg(where),
                MsgIcon::Exclamation);
    });
}

QString NoteKeeper::lockPathFor(const QString& bookPath)
{
    // One lock file per book, named by the book's full path, in the user's
    // runtime folder: it goes when the copy that holds it ends, even by a
    // crash (its process is gone).
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QString book = QFileInfo(bookPath).canonicalFilePath();
    if (book.isEmpty())
        return {};
    const QByteArray name = QCryptographicHash::hash(book.toUtf8(), QCryptographicHash::Sha1).toHex();
    return folder + QStringLiteral("/corvessa-book-") + QString::fromLatin1(name) + QStringLiteral(".lock");
}

NoteKeeper::LockTry NoteKeeper::tryLockAt(const QString& path)
{
    LockTry tried;
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0); // held for the whole run: only a lock whose process is gone is stale
    if (lock->tryLock(0))
        tried.lock = std::move(lock);
    else
        tried.heldElsewhere = lock->error() == QLockFile::LockFailedError;
    return tried;
}

void NoteKeeper::lockAhead()
{
    if (m_lockAhead.valid() || m_openHere)
        return;
    m_lockAheadPath = lockPathFor(bookPath());
    if (m_lockAheadPath.isEmpty())
        return;
    try {
        m_lockAhead = std::async(std::launch::async, &NoteKeeper::tryLockAt, m_lockAheadPath);
    } catch (const std::system_error&) {
        m_lockAheadPath.clear(); // no thread to spare: checkAtStart takes it itself
    }
}

bool NoteKeeper::openElsewhere()
{
    const QString path = lockPathFor(bookPath());
    // A lock taken ahead for another book than this one is let go.
    LockTry ahead = m_lockAhead.valid() ? m_lockAhead.get() : LockTry {};
    if (path.isEmpty())
        return false;
    LockTry tried
        = m_lockAheadPath == path && (ahead.lock || ahead.heldElsewhere) ? std::move(ahead) : tryLockAt(path);
    m_lockAheadPath.clear();
    if (tried.lock)
        m_openHere = std::move(tried.lock);
    return tried.heldElsewhere;
}

bool NoteKeeper::flushBeforeLeaving(bool tell, QString* error)
{
    if (m_ownCopyDue && cursor().hasPendingNote())
        makeOwnCopy(tell);
    // The caller's question is the one message about a refusal; the cursor's
    // own report of a failed write would only come first and say the same.
    const QSignalBlocker quiet(&cursor());
    return cursor().flushNote(error);
}

bool NoteKeeper::settleForExit(bool unattended)
{
    QString error;
    if (flushBeforeLeaving(!unattended, &error))
        return true;
    // A reader's note is never dropped without the reader saying so; with
    // nobody to ask, it goes where the next start finds it.
    const bool kept = keepPendingNotes();
    if (unattended) {
        // With nobody at the screen, the terminal or the session's log is
        // where the reader can learn of it.
        std::fprintf(stderr, "corvessa: the note could not be saved to the book: %s\n%s\n", qPrintable(error),
            kept ? "corvessa: it is kept, and offered again at the next start"
                 : "corvessa: it could not be kept anywhere either, and is lost");
        m_lostAtEnd = m_lostAtEnd || !kept;
        return true;
    }
    return m_ctx.prompter
        && m_ctx.prompter->message(
               noteLostQuestion(error, cursor().pendingNoteCount(), kept, QStringLiteral("Corvessa"),
                   QStringLiteral("quit"), QStringLiteral("at the next start")),
               MsgIcon::Question, MsgButtons::YesNo)
        != MsgAnswer::Yes;
}

bool NoteKeeper::settleForSwitch()
{
    QString error;
    if (flushBeforeLeaving(true, &error))
        return true;
    const bool kept = keepPendingNotes();
    // Enter keeps the book open, and with it the note.
    return m_ctx.prompter
        && m_ctx.prompter->message(
               noteLostQuestion(error, cursor().pendingNoteCount(), kept, QStringLiteral("this book"),
                   QStringLiteral("open the other book"), QStringLiteral("when this book is next open")),
               MsgIcon::Question, MsgButtons::YesNo)
        != MsgAnswer::Yes;
}

void NoteKeeper::leaveBook()
{
    m_autosave.stop();
    m_unsavedSince.invalidate();
    m_sinceFailure.invalidate();
    m_contentKey.clear();
    m_unplaced.clear();
    m_kept = false;
    m_pending = false;
    m_readOnly = false;
    m_ownCopyDue = false;
}

void NoteKeeper::bookOpened()
{
    leaveBook();
    m_w.txtNote->setReadOnly(false);
    m_openHere.reset();
    checkAtStart();
}

QList<RecoveredNote> NoteKeeper::pendingNotes() const
{
    QList<RecoveredNote> notes;
    const BookTable* table = cursor().table();
    if (!table || !table->hasPending())
        return notes;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->isPending(row))
            notes.append(RecoveredNote { table->id(row), table->roman(row), table->page(row),
                table->note(row), table->pendingBase(row), QString() });
    }
    return notes;
}

bool NoteKeeper::keepPendingNotes()
{
    const QList<RecoveredNote> pending = pendingNotes();
    if (pending.isEmpty() && !m_kept)
        return true;
    if (!m_recovery)
        return pending.isEmpty();
    if (!m_recovery->keep(recoveryBook(), pending + m_unplaced))
        return false;
    m_kept = !pending.isEmpty();
    return true;
}

bool NoteKeeper::bookWritable(const QString& path)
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

void NoteKeeper::checkAtStart()
{
    // Runs while the rest of the book is still being read: asking for the
    // count here would hold the window until it is.
    if (cursor().sourceIsTable() && cursor().isEmpty()) {
        // Nothing to read and no section to hold a note: the box takes no typing.
        m_w.txtNote->setReadOnly(true);
        if (m_ctx.prompter)
            m_ctx.prompter->message(
                QStringLiteral(
                    "The book %1 holds no sections: its table tblMain is empty, so there is nothing "
                    "to show.\r\n\r\nA book is made from a text file with corvessa-book.")
                    .arg(QDir::toNativeSeparators(QFileInfo(bookPath()).absoluteFilePath())),
                MsgIcon::Information);
        return;
    }
    const QString ownCopy = ownCopyPlace();
    const bool writable = bookWritable(bookPath());
    if (!writable && !ownCopy.isEmpty() && !QFileInfo(ownCopy).exists() && !QFileInfo(ownCopy).isSymLink()) {
        // Said when the first note makes the copy; until then nothing is lost.
        m_ownCopyDue = true;
    } else if (!writable) {
        m_readOnly = true;
        // A copy made at an earlier run holds the notes written then; a
        // reader who opened the original again by name would see none of them.
        const QString copyThere = !ownCopy.isEmpty() && QFileInfo::exists(ownCopy)
                && QFileInfo(ownCopy).canonicalFilePath() != QFileInfo(bookPath()).canonicalFilePath()
            ? QStringLiteral("\r\n\r\nIf you wrote notes in this book before, they may be in your own "
                             "copy of it, %1, which Corvessa opens when started without naming a book.")
                  .arg(QDir::toNativeSeparators(ownCopy))
            : QString();
        if (m_ctx.prompter)
            m_ctx.prompter->message(
                QStringLiteral(
                    "The book %1 cannot be written (it is read-only, or its folder is), so notes "
                    "cannot be saved to it.\r\n\r\nWhat you type is kept, and saved as soon as the "
                    "book can be written; notes not saved by the end are offered again at the "
                    "next start.")
                        .arg(QDir::toNativeSeparators(QFileInfo(bookPath()).absoluteFilePath()))
                    + copyThere,
                MsgIcon::Exclamation);
    }
    if (openElsewhere() && m_ctx.prompter)
        m_ctx.prompter->message(
            QStringLiteral("The book %1 is open in another copy of Corvessa as well.\r\n\r\nNotes written "
                           "in both are all kept: where both copies change the same note, it keeps both "
                           "texts, and you are told.")
                .arg(QDir::toNativeSeparators(QFileInfo(bookPath()).absoluteFilePath())),
            MsgIcon::Information);
    offerRecovered();
}

void NoteKeeper::offerRecovered()
{
    if (!m_recovery || !cursor().table())
        return;
    // Knowing the book by its content reads the whole book: only when notes wait.
    if (!m_recovery->holdsNotes())
        return;
    const BookTable& table = *cursor().table();
    m_unplaced.clear();
    for (const RecoveredNote& note : m_recovery->notesFor(recoveryBook())) {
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
        else if (answer == MsgAnswer::None)
            m_unplaced.append(note); // not declined: asked again at the next start
    }
    // What the book still refuses, and what was not answered, stays on disk;
    // a note the reader declined goes.
    m_pending = cursor().hasPendingNote();
    m_kept = true;
    keepPendingNotes();
}

void NoteKeeper::restore(const RecoveredNote& note)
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
        // Written over the note it was begun on only: what another copy or
        // a sync tool put there since is kept beside it, and the reader told.
        if (found)
            c.editNote(note.text, note.base.value_or(QString()));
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

// The book cannot be written: the reader's own copy takes the notes it holds
// and those typed, and the run goes on over it at the same section. Where it
// cannot be made, the notes are kept as for any book that refuses them.
bool NoteKeeper::makeOwnCopy(bool tell)
{
    m_ownCopyDue = false;
    m_autosave.stop();
    m_unsavedSince.invalidate();
    const QString from = bookPath();
    const QString to = ownCopyPlace();
    std::vector<std::pair<int, QString>> notes;
    for (const RecoveredNote& note : pendingNotes())
        notes.emplace_back(note.id, note.text);
    const QString shownFrom = QDir::toNativeSeparators(QFileInfo(from).absoluteFilePath());
    const QString error = copyBook(from, to, notes);
    if (!error.isEmpty()) {
        m_readOnly = true;
        m_sinceFailure.start();
        keepPendingNotes();
        m_autosave.start(kRetryMs);
        if (tell && m_ctx.prompter)
            m_ctx.prompter->message(
                QStringLiteral("The book %1 cannot be written, and your own copy of it could not be made:"
                               "\r\n\r\n%2\r\n\r\nWhat you type is kept, and saved as soon as the book can "
                               "be written; notes not saved by the end are offered again at the next start.")
                    .arg(shownFrom, error),
                MsgIcon::Exclamation);
        return false;
    }
    reopenOn(to);
    if (tell && m_ctx.prompter)
        m_ctx.prompter->message(
            QStringLiteral("The book %1 cannot be written, so Corvessa has made your own copy of it, with "
                           "the notes it holds:\r\n\r\n%2\r\n\r\nYour notes are saved there from now on. "
                           "Corvessa looks there first for its book, so the copy is the book it opens "
                           "when no other is named (with --book).")
                .arg(shownFrom, QDir::toNativeSeparators(to)),
            MsgIcon::Information);
    return true;
}

// Over another file of the same book: the same record source, the same
// section, the box as the reader left it.
void NoteKeeper::reopenOn(const QString& path)
{
    RecordCursor& c = cursor();
    AppFlags& flags = m_ctx.flags;
    const QString source = c.recordSource();
    const int position = c.absolutePosition();
    const int caret = m_w.txtNote->textCursor().position();
    const int scrolled = m_w.txtNote->verticalScrollBar()->value();
    const QString typed = m_w.txtNote->toPlainText();
    {
        // What was pending is in the new file already; the old one refuses it.
        const QSignalBlocker quiet(&c);
        m_book.setPath(path);
    }
    const bool composing = flags.gComposing;
    flags.gComposing = true;
    try {
        c.setRecordSource(source);
        c.refresh();
    } catch (const std::exception&) {
        c.setRecordSource(QStringLiteral("tblMain"));
        flags.gQueryActive = false;
        try {
            c.refresh();
        } catch (const std::exception&) {
        }
    }
    flags.gComposing = composing;
    c.setAbsolutePosition(position);
    if (m_w.txtNote->toPlainText() == typed) {
        QTextCursor back(m_w.txtNote->document());
        back.setPosition(std::min(caret, int(typed.size())));
        m_w.txtNote->setTextCursor(back);
        m_w.txtNote->verticalScrollBar()->setValue(scrolled);
    }
    m_pending = c.hasPendingNote();
    m_sinceFailure.invalidate();
    m_readOnly = false;
    if (m_kept)
        keepPendingNotes();
    // The lock says which file this copy has open.
    m_openHere.reset();
    openElsewhere();
    Q_EMIT bookMoved(path);
}
