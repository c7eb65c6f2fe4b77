// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmMain.h"

#include "AppContext.h"
#include "Book.h"
#include "BookLocator.h"
#include "CaptionFit.h"
#include "CommonDialog.h"
#include "DataControl.h"
#include "DisplayLook.h"
#include "FillTables.h"
#include "FrameStyle.h"
#include "MenuShortcutGuard.h"
#include "PageScrollBar.h"
#include "Prompter.h"
#include "SettingsStore.h"
#include "Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <cstdio>

namespace {
// The main window builds its controls in twips, keeps the same figures in a layout record, and
// then sets up fonts, menus, tab order and shortcuts. load() settles which book to open, fills the
// section list and applies the display settings; when it returns false, no book path was set.
// Leaving goes through closeEvent() and shutdown(), which deal with the note before the settings
// and may keep the window open. Flags carry the state of that exit: whether it is under way,
// whether anybody can answer, and whether it is decided.
template <typename W> W* place(W* widget, const QString& name, int left, int top, int width, int height)
{
    widget->setObjectName(name);
    widget->setGeometry(Twips::rect(left, top, width, height));
    return widget;
}

QString indexed(const char* name, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// The frames' rows as first laid out; the layout moves the frames up and down only.
constexpr int kFrameTop = 2205;
constexpr int kFrameHeight = 1095;
}

frmMain::frmMain(AppContext& ctx, Book& book, QWidget* parent)
    : QMainWindow(parent)
    , m_ctx(ctx)
    , m_book(book)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kTitle);
    // Its icon is the application's (drawn once, in main).
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);

    // The order counts: fitFrames() measures the frames and buttons made by buildControls() and
    // adds cmbGoto, which setTabChain() then links. Called sooner, a step would use a control that
    // does not exist yet.
    buildControls();
    fitFrames();
    buildMenus();
    setTabChain();

    m_shortcutGuard = new MenuShortcutGuard(menuBar(), this);
    for (QObject* box :
        { static_cast<QObject*>(txtMain), static_cast<QObject*>(txtNote), static_cast<QObject*>(txtFind) })
        m_shortcutGuard->guard(box);

    setMinimumSize(Twips::toPixels(1000), Twips::toPixels(1000));
    m_client->installEventFilter(this);
}

frmMain::~frmMain() = default;

