// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Notes and bookmarks from the main window: the Tools entry that opens the
// note search, and the BookMark menu with its entries for the bookmarks, the
// jump to one, and the two bookmark dialogs. (The note itself is kept by
// NoteKeeper.)

#include <QObject>
#include <array>

struct AppContext;
struct MainControls;
class Book;
class RecordCursor;
class QAction;
class QPlainTextEdit;
class frmAddBookMark;
class frmBookMark;
class frmMain;
class frmNoteSearch;

// What notes and bookmarks work on in the main window: the note box, which
// the note search highlights in, and the BookMark menu.
struct NotesWidgets {
    QPlainTextEdit* txtNote = nullptr;
    std::array<QAction*, 12> mnuBookMark {};
    static NotesWidgets of(const MainControls& window);
};

class Notes : public QObject {
    Q_OBJECT
public:
    // Builds the bookmark entries of the menu at once.
    // The window for its commands and as the dialogs' owner.
    Notes(AppContext& context, Book& book, frmMain& window, NotesWidgets widgets, QObject* parent = nullptr);

    // Rebuilds the BookMark menu's entries 3 to 11 from the bookmark slots.
    void CreateMenu();

    // Moves the reading view to the bookmark of menu entry `index` (3 to 11).
    void jumpToBookmark(int index);

    frmNoteSearch* showNoteSearch();
    frmAddBookMark* showAddBookmark();
    frmBookMark* showEditBookmarks();

private:
    RecordCursor& cursor() const;

    AppContext& m_ctx;
    Book& m_book;
    frmMain& m_window;
    NotesWidgets m_w;
};
