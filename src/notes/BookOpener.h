// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File, Open Book and the recent books under it: another book chosen in the
// open dialog or from the list is checked as at start-up (a file that is not
// a book is refused with its reason, and the open book stays open), the note
// in the box is saved first, and the program goes on over the new book from
// its first section, the query cleared. The list of recent books lives in
// the settings; a listed book that is gone is refused and dropped.

#include <QObject>
#include <QString>
#include <array>

struct AppContext;
struct MainControls;
class Book;
class NoteKeeper;
class PageView;
class QAction;
class frmMain;

// The File menu's recent-book entries (items 5 to 9) and the separator under them.
struct BookOpenerWidgets {
    std::array<QAction*, 5> mnuRecent {};
    QAction* separator = nullptr;
    static BookOpenerWidgets of(const MainControls& window);
};

class BookOpener : public QObject {
    Q_OBJECT
public:
    // Puts the book open now at the head of the recent list.
    BookOpener(AppContext& context, Book& book, frmMain& window, BookOpenerWidgets widgets,
        NoteKeeper& keeper, PageView& page, QObject* parent = nullptr);

    // File, Open Book: the open dialog, then openBook.
    void chooseBook();
    // Recent entry `index`, 0 for the latest.
    void chooseRecent(int index);
    // False, with a message, when the file is not a book (the open book
    // stays), or when the reader keeps the open book for a note it refuses.
    bool openBook(const QString& path, bool fromList = false);

    void refreshMenu();

private:
    void remember(const QString& path);
    void forget(const QString& path);

    AppContext& m_ctx;
    Book& m_book;
    frmMain& m_window;
    BookOpenerWidgets m_w;
    NoteKeeper& m_keeper;
    PageView& m_page;
};