void frmMain::buildControls()
{
    famHidden = place(new QGroupBox(m_client), QStringLiteral("famHidden"), 0, 0, 9240, 2155);
    famHidden->setAccessibleName(QStringLiteral("Page and note"));

    txtMain = place(new QPlainTextEdit(famHidden), QStringLiteral("txtMain"), 50, 150, 9140, 1090);
    txtMain->setReadOnly(true);
    // Must follow setReadOnly(), which sets interaction flags of its own and would leave selecting
    // to the mouse alone.
    txtMain->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtMain->setFocusPolicy(Qt::StrongFocus);
    txtMain->setTabChangesFocus(true);
    txtMain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMain->setAccessibleName(QStringLiteral("Page text"));

    cmdBar = place(new QPushButton(QStringLiteral("Enter note here"), famHidden), QStringLiteral("cmdBar"),
        50, 1240, 9140, 195);
    // The bar is a splitter, not a command: the pointer moves it, and a click
    // hands the focus to the note box.
    cmdBar->setFocusPolicy(Qt::NoFocus);
    cmdBar->setMouseTracking(true);
    cmdBar->setAccessibleName(QStringLiteral("Note bar"));
    cmdBar->setAccessibleDescription(QStringLiteral("Drag up or down to change the height of the note box"));
    cmdBar->installEventFilter(this);

    txtNote = place(new QPlainTextEdit(famHidden), QStringLiteral("txtNote"), 50, 1435, 9140, 700);
    txtNote->setPlainText(QStringLiteral("Enter Your Note Here\n"));
    // Otherwise Tab would type a tab character into the note and the tab chain would end here.
    txtNote->setTabChangesFocus(true);
    txtNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtNote->setAccessibleName(QStringLiteral("Note on this section"));

    famTextToLookFor = place(new QGroupBox(QStringLiteral("Text to look for"), m_client),
        QStringLiteral("famTextToLookFor"), 0, kFrameTop, 3510, kFrameHeight);
    txtFind = place(new QLineEdit(famTextToLookFor), QStringLiteral("txtFind"), 120, 240, 2175, 285);
    txtFind->setAccessibleName(QStringLiteral("Text to look for"));
    optFind[0] = place(new QRadioButton(QStringLiteral("Whole Word"), famTextToLookFor),
        indexed("optFind", 0), 2280, 160, 1200, 195);
    optFind[1] = place(new QRadioButton(QStringLiteral("Any Part"), famTextToLookFor), indexed("optFind", 1),
        2280, 360, 1200, 195);
    optFind[1]->setChecked(true);
    // One tab stop for the pair, at the chosen one; the arrow keys move between them.
    for (QRadioButton* option : optFind) {
        connect(option, &QRadioButton::toggled, this,
            [option](bool checked) { option->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus); });
        // The second button was checked before the connection was made, so the starting state has
        // to be applied by hand.
        option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
    // The index order is not the order on screen: Next has index 0 but stands at 960, to the right
    // of Previous, index 1, at 120.
    static const struct {
        const char* caption;
        int left;
    } finds[4] = { { "&Next", 960 }, { "&Previous", 120 }, { "&First", 1800 }, { "&Last", 2640 } };
    for (int i = 0; i < 4; ++i)
        cmdFind[i] = place(new QPushButton(QString::fromLatin1(finds[i].caption), famTextToLookFor),
            indexed("cmdFind", i), finds[i].left, 600, 800, 375);

    famMove = place(new QGroupBox(QStringLiteral("Moving between pages"), m_client),
        QStringLiteral("famMove"), 3570, kFrameTop, 3045, kFrameHeight);
    datMain
        = place(new DataControl(m_book.cursor(), famMove), QStringLiteral("datMain"), 120, 250, 2790, 300);
    datMain->setCaption(QStringLiteral("Click to move around"));
    datMain->setAccessibleName(QStringLiteral("Click to move around"));
    hsbMain = place(new PageScrollBar(famMove), QStringLiteral("hsbMain"), 120, 735, 2790, 255);
    hsbMain->setSingleStep(1);
    hsbMain->setPageStep(5);
    hsbMain->setValue(1);
    hsbMain->setFocusPolicy(Qt::StrongFocus);
    hsbMain->setAccessibleName(QStringLiteral("Page"));
    hsbMain->setAccessibleDescription(QStringLiteral("The page of the printed book to move to"));

    famQuery = place(new QGroupBox(QStringLiteral("Query"), m_client), QStringLiteral("famQuery"), 6720,
        kFrameTop, 1110, kFrameHeight);
    cmdQuery[0] = place(
        new QPushButton(QStringLiteral("&Query"), famQuery), indexed("cmdQuery", 0), 130, 255, 855, 330);
    cmdQuery[1] = place(
        new QPushButton(QStringLiteral("&UnQuery"), famQuery), indexed("cmdQuery", 1), 135, 660, 855, 330);

    famGoTo = place(new QGroupBox(QStringLiteral("To Section..."), m_client), QStringLiteral("famGoTo"), 7920,
        kFrameTop, 1215, kFrameHeight);
    // cmbGoto comes once the frames have their font (see fitFrames).
    cmdGoTo = place(
        new QPushButton(QStringLiteral("&Headers"), famGoTo), QStringLiteral("cmdGoTo"), 90, 645, 975, 330);

    // A marker over the scroll bar while its thumb is dragged; drawn above the frames.
    cmdLocate = place(new QPushButton(QStringLiteral("LOCATE"), m_client), QStringLiteral("cmdLocate"), 3570,
        kFrameTop + 735 - 330 + 20, 1380, 330);
    // The marker's top is 2205 + 735 - 330 + 20 = 2630. Its foot, at 2960, thus covers the upper
    // 20 twips of the scroll bar, which begins at 2940 in the same coordinates.
    cmdLocate->setFocusPolicy(Qt::NoFocus);
    cmdLocate->setAccessibleName(QStringLiteral("Page marker"));
    cmdLocate->hide();
    cmdLocate->raise();

    // These repeat the figures given to place(), and the two must agree: MainFormResize() takes
    // what it does not compute, such as the height of the bar, from the layout it is handed.
    m_layout.famHidden = TwipsRect { 0, 0, 9240, 2155 };
    m_layout.txtMain = TwipsRect { 50, 150, 9140, 1090 };
    m_layout.cmdBar = TwipsRect { 50, 1240, 9140, 195 };
    m_layout.txtNote = TwipsRect { 50, 1435, 9140, 700 };
    m_layout.famTextToLookFor = TwipsRect { 0, kFrameTop, 3510, kFrameHeight };
    m_layout.famMove = TwipsRect { 3570, kFrameTop, 3045, kFrameHeight };
    m_layout.famQuery = TwipsRect { 6720, kFrameTop, 1110, kFrameHeight };
    m_layout.famGoTo = TwipsRect { 7920, kFrameTop, 1215, kFrameHeight };
}

