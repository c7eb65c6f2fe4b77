// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the page and note boxes with the note bar between them,
// the four frames along the bottom, the menu bar, the layout, and shutdown.
// Commands that other parts of the program carry out are emitted as signals.

#include "MainLayout.h"

#include <QMainWindow>
#include <array>
#include <functional>

struct AppContext;
class Book;
class DataControl;
class MenuShortcutGuard;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

// The main window's controls. The window keeps them to itself; main()
// hands each controller the few it works on, in a struct of its own.
struct MainControls {
    QGroupBox* famHidden = nullptr;
    QPlainTextEdit* txtMain = nullptr;
    QPushButton* cmdBar = nullptr;
    QPlainTextEdit* txtNote = nullptr;
    QGroupBox* famTextToLookFor = nullptr;
    QLineEdit* txtFind = nullptr;
    std::array<QRadioButton*, 2> optFind {};
    std::array<QPushButton*, 4> cmdFind {};
    QGroupBox* famMove;
    DataControl* datMain;
    QScrollBar* hsbMain;
    QGroupBox* famQuery;
    std::array<QPushButton*, 2> cmdQuery {};
    QGroupBox* famGoTo;
    QComboBox* cmbGoto;
    QPushButton* cmdGoTo;
    QPushButton* cmdLocate;

    // Indexed as the menus number their items; separators included, Tools
    // has no item 0.
    std::array<QAction*, 5> mnuFile {};
    // Another book: 0 opens one, 1 to 5 the recent books, 6 the separator
    // above Exit.
    std::array<QAction*, 7> mnuBook {};
    std::array<QAction*, 1> mnuEdit {};
    std::array<QAction*, 6> mnuView {};
    std::array<QAction*, 11> mnuPara {}; // 1 to 10
    std::array<QAction*, 5> mnuFont {};
    std::array<QAction*, 7> mnuTools {}; // 1 to 6
    std::array<QAction*, 12> mnuBookMark {};
    std::array<QAction*, 3> mnuHelp {};
};

class frmMain : public QMainWindow, private MainControls {
    Q_OBJECT
public:
    frmMain(AppContext& ctx, Book& book, QWidget* parent = nullptr);
    ~frmMain() override;

    AppContext& context() { return m_ctx; }
    // For the wiring in main() (and the tests, which drive the real controls).
    const MainControls& controls() const { return *this; }

    // The window's load: tables, the book's path (the cursor is not opened
    // here), the section list, check marks, size and the display settings.
    // The splash stays up, for the first page to close; only a book that is
    // not found closes it, before saying so. False when there is no book: the
    // program ends without saving anything.
    bool load(QWidget* splash = nullptr);

    // Font and colours of the display settings onto txtMain, then txtNote.
    void applyDisplayToBoxes();

    // Minimum size, then MainFormResize; nothing while minimized.
    void resizeHandler();
    void MainFormResize();
    const MainLayout& layoutTwips() const { return m_layout; }

    // One handler per menu, branching on the item's index.
    void fileMenu(int index);
    void bookMenu(int index);
    void editMenu(int index);
    void viewMenu(int index);
    void paraMenu(int index);
    void fontMenu(int index);
    void toolsMenu(int index);
    void bookMarkMenu(int index);
    void helpMenu(int index);

    static QString catalogueMessage();

    // Ends the run as File, Exit does, for a caller with no reader to ask
    // (the session ending, a signal): no question and no message; notes the
    // book refuses go where the note settler keeps them.
    void endUnattended();
    // Saves what File, Exit saves (the note, or it is kept for the next
    // start; the settings), asking nothing, and stays open: the desktop session is
    // about to end and will say whether it does.
    void saveUnattended();
    bool hasEnded() const { return m_ended; }
    // Asked first at every end of the run, with whether a reader is there to
    // answer: settles the note (see NoteKeeper::settleForExit); false keeps
    // the window open.
    void setNoteSettler(std::function<bool(bool unattended)> settle) { m_settleNote = std::move(settle); }
    // An end nobody watched could not save the settings; the exit status
    // says so (the note's own loss is the note keeper's to tell).
    bool lostAtEnd() const { return m_lostAtEnd; }

Q_SIGNALS:
    void printRequested();
    void openBookRequested();
    void recentBookChosen(int index); // 0 for the latest
    void exportRequested();
    void copyRequested();
    void textWindowRequested();
    void headersIndexRequested();
    void sectionsPerPageChosen(int index);
    void fontSizeChosen(int index);
    void optionsRequested();
    void noteSearchRequested(); // the note pane is up by then
    void gotoPageRequested();
    void feastWizardRequested();
    void addBookmarkRequested();
    void editBookmarksRequested();
    void bookmarkChosen(int index); // 3 to 11

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void fitFrames();
    void buildMenus();
    void setTabChain();
    void applyLayout(const MainLayout& layout);
    bool noteBarEvent(QEvent* event);
    bool shutdown();

    AppContext& m_ctx;
    Book& m_book;
    QWidget* m_client;
    MenuShortcutGuard* m_shortcutGuard = nullptr;
    MainLayout m_layout;
    bool m_closing = false; // asking whether to quit
    bool m_ended = false; // settings saved; a later close only closes
    bool m_lostAtEnd = false;
    bool m_unattended = false;
    std::function<bool(bool unattended)> m_settleNote;
};
