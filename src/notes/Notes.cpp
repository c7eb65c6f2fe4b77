// SPDX-License-Identifier: GPL-3.0-or-later
#include "Notes.h"

#include "AppContext.h"
#include "Book.h"
#include "BookTable.h"
#include "BookmarkSlots.h"
#include "CriteriaError.h"
#include "Prompter.h"
#include "RecordCursor.h"
#include "frmAddBookMark.h"
#include "frmBookMark.h"
#include "frmMain.h"
#include "frmNoteSearch.h"

#include <QMenu>

NotesWidgets NotesWidgets::of(const MainControls& window)
{
    return NotesWidgets { window.txtNote, window.mnuBookMark };
}

Notes::Notes(AppContext& context, Book& book, frmMain& window, NotesWidgets widgets, QObject* parent)
    : QObject(parent)
    , m_ctx(context)
    , m_book(book)
    , m_window(window)
    , m_w(widgets)
{
    // The separator under the two commands stays while no bookmark is kept,
    // so the menu always shows its two parts.
    // Room under the menu's last entry, so that a separator that ends the
    // menu is a line of its own and not one more edge of the popup's frame.
    if (auto* menu = m_window.findChild<QMenu*>(QStringLiteral("menuBookMark"))) {
        menu->setSeparatorsCollapsible(false);
        menu->setContentsMargins(0, 0, 0, 4);
    }

    connect(&m_window, &frmMain::noteSearchRequested, this, &Notes::showNoteSearch);
    connect(&m_window, &frmMain::addBookmarkRequested, this, &Notes::showAddBookmark);
    connect(&m_window, &frmMain::editBookmarksRequested, this, &Notes::showEditBookmarks);
    connect(&m_window, &frmMain::bookmarkChosen, this, &Notes::jumpToBookmark);
    // The note search walks the last book's notes, and the add dialog names
    // one of its sections: both close. The bookmarks stay, in the settings.
    connect(m_ctx.bookChanges.get(), &BookChanges::bookOpened, this, [this] {
        for (QWidget* window : m_window.findChildren<frmNoteSearch*>())
            window->close();
        for (QWidget* window : m_window.findChildren<frmAddBookMark*>())
            window->close();
    });
    CreateMenu();
}

RecordCursor& Notes::cursor() const
{
    return m_book.cursor();
}

void Notes::CreateMenu()
{
    for (int entry = 3; entry <= 11; ++entry) {
        m_w.mnuBookMark[size_t(entry)]->setText(QString());
        m_w.mnuBookMark[size_t(entry)]->setVisible(false);
    }
    const Bookmarks& bookmarks = m_ctx.settings.bookmarks;
    for (int n = 0; n < BookmarkSlots::kUsable; ++n) {
        const BookmarkSlot& slot = bookmarks[size_t(n)];
        if (slot.Text.isEmpty())
            continue;
        QAction* entry = m_w.mnuBookMark[size_t(3 + n)];
        entry->setText(BookmarkSlots::menuCaption(slot));
        entry->setVisible(true);
    }
}

void Notes::jumpToBookmark(int index)
{
    const int n = index - 3;
    if (n < 0 || n >= BookmarkSlots::kUsable)
        return;
    const BookmarkSlot& slot = m_ctx.settings.bookmarks[size_t(n)];
    // The slot comes from the settings file, which anyone can edit: only a
    // record ID goes into the criteria, never the text as it stands.
    const std::optional<int> id = BookmarkSlots::recordId(slot);
    if (!id) {
        m_ctx.prompter->message(
            QStringLiteral("This bookmark does not name a section of the book: its record ID "
                           "is \"%1\". Use the BOOKMARK menu to remove it.")
                .arg(slot.ID),
            MsgIcon::Exclamation);
        return;
    }
    // Bookmarks are kept in the settings, not with a book: one made in another
    // book may name a section this one lacks.
    if (const BookTable* table = cursor().table()) {
        bool there = false;
        for (int row = 0; row < table->rowCount() && !there; ++row)
            there = table->id(row) == *id;
        if (!there) {
            m_ctx.prompter->message(
                QStringLiteral("The bookmark \"%1\" is for a section that is not in the open book "
                               "(record ID %2); it may belong to another book. Use the BOOKMARK menu to "
                               "remove it.")
                    .arg(slot.Text.trimmed())
                    .arg(*id),
                MsgIcon::Exclamation);
            return;
        }
    }
    try {
        cursor().findFirst(QStringLiteral("ID = ") + QString::number(*id));
    } catch (const CriteriaError& error) {
        m_ctx.prompter->message(error.message(), MsgIcon::Exclamation);
    }
}

frmNoteSearch* Notes::showNoteSearch()
{
    return frmNoteSearch::open(m_ctx, cursor(), m_w.txtNote, &m_window, [this] {
        if (!m_ctx.display().ViewNote)
            m_window.viewMenu(2);
    });
}

frmAddBookMark* Notes::showAddBookmark()
{
    return frmAddBookMark::open(
        m_ctx, cursor(), [this] { CreateMenu(); }, &m_window);
}

frmBookMark* Notes::showEditBookmarks()
{
    return frmBookMark::open(
        m_ctx, [this] { CreateMenu(); }, &m_window);
}