void frmMain::fitFrames()
{
    auto* style = new FrameStyle;
    // QWidget::setStyle() does not take ownership, so the window becomes the parent that frees the
    // one style the frames share.
    style->setParent(this);
    for (QGroupBox* frame : { famHidden, famTextToLookFor, famMove, famQuery, famGoTo })
        frame->setStyle(style);

    // Buttons and options are measured too, although only the frames are given the new font: they
    // inherit it from the frame they stand in. famHidden has no caption and is left out.
    const QList<QWidget*> captioned { famTextToLookFor, famMove, famQuery, famGoTo, optFind[0], optFind[1],
        cmdFind[0], cmdFind[1], cmdFind[2], cmdFind[3], cmdQuery[0], cmdQuery[1], cmdGoTo };
    const qreal size = fittingPointSize(captioned, famMove->font().pointSizeF());
    for (QGroupBox* frame : { famTextToLookFor, famMove, famQuery, famGoTo }) {
        QFont font = frame->font();
        font.setPointSizeF(size);
        frame->setFont(font);
    }

    // Made after its frame has its font: a combo box told of a new font
    // builds its whole drop-down list there and then. It keeps its place
    // before the button among the frame's children.
    cmbGoto = place(new QComboBox(famGoTo), QStringLiteral("cmbGoto"), 120, 255, 990, 315);
    cmbGoto->setEditable(false);
    cmbGoto->setAccessibleName(QStringLiteral("Section"));
    cmbGoto->stackUnder(cmdGoTo);
}

// Pairs are linked from the front of the list, because setTabOrder() puts the second widget right
// behind the first. Previous comes before Next in the list, to follow their places from left to
// right.
void frmMain::setTabChain()
{
    QList<QWidget*> chain { txtMain, txtNote, txtFind, optFind[0], optFind[1], cmdFind[1], cmdFind[0],
        cmdFind[2], cmdFind[3] };
    if (datMain->focusPolicy() & Qt::TabFocus)
        chain.append(datMain);
    for (QWidget* part : datMain->findChildren<QWidget*>()) {
        if (part->focusPolicy() & Qt::TabFocus)
            chain.append(part);
    }
    chain << hsbMain << cmdQuery[0] << cmdQuery[1] << cmbGoto << cmdGoTo;
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

// Up to setPath() this can fail and return false; after that it always succeeds. The splash is
// closed here only when there is a message to show.
bool frmMain::load(QWidget* splash)
{
    FillTables(m_ctx);

    const QString path = m_ctx.bookToOpen();
    QString missing;
    if (!m_ctx.bookPath.isEmpty()) {
        if (QFileInfo(path).isDir())
            missing = path + QStringLiteral(" is a folder, not a book file.\r\n\r\n")
                + QStringLiteral("Please name the book file itself on the command line.");
        else if (!FileExists(path))
            missing = QStringLiteral("Unable to find: ") + path + QStringLiteral("\r\n\r\n")
                + QStringLiteral("Please check the book file named on the command line.");
    } else if (path.isEmpty()) {
        missing = bookNotFoundMessage(m_ctx.locations);
    }
    if (!missing.isEmpty()) {
        // The splash would stand over the message, both centred.
        if (splash)
            splash->close();
        if (m_ctx.prompter)
            m_ctx.prompter->message(missing, MsgIcon::Critical);
        return false;
    }
    m_book.setPath(path);

    // Filling the box can signal a change of index that is no choice of the reader's; the flag is
    // up for just that long.
    m_ctx.flags.gSuppressSectionClick = true;
    cmbGoto->clear();
    cmbGoto->addItems(m_ctx.SectionList);
    cmbGoto->setCurrentIndex(0);
    m_ctx.flags.gSuppressSectionClick = false;

    DisplaySettings& display = m_ctx.display();
    display.NoteHeight = 700;
    mnuView[2]->setChecked(display.ViewNote);

    // The bar was given the value 1 when it was built, which this range keeps. With a page step of
    // 5, one page forward from 1 is 6.
    hsbMain->setRange(1, 305);

    // The setting itself is the index, so a value such as 0 or 11 is passed over and checks no
    // item.
    if (display.ParagraphsPerPage >= 1 && display.ParagraphsPerPage <= 10)
        mnuPara[display.ParagraphsPerPage]->setChecked(true);

    // The available area keeps the window off the desktop's panels.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // An available area of 1920 by 1040 gives a window of 1882 by 988 at its top left corner.
        const QRect area = screen->availableGeometry();
        move(area.topLeft());
        resize(qRound(area.width() * 0.98), qRound(area.height() * 0.95));
    }

    // The splash stays up until the first page is on screen; whoever
    // shows the page closes it.
    applyDisplayToBoxes();
    return true;
}

