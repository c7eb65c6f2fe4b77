// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookOpener.h"

#include "AppContext.h"
#include "Book.h"
#include "BookError.h"
#include "BookLocator.h"
#include "CommonDialog.h"
#include "CriteriaError.h"
#include "NoteKeeper.h"
#include "PageView.h"
#include "Prompter.h"
#include "RecordCursor.h"
#include "frmMain.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>

namespace {
// Switches the program from one book file to another and keeps the recent books and their menu
// entries in step. The open dialog and a recent entry both lead to openBook, which tries the file
// on a separate Book, has NoteKeeper settle the pending note, then moves the shared Book to the
// new path and has PageView open it. If the page cannot open, the previous path is put back and
// opened again.
QString fullPath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
}

// A file that does not exist has an empty canonical path, so two missing files would compare
// equal; the cleaned absolute paths decide then. When both exist, a link and its target count as
// one file.
bool sameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    return ca.isEmpty() || cb.isEmpty() ? fullPath(a) == fullPath(b) : ca == cb;
}

// A menu caption shows "&" as the mnemonic mark: a path's own is doubled.
QString recentCaption(int number, const QString& path)
{
    QString shown = QDir::toNativeSeparators(path);
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    // The path goes in last, so a "%1" within it is not taken for a place marker. Number 1 and
    // R&D.mdb give "&1 R&&D.mdb".
    return QStringLiteral("&%1 %2").arg(number).arg(shown);
}
}

BookOpenerWidgets BookOpenerWidgets::of(const MainControls& window)
{
    return BookOpenerWidgets { { window.mnuBook[1], window.mnuBook[2], window.mnuBook[3], window.mnuBook[4],
                                   window.mnuBook[5] },
        window.mnuBook[6] };
}

BookOpener::BookOpener(AppContext& context, Book& book, frmMain& window, BookOpenerWidgets widgets,
    NoteKeeper& keeper, PageView& page, QObject* parent)
    : QObject(parent)
    , m_ctx(context)
    , m_book(book)
    , m_window(window)
    , m_w(widgets)
    , m_keeper(keeper)
    , m_page(page)
{
    connect(&m_window, &frmMain::openBookRequested, this, &BookOpener::chooseBook);
    connect(&m_window, &frmMain::recentBookChosen, this, &BookOpener::chooseRecent);
    // The reader's own copy of a book that cannot be written is the one to come back to.
    connect(&m_keeper, &NoteKeeper::bookMoved, this, &BookOpener::remember);
    // remember refreshes the menu itself; without an open book the stored list still has to be
    // shown.
    if (!m_book.path().isEmpty())
        remember(m_book.path());
    else
        refreshMenu();
}

void BookOpener::refreshMenu()
{
    const QStringList& books = m_ctx.settings.recentBooks;
    for (int i = 0; i < int(m_w.mnuRecent.size()); ++i) {
        QAction* entry = m_w.mnuRecent[size_t(i)];
        // With two books listed, entries 0 and 1 are numbered 1 and 2, and entries 2 to 4 are
        // blanked and hidden.
        const bool shown = i < books.size();
        entry->setText(shown ? recentCaption(i + 1, books[i]) : QString());
        entry->setToolTip(shown ? QDir::toNativeSeparators(books[i]) : QString());
        entry->setVisible(shown);
    }
}

void BookOpener::remember(const QString& path)
{
    QStringList& books = m_ctx.settings.recentBooks;
    const QString full = fullPath(path);
    // Dropping the file under whatever spelling it was listed keeps it from appearing twice: A, B,
    // C becomes B, A, C when B is remembered.
    books.erase(
        std::remove_if(books.begin(), books.end(), [&](const QString& b) { return sameFile(b, full); }),
        books.end());
    books.prepend(full);
    while (books.size() > StoredSettings::kRecentBooks)
        books.removeLast();
    refreshMenu();
}

void BookOpener::forget(const QString& path)
{
    // Matched by exact text, unlike in remember, so the caller must pass the entry as it is
    // listed.
    m_ctx.settings.recentBooks.removeAll(path);
    refreshMenu();
}

void BookOpener::chooseBook()
{
    CommonDialog* dialog = m_ctx.cdlPrint;
    if (!dialog)
        return;
    // The dialog is shared with the export, whose last file name it keeps.
    const CommonDialogProperties kept = *dialog;
    dialog->CancelError = false;
    dialog->DialogTitle = QStringLiteral("Open Book");
    dialog->Filter = QStringLiteral("Book (*.mdb)|*.mdb|All Files (*.*)|*.*");
    dialog->InitDir = QFileInfo(m_book.path()).absolutePath();
    dialog->FileName.clear();
    const bool chosen = dialog->ShowOpen();
    // Read before the kept properties go back, since they overwrite FileName.
    const QString path = dialog->FileName;
    static_cast<CommonDialogProperties&>(*dialog) = kept;
    if (chosen && !path.isEmpty())
        openBook(path);
}

void BookOpener::chooseRecent(int index)
{
    const QStringList& books = m_ctx.settings.recentBooks;
    if (index < 0 || index >= books.size())
        return;
    openBook(books[index], true);
}

bool BookOpener::openBook(const QString& path, bool fromList)
{
    const QString full = fullPath(path);
    if (sameFile(full, m_book.path()))
        return true; // open already

    // Checked as at start-up, before anything of the open book changes.
    QString refused;
    if (QFileInfo(full).isDir()) {
        refused = QDir::toNativeSeparators(full) + QStringLiteral(" is a folder, not a book file.");
    } else if (!FileExists(full)) {
        refused = QStringLiteral("Unable to find: ") + QDir::toNativeSeparators(full);
    } else {
        try {
            // This Book ends with the block, so a bad file throws here while the open book is
            // untouched.
            Book trial;
            trial.setPath(full);
            trial.open();
        } catch (const BookError& error) {
            refused = error.message();
        } catch (const CriteriaError& error) {
            refused = error.message();
        }
    }
    if (!refused.isEmpty()) {
        if (fromList) {
            forget(path);
            refused += QStringLiteral("\r\n\r\nIt is taken off the list of recent books.");
        }
        m_ctx.prompter->message(
            refused + QStringLiteral("\r\n\r\nThe book open now stays open."), MsgIcon::Exclamation);
        return false;
    }

    // Must come before setPath, because the pending note is written through the open book's
    // cursor.
    if (!m_keeper.settleForSwitch())
        return false;

    const QString previous = m_book.path();
    m_keeper.leaveBook();
    {
        // The note is written or kept by now; the old file's refusal is no news.
        const QSignalBlocker quiet(&m_book.cursor());
        m_book.setPath(full);
    }
    m_ctx.flags.gQueryActive = false;
    if (!m_page.open()) {
        // Changed since the check: the last book again, from its first page.
        m_book.setPath(previous);
        m_page.open();
        m_keeper.bookOpened();
        m_ctx.bookChanges->opened();
        return false;
    }
    // Listed after the page has opened, so a book that fails there does not enter the list.
    remember(full);
    m_ctx.bookChanges->opened();
    // Checks the new book for writing and may show messages, by when the page is already open.
    m_keeper.bookOpened();
    return true;
}
