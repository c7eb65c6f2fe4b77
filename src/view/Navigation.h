// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Moving through the book from the main window: the page scroll bar and its
// LOCATE marker, the section list, the Sections-per-page and Font Size
// submenus, and the Tools entry that opens the Go to page dialog.

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>

struct AppContext;
struct MainControls;
class Book;
class frmGoto;
class frmMain;
class QAction;
class QComboBox;
class QPushButton;
class QScrollBar;
class RecordCursor;

// What navigation works on in the main window.
struct NavigationWidgets {
    QScrollBar* hsbMain = nullptr;
    QPushButton* cmdLocate = nullptr;
    QComboBox* cmbGoto = nullptr;
    std::array<QAction*, 11> mnuPara {}; // 1 to 10
    std::array<QAction*, 5> mnuFont {};
    static NavigationWidgets of(const MainControls& window);
};

class Navigation : public QObject {
    Q_OBJECT
public:
    // The window for its commands, its frames' layout and as the dialog's owner.
    Navigation(AppContext& context, Book& book, frmMain& window, NavigationWidgets widgets,
        QObject* parent = nullptr);

    // Puts the cursor on the first section of page n or of one of the ten
    // pages after it; silent, and the page stays when none has a section.
    void ForwardPageSearch(int page);

    // The scroll bar's Scroll (thumb dragged to value) and Change events.
    void hsbMainScroll(int value);
    void hsbMainChange(int value);
    // The reader chose entry `index` of the section list.
    void cmbGotoClick(int index);
    void mnuParaClick(int index); // 1 to 10
    void mnuFontClick(int index); // 0 to 4
    // Opens the Go to page dialog, or brings the open one to the front.
    frmGoto* showGoto();
    frmGoto* gotoDialog() const; // the open one, or null

    // The check mark on Sections-per-page item i alone (also for the options dialog).
    void checkSectionsPerPage(int index);

    // "Page", then the number with a blank in its sign place: "Page  40".
    static QString locateCaption(int page);
    // The points of Font Size item i: 10, 14, 17, 24 or 30; 0 for no item.
    static int fontSizeOfItem(int index);

private:
    RecordCursor& cursor() const;

    AppContext& m_ctx;
    Book& m_book;
    frmMain& m_window;
    NavigationWidgets m_w;
    QPointer<frmGoto> m_goto;
};