void frmMain::applyDisplayToBoxes()
{
    const DisplaySettings& display = m_ctx.display();
    for (QPlainTextEdit* box : { txtMain, txtNote })
        applyDisplayLook(box, display);
}

// True means the window may go, even if saving failed and the reader chose to quit or could not be
// asked. The note comes first: if its callback returns false, the exit stops before the settings
// are written. The callback is told whether anybody is there to answer.
bool frmMain::shutdown()
{
    if (m_settleNote && !m_settleNote(m_unattended))
        return false;
    if (m_ctx.store && !m_ctx.store->SaveSettings(m_ctx.settings)) {
        // With nobody at the screen, the terminal or the session's log is
        // where the reader can learn of it.
        if (m_unattended) {
            std::fprintf(stderr, "corvessa: your settings could not be saved: %s\n",
                qPrintable(m_ctx.store->errorString()));
            m_lostAtEnd = true;
        } else if (m_ctx.prompter) {
            // The bookmarks are among them: the reader may free the disk
            // and quit again rather than lose them.
            const MsgAnswer answer = m_ctx.prompter->message(
                QStringLiteral("Your settings could not be saved.\r\n\r\n") + m_ctx.store->errorString()
                    + QStringLiteral("\r\n\r\nKeep Corvessa open so that your settings and bookmarks can "
                                     "still be saved? Choose No to quit and lose what changed in them "
                                     "since Corvessa started."),
                MsgIcon::Exclamation, MsgButtons::YesNo);
            if (answer == MsgAnswer::Yes)
                return false;
        }
    }
    return true;
}

void frmMain::saveUnattended()
{
    if (m_settleNote)
        m_settleNote(true);
    if (m_ctx.store)
        m_ctx.store->SaveSettings(m_ctx.settings);
}

// With no exit under way, close() takes the usual path, and the flag set first makes shutdown()
// write to stderr instead of asking. With one under way, closeEvent() would ignore another close,
// so the settings are saved here and the application is told to quit.
void frmMain::endUnattended()
{
    m_unattended = true;
    if (m_closing) {
        // The exit question about an unsaved note is open and nobody will
        // answer it: the note is kept by now, so save and leave.
        if (m_ctx.store && !m_ctx.store->SaveSettings(m_ctx.settings)) {
            std::fprintf(stderr, "corvessa: your settings could not be saved: %s\n",
                qPrintable(m_ctx.store->errorString()));
            m_lostAtEnd = true;
        }
        // closeEvent() is still waiting inside shutdown(); this makes it accept the close whatever
        // the open question returns.
        m_ended = true;
        QCoreApplication::quit();
        return;
    }
    close();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // A message box runs an event loop of its own, so a second close can arrive while shutdown()
    // waits for an answer. It is ignored, or the reader would be asked twice.
    if (m_closing) {
        event->ignore();
        return;
    }
    if (!m_ended) {
        m_closing = true;
        // The right-hand side is read after shutdown() has returned false. If endUnattended() set
        // m_ended during the question, it stays true and the window still closes.
        m_ended = shutdown() || m_ended;
        m_closing = false;
        if (!m_ended) {
            event->ignore();
            return;
        }
    }
    event->accept();
    // Asked for outright, since quitting on the last window closed can be switched off and another
    // window may still be open.
    QCoreApplication::quit();
}
