// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmMain.h"

#include "AppContext.h"
#include "Prompter.h"
#include "frmAbout.h"

#include <QMenu>
#include <QMenuBar>

namespace {
// Builds the main window's menu bar and turns a chosen item into a signal or a step of the
// window's own. fill() makes the items from Item lists, stores each under its index in the
// matching action array and connects all but separators to one handler per menu, which goes by
// that index. The index thus ties together the lists in buildMenus(), the arrays and the handlers:
// a number changed in one must change in the others.
struct Item {
    int index;
    const char* caption; // "-" for a separator
    QKeySequence shortcut = {};
};

// Appends to the menu in list order, so a further call on the same menu continues it. An index
// must be below N, since the array's operator[] does not check it; slots not listed keep what they
// had, which is null in a fresh array.
template <std::size_t N>
void fill(QMenu* menu, const char* arrayName, std::array<QAction*, N>& actions,
    std::initializer_list<Item> items, frmMain* window, void (frmMain::*handler)(int))
{
    for (const Item& item : items) {
        const QString caption = QString::fromUtf8(item.caption);
        QAction* action = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
        action->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(arrayName)).arg(item.index));
        if (!item.shortcut.isEmpty())
            action->setShortcut(item.shortcut);
        actions[item.index] = action;
        // A separator gets a slot and a name but no handler. The lambda keeps the index by value
        // because the Item list does not outlive the call, and naming the window as context ends
        // the connection with it.
        if (!action->isSeparator())
            QObject::connect(action, &QAction::triggered, window,
                [window, handler, index = item.index] { (window->*handler)(index); });
    }
}

QMenu* topMenu(QMenuBar* bar, const char* name, const QString& caption)
{
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    return menu;
}
}

void frmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));

    QMenu* file = topMenu(bar, "menuFile", QStringLiteral("&File"));
    fill(file, "mnuFile", mnuFile,
        {
            { 0, "&Print", QKeySequence(Qt::CTRL | Qt::Key_P) },
            { 1, "-" },
            { 2, "&Export to Text File", QKeySequence(Qt::CTRL | Qt::Key_T) },
            { 3, "-" },
        },
        this, &frmMain::fileMenu);
    // Another book, above Exit; Exit keeps its number in the File menu's
    // array, which its handler goes by.
    fill(file, "mnuBook", mnuBook,
        {
            // Ctrl+O is Tools, Options.
            { 0, "&Open Book...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O) },
            { 1, "" },
            { 2, "" },
            { 3, "" },
            { 4, "" },
            { 5, "" },
            { 6, "-" },
        },
        this, &frmMain::bookMenu);
    // The recent books, filled by whoever keeps the list.
    for (int i = 1; i <= 5; ++i)
        mnuBook[size_t(i)]->setVisible(false);
    // Writes slot 4 only; slots 0 to 3 keep the actions made above the book items.
    fill(file, "mnuFile", mnuFile, { { 4, "E&xit", QKeySequence(Qt::CTRL | Qt::Key_X) } }, this,
        &frmMain::fileMenu);

    fill(topMenu(bar, "menuEdit", QStringLiteral("&Edit")), "mnuEdit", mnuEdit,
        { { 0, "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C) } }, this, &frmMain::editMenu);

    QMenu* view = topMenu(bar, "menuView", QStringLiteral("&View"));
    fill(view, "mnuView", mnuView,
        {
            { 0, "&This text in new window...", QKeySequence(Qt::CTRL | Qt::Key_N) },
            { 1, "&Headers Index...", QKeySequence(Qt::CTRL | Qt::Key_H) },
            { 2, "&Note Window" },
            { 3, "-" },
        },
        this, &frmMain::viewMenu);
    mnuView[2]->setCheckable(true);
    mnuView[2]->setChecked(m_ctx.display().ViewNote);

    QMenu* para = view->addMenu(QStringLiteral("&Sections per page"));
    para->setObjectName(QStringLiteral("menuPara"));
    // The submenu's own action takes slot 4. It is not connected to viewMenu(), which has no case
    // for 4 or 5; the submenu's items have a handler of their own.
    mnuView[4] = para->menuAction();
    mnuView[4]->setObjectName(QStringLiteral("mnuView(4)"));
    for (int i = 1; i <= 10; ++i) {
        // Shift+F10 opens context menus on many desktops; "10" takes Shift+F11.
        const Qt::Key key = i < 10 ? Qt::Key(Qt::Key_F1 + i - 1) : Qt::Key_F11;
        const QByteArray caption = QByteArray::number(i);
        // One item per call, since caption and key are worked out in the loop: 1 gives Shift+F1, 9
        // gives Shift+F9. The caption buffer need only last for the call, as fill() copies it into
        // a QString.
        fill(para, "mnuPara", mnuPara, { { i, caption.constData(), QKeySequence(Qt::SHIFT | key) } }, this,
            &frmMain::paraMenu);
        mnuPara[i]->setCheckable(true);
    }

    QMenu* font = view->addMenu(QStringLiteral("&Font Size"));
    font->setObjectName(QStringLiteral("menuFont"));
    mnuView[5] = font->menuAction();
    mnuView[5]->setObjectName(QStringLiteral("mnuView(5)"));
    fill(font, "mnuFont", mnuFont,
        {
            { 0, "&Small" },
            { 1, "&Medium" },
            { 2, "&Large" },
            { 3, "&Extra Large" },
            { 4, "&Really too large" },
        },
        this, &frmMain::fontMenu);
    // fill() has set all five slots by now, so no entry is null; a loop over mnuPara or mnuTools
    // would meet an empty slot 0.
    for (QAction* action : mnuFont)
        action->setCheckable(true);

    fill(topMenu(bar, "menuTools", QStringLiteral("&Tools")), "mnuTools", mnuTools,
        {
            { 1, "&Options...", QKeySequence(Qt::CTRL | Qt::Key_O) },
            { 2, "-" },
            { 3, "&Find Your Note...", QKeySequence(Qt::CTRL | Qt::Key_Y) },
            { 4, "&Goto Page...", QKeySequence(Qt::Key_F5) },
            { 5, "-" },
            { 6, "&Feast Preparation Wizard..." },
        },
        this, &frmMain::toolsMenu);

    QMenu* bookMarks = topMenu(bar, "menuBookMark", QStringLiteral("&BookMark"));
    fill(bookMarks, "mnuBookMark", mnuBookMark,
        {
            { 0, "&Add Bookmark", QKeySequence(Qt::CTRL | Qt::Key_A) },
            { 1, "&Edit/Remove BookMarks" },
            { 2, "-" },
        },
        this, &frmMain::bookMarkMenu);
    for (int i = 3; i <= 11; ++i) {
        // Made up front without text and then hidden, so slots 3 to 11 hold an action from the
        // start; bookMarkMenu() passes their indexes on unchanged.
        fill(bookMarks, "mnuBookMark", mnuBookMark, { { i, "" } }, this, &frmMain::bookMarkMenu);
        mnuBookMark[i]->setVisible(false);
    }

    fill(topMenu(bar, "menuHelp", QStringLiteral("&Help")), "mnuHelp", mnuHelp,
        {
            { 0, "Other Bah\u00e1'\u00ed Software you can get!" },
            { 1, "-" },
            { 2, "&About..." },
        },
        this, &frmMain::helpMenu);
}

void frmMain::fileMenu(int index)
{
    switch (index) {
    case 0:
        Q_EMIT printRequested();
        break;
    case 2:
        Q_EMIT exportRequested();
        break;
    case 4:
        // close() sends a close event, so Exit leaves through closeEvent(), as the window's close
        // button does.
        close();
        break;
    }
}

// The menu counts the recent books from 1, the signal from 0: item 1 sends 0, the latest, and item
// 5 sends 4.
void frmMain::bookMenu(int index)
{
    if (index == 0)
        Q_EMIT openBookRequested();
    else if (index >= 1 && index <= 5)
        Q_EMIT recentBookChosen(index - 1);
}

void frmMain::editMenu(int index)
{
    if (index == 0)
        Q_EMIT copyRequested();
}

void frmMain::viewMenu(int index)
{
    switch (index) {
    case 0:
        Q_EMIT textWindowRequested();
        break;
    case 1:
        Q_EMIT headersIndexRequested();
        break;
    case 2: {
        DisplaySettings& display = m_ctx.display();
        display.ViewNote = !display.ViewNote;
        // A click has already flipped the check mark, a call from toolsMenu() has not; setting it
        // from ViewNote brings both to the same state. setChecked() does not emit triggered, so
        // this handler is not entered again.
        mnuView[2]->setChecked(display.ViewNote);
        resizeHandler();
        break;
    }
    }
}

// The index doubles as the number of sections: buildMenus() captions item 3 with 3.
void frmMain::paraMenu(int index)
{
    Q_EMIT sectionsPerPageChosen(index);
}

void frmMain::fontMenu(int index)
{
    Q_EMIT fontSizeChosen(index);
}

void frmMain::toolsMenu(int index)
{
    switch (index) {
    case 1:
        Q_EMIT optionsRequested();
        break;
    case 3:
        // The check mark mirrors ViewNote, so an unchecked item means the pane is hidden.
        // viewMenu(2) is a toggle, so it may be called only then; it runs before the signal, so
        // that listeners find the pane shown.
        if (!mnuView[2]->isChecked())
            viewMenu(2);
        Q_EMIT noteSearchRequested();
        break;
    case 4:
        Q_EMIT gotoPageRequested();
        break;
    case 6:
        Q_EMIT feastWizardRequested();
        break;
    }
}

void frmMain::bookMarkMenu(int index)
{
    if (index == 0)
        Q_EMIT addBookmarkRequested();
    else if (index == 1)
        Q_EMIT editBookmarksRequested();
    else if (index >= 3)
        Q_EMIT bookmarkChosen(index);
}

void frmMain::helpMenu(int index)
{
    if (index == 0) {
        // Without a prompter this item does nothing.
        if (m_ctx.prompter)
            m_ctx.prompter->message(catalogueMessage(), MsgIcon::Information);
    } else if (index == 2) {
        frmAbout::open(this);
    }
}

QString frmMain::catalogueMessage()
{
    return QStringLiteral("Corvessa comes with corvessa-book, a tool for the terminal that looks after your "
                          "books and notes:\r\n"
                          "\r\n"
                          "corvessa-book build: makes a book file (vorlend.mdb) from plain text\r\n"
                          "corvessa-book import: makes a book from an EPUB, ODT, DOCX, HTML, Markdown or "
                          "text file, from scripture (OSIS, USFM or an installed SWORD module) or from CSV, "
                          "or converts an Access book\r\n"
                          "corvessa-book export: writes the whole book with your notes as CSV\r\n"
                          "corvessa-book notes: writes your notes, as CSV or Markdown\r\n"
                          "corvessa-book merge-notes: carries your notes into another book file\r\n"
                          "corvessa-book check: tells what is wrong with a book file\r\n"
                          "\r\n"
                          "corvessa-book --help tells more.");
}
