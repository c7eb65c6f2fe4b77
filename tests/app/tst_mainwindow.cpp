// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataControl.h"
#include "FocusCues.h"
#include "ImmediateMnemonics.h"
#include "MainHarness.h"
#include "TestMain.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {
// A widget without an accessible interface gives a null pointer here, which turns into an empty
// string. The non-empty checks in accessibleNames then fail with the widget's name instead of
// crashing.
QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// "name|caption|shortcut" for each entry of a menu, separators as "-".
QStringList entries(const QMenu* menu)
{
    // Invisible actions are listed too, because QMenu::actions() does not filter them. That is why
    // unused book and bookmark slots show up as "mnuBook(1)||", with an empty caption and no
    // shortcut.
    QStringList result;
    for (const QAction* action : menu->actions()) {
        const QString caption = action->isSeparator() ? QStringLiteral("-") : action->text();
        // The three values go in through one arg() call, so a percent sign inside a caption is not
        // taken for a later placeholder. PortableText keeps the shortcut spelling independent of
        // the language the test runs in. The first File entry comes out as
        // "mnuFile(0)|&Print|Ctrl+P".
        result << QStringLiteral("%1|%2|%3")
                      .arg(action->objectName(), caption,
                          action->shortcut().toString(QKeySequence::PortableText));
    }
    return result;
}
}

// Qt Test runs each private slot as a test, and a slot with a twin ending in _data runs once per
// row of that table. Tests of the main window build their own MainHarness, so settings, typed text
// and focus do not carry over from one row to the next. Checks of construction read the window
// without showing it, while checks that depend on focus or key delivery need h.show() to succeed
// first. Commands are observed through signal spies, not through what they finally do.
class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A button's mnemonic presses it within the key's own handling, not
    // after Qt's 100 ms of showing it held down.
    void mnemonicPressesAtOnce_data()
    {
        // The columns must be declared in the order in which the rows stream their values, and
        // QFETCH must ask for them by the same name and type. The string literals become QString
        // because the column has that type.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::newRow("Find Next") << "cmdFind(0)" << int(Qt::Key_N);
        QTest::newRow("Find Last") << "cmdFind(3)" << int(Qt::Key_L);
        QTest::newRow("Query") << "cmdQuery(0)" << int(Qt::Key_Q);
        QTest::newRow("UnQuery") << "cmdQuery(1)" << int(Qt::Key_U);
    }
    void mnemonicPressesAtOnce()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        // Declared before the harness, the filter outlives the window. Being local, it also leaves
        // the application when the function ends, including when a failed check returns early, so
        // later tests run without it.
        ImmediateMnemonics mnemonics;
        qApp->installEventFilter(&mnemonics);
        MainHarness h;
        QVERIFY(h.show());
        auto* pressed = h.window->findChild<QPushButton*>(button);
        QVERIFY(pressed);
        QSignalSpy clicked(pressed, &QAbstractButton::clicked);
        // The key goes to the window and not to the button, so a click can come only by way of the
        // mnemonic. The count is read straight after, with no wait, which is what makes a delayed
        // press fail.
        QTest::keyClick(h.window.get(), Qt::Key(key), Qt::AltModifier);
        QCOMPARE(clicked.count(), 1);
        // 150 ms is longer than the 100 ms for which Qt would show the button held down, so a
        // second, delayed click would have arrived by the next check.
        QTest::qWait(150); // nothing more comes of it later
        QCOMPARE(clicked.count(), 1);
        // The test is about the press alone, so messages gathered by the prompter are dropped
        // without being looked at.
        h.prompter.messages.clear();
    }

    // A menu and a button of the main window that share a key: the menu
    // opens at every press, on its first item, and the button is neither
    // pressed nor focused.
    void menuWinsASharedMnemonic_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        // The clash is between "&File" and the "&First" of cmdFind(2), both Alt+F. In the next row
        // it is between "&Help" and the "&Headers" of cmdGoTo, both Alt+H.
        QTest::newRow("File, not First") << "&File"
                                         << "cmdFind(2)" << int(Qt::Key_F);
        QTest::newRow("Help, not Headers") << "&Help"
                                           << "cmdGoTo" << int(Qt::Key_H);
    }
    void menuWinsASharedMnemonic()
    {
        QFETCH(QString, menu);
        QFETCH(QString, button);
        QFETCH(int, key);
        ImmediateMnemonics mnemonics;
        qApp->installEventFilter(&mnemonics);
        MainHarness h;
        QVERIFY(h.show());
        auto* other = h.window->findChild<QPushButton*>(button);
        QVERIFY(other);
        // This proves that the clash exists before testing who wins it. If the button's caption
        // lost its shared letter, the rest would pass without testing anything.
        QVERIFY(QKeySequence::mnemonic(other->text()) == QKeySequence(Qt::ALT | Qt::Key(key)));
        QSignalSpy clicked(other, &QAbstractButton::clicked);
        QMenu* opened = nullptr;
        // The menu is found by its title with the ampersand included, so the text in the table
        // must match exactly. With no match the pointer stays null and the check after the loop
        // stops the test.
        for (QAction* title : h.window->menuBar()->actions()) {
            if (title->text() == menu)
                opened = title->menu();
        }
        QVERIFY(opened);
        // Qt hands an ambiguous shortcut to its owners in turn, so one press could reach the menu
        // by luck. Three presses show that the button never gets a turn.
        for (int press = 0; press < 3; ++press) {
            // Each round starts from the page text, so the button cannot hold the focus from
            // before and the focus check below speaks for this press only.
            h.window->controls().txtMain->setFocus();
            QTest::keyClick(h.window.get(), Qt::Key(key), Qt::AltModifier);
            QTRY_VERIFY(opened->isVisible());
            QCOMPARE(opened->activeAction(), opened->actions().value(0)); // as a menu's own key opens it
            QVERIFY(!other->hasFocus());
            // The menu must be seen to close before the next round, or the next visibility check
            // would be met by the menu left open from this one.
            opened->hide();
            QTRY_VERIFY(!opened->isVisible());
        }
        QCOMPARE(clicked.count(), 0);
    }

    // An Alt+letter that no control of the window has is not typed into the
    // box with the focus (the note box saves what it is given); one that a
    // button has still presses it.
    void strayMnemonicTypesNothing()
    {
        ImmediateMnemonics mnemonics;
        qApp->installEventFilter(&mnemonics);
        MainHarness h;
        QVERIFY(h.show());
        QPlainTextEdit* note = h.window->controls().txtNote;
        QLineEdit* find = h.window->controls().txtFind;
        // The note box already holds text, so typing goes at its end and only the last three
        // characters are compared. The find box is compared whole.
        note->moveCursor(QTextCursor::End);
        // The element type is spelled out because the two boxes are of different classes, and a
        // plain braced list of them would not compile.
        for (QWidget* box : std::initializer_list<QWidget*> { note, find }) {
            box->setFocus();
            QTest::keyClicks(box, QStringLiteral("ab"));
            // The stray keys fall between "ab" and "c". A typed letter would give something like
            // "abzc", while a box that stopped taking input would lack the "c", so "abc" rules out
            // both. The second key adds Shift, to cover capital letters.
            QTest::keyClick(box, Qt::Key_Z, Qt::AltModifier);
            QTest::keyClick(box, Qt::Key_G, Qt::AltModifier | Qt::ShiftModifier);
            QTest::keyClicks(box, QStringLiteral("c"));
        }
        QCOMPARE(note->toPlainText().right(3), QStringLiteral("abc"));
        QCOMPARE(find->text(), QStringLiteral("abc"));

        // The same filter that swallows stray letters must let this one through. Alt+N belongs to
        // the "&Next" button, so it is sent to the find box and has to click the button while
        // leaving the text as it was.
        QSignalSpy clicked(h.window->controls().cmdFind[0], &QAbstractButton::clicked);
        QTest::keyClick(find, Qt::Key_N, Qt::AltModifier);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(find->text(), QStringLiteral("abc"));
        h.prompter.messages.clear();
    }

    // Where two buttons share a mnemonic, it moves the focus between them
    // and presses neither, as Qt does.
    void sharedMnemonicOnlyMovesTheFocus()
    {
        ImmediateMnemonics mnemonics;
        qApp->installEventFilter(&mnemonics);
        // A bare window with two buttons is used here, so that no menu or other control can take
        // part in the clash over Alt+S.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* one = new QPushButton(QStringLiteral("&Same"), &window);
        auto* two = new QPushButton(QStringLiteral("&Second"), &window);
        layout->addWidget(one);
        layout->addWidget(two);
        QVERIFY(showActive(&window));
        QSignalSpy firstClicked(one, &QAbstractButton::clicked);
        QSignalSpy secondClicked(two, &QAbstractButton::clicked);
        QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
        // The wait leaves time for a click that Qt delays while showing a button held down, so the
        // zero below also covers late presses.
        QTest::qWait(150);
        // Counts cannot be negative, so a sum of 0 means that neither button was clicked.
        QCOMPARE(firstClicked.count() + secondClicked.count(), 0);
        // Either button is accepted, since the test does not depend on which of the two gets the
        // first turn.
        QVERIFY(one->hasFocus() || two->hasFocus());
    }

    // A window opened by a key draws its focus frame at once, and so does
    // one whose focus a key moves (a wizard's Next by Alt+N); one opened by
    // a click does not, nor one brought to the front (as a click on its
    // title bar, which the program never sees, does), and a click hides the
    // frame again.
    void focusIsShownAfterAKey()
    {
        FocusCues cues;
        qApp->installEventFilter(&cues);
        MainHarness h;
        QVERIFY(h.show());
        // The window member must stay first: the combo and the button take it as their parent
        // while the members are initialised in order. Those two are heap children that the window
        // deletes, while the window itself is a plain member. Dialogs must therefore be declared
        // after the harness, so that they are destroyed before the main window, which would
        // otherwise try to delete them as its children.
        struct Dialog {
            QDialog window;
            QComboBox* combo = new QComboBox(&window);
            QPushButton* button = new QPushButton(QStringLiteral("Go"), &window);
            explicit Dialog(QWidget* parent)
                : window(parent)
            {
                auto* layout = new QVBoxLayout(&window);
                layout->addWidget(combo);
                layout->addWidget(button);
                // Every dialog gets the same single item, so grabbed pictures of two combos can
                // differ only by how they are drawn, not by what they contain.
                combo->addItem(QStringLiteral("4"));
                window.setFocusProxy(combo);
            }
            // Qt's styles consult this attribute of the top-level window when deciding whether to
            // draw a focus frame, so it is read from the window and not from the combo.
            bool shows() const { return window.testAttribute(Qt::WA_KeyboardFocusChange); }
        };
        QPlainTextEdit* page = h.window->controls().txtMain;
        Dialog byKey(h.window.get());
        QAction open(h.window.get());
        open.setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_F12); // a key no menu has
        // The action sits in no menu, so its shortcut works only once it has been added to a
        // widget of the active window.
        h.window->addAction(&open);
        connect(&open, &QAction::triggered, &byKey.window, &QWidget::show);
        QTest::keyClick(page, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
        // Activation and focus arrive through the event loop, so both are waited for before the
        // attribute and the picture are read. Reading earlier could catch the combo without focus.
        QVERIFY(QTest::qWaitForWindowActive(&byKey.window));
        QTRY_VERIFY(byKey.combo->hasFocus());
        QVERIFY(byKey.shows());
        // This picture, taken with the frame showing, is the reference for both comparisons
        // further down.
        const QImage framed = byKey.combo->grab().toImage();
        byKey.window.hide();

        Dialog byMouse(h.window.get());
        // The click goes to the viewport because that is the widget of a scrolling text box that
        // receives mouse events. It makes a mouse action the last input before the second dialog
        // opens, replacing the earlier key.
        QTest::mouseClick(page->viewport(), Qt::LeftButton);
        byMouse.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&byMouse.window));
        QTRY_VERIFY(byMouse.combo->hasFocus());
        QVERIFY(!byMouse.shows());
        // Besides checking this dialog, the comparison shows that the frame is visible in a grab
        // at all. Without a difference here, the equality checked later would prove nothing.
        QVERIFY(byMouse.combo->grab().toImage() != framed); // the frame is what differs

        // The button stands in for a wizard page change: clicking it sends the focus to the combo
        // from code, without a focus reason that mentions the keyboard.
        connect(byMouse.button, &QAbstractButton::clicked, byMouse.combo, [&] { byMouse.combo->setFocus(); });
        // Focus is given with a mouse reason because a Tab or shortcut reason would make Qt turn
        // the frame on by itself. Only the Space that follows may do it.
        byMouse.button->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(byMouse.button, Qt::Key_Space);
        QTRY_VERIFY(byMouse.combo->hasFocus());
        QVERIFY(byMouse.shows());
        QCOMPARE(byMouse.combo->grab().toImage(), framed);
        // The frame has to go at the press, so it is checked before the release. The release then
        // completes a click, which runs the connection above and moves the focus to the combo once
        // more.
        QTest::mousePress(byMouse.button, Qt::LeftButton);
        QVERIFY(!byMouse.shows());
        QTest::mouseRelease(byMouse.button, Qt::LeftButton);

        // A key typed in the main window, then the dialog brought to the
        // front without a key or a click the program sees.
        QVERIFY(showActive(h.window.get()));
        // This leaves a key as the last input seen, but one given to another window. Bringing the
        // dialog forward must not count as an answer to it.
        QTest::keyClicks(h.window->controls().txtFind, QStringLiteral("a"));
        byMouse.combo->setFocus(Qt::MouseFocusReason);
        byMouse.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&byMouse.window));
        QTRY_VERIFY(byMouse.combo->hasFocus());
        QVERIFY(!byMouse.shows());
    }

    // Each row gives a widget's object name, the object name of its direct parent, its place
    // within that parent and its caption. The QRect only carries four numbers in twips, and its
    // own pixel meaning is not used. Controls without a caption have an empty string.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("inside");
        QTest::addColumn<QRect>("twips"); // x, y, width, height
        QTest::addColumn<QString>("caption");

        QTest::newRow("txtFind") << "txtFind"
                                 << "famTextToLookFor" << QRect(120, 240, 2175, 285) << "";
        QTest::newRow("optFind(0)") << "optFind(0)"
                                    << "famTextToLookFor" << QRect(2280, 160, 1200, 195) << "Whole Word";
        QTest::newRow("optFind(1)") << "optFind(1)"
                                    << "famTextToLookFor" << QRect(2280, 360, 1200, 195) << "Any Part";
        // The array's indexes do not follow the buttons' order on screen.
        QTest::newRow("cmdFind(1)") << "cmdFind(1)"
                                    << "famTextToLookFor" << QRect(120, 600, 800, 375) << "&Previous";
        // The buttons stand 840 twips apart, 800 of width and 40 of gap: 120, 960, 1800, 2640.
        // Read from left to right, the indexes are 1, 0, 2, 3.
        QTest::newRow("cmdFind(0)") << "cmdFind(0)"
                                    << "famTextToLookFor" << QRect(960, 600, 800, 375) << "&Next";
        QTest::newRow("cmdFind(2)") << "cmdFind(2)"
                                    << "famTextToLookFor" << QRect(1800, 600, 800, 375) << "&First";
        QTest::newRow("cmdFind(3)") << "cmdFind(3)"
                                    << "famTextToLookFor" << QRect(2640, 600, 800, 375) << "&Last";
        QTest::newRow("datMain") << "datMain"
                                 << "famMove" << QRect(120, 250, 2790, 300) << "Click to move around";
        QTest::newRow("hsbMain") << "hsbMain"
                                 << "famMove" << QRect(120, 735, 2790, 255) << "";
        QTest::newRow("cmdQuery(0)") << "cmdQuery(0)"
                                     << "famQuery" << QRect(130, 255, 855, 330) << "&Query";
        QTest::newRow("cmdQuery(1)") << "cmdQuery(1)"
                                     << "famQuery" << QRect(135, 660, 855, 330) << "&UnQuery";
        QTest::newRow("cmbGoto") << "cmbGoto"
                                 << "famGoTo" << QRect(120, 255, 990, 315) << "";
        QTest::newRow("cmdGoTo") << "cmdGoTo"
                                 << "famGoTo" << QRect(90, 645, 975, 330) << "&Headers";
        // The four frames share a top of 2205 and a height of 1095. The first ends at 0 + 3510 =
        // 3510 and the next starts at 3570, leaving 60; the later gaps are 105 and 90. Widening a
        // frame therefore means checking its right-hand neighbour.
        QTest::newRow("famTextToLookFor") << "famTextToLookFor"
                                          << "client" << QRect(0, 2205, 3510, 1095) << "Text to look for";
        QTest::newRow("famMove") << "famMove"
                                 << "client" << QRect(3570, 2205, 3045, 1095) << "Moving between pages";
        QTest::newRow("famQuery") << "famQuery"
                                  << "client" << QRect(6720, 2205, 1110, 1095) << "Query";
        QTest::newRow("famGoTo") << "famGoTo"
                                 << "client" << QRect(7920, 2205, 1215, 1095) << "To Section...";
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, inside);
        QFETCH(QRect, twips);
        QFETCH(QString, caption);
        MainHarness h; // not shown: as first laid out
        // The search goes through all levels of children, so it finds the widget whichever frame
        // holds it. The parent check below then pins down the frame.
        auto* widget = h.window->findChild<QWidget*>(name);
        QVERIFY(widget);
        QCOMPARE(widget->parentWidget()->objectName(), inside);
        // The expected place goes through Twips::rect, so the table can stay in twips and needs no
        // pixel figures of its own.
        QCOMPARE(widget->geometry(), Twips::rect(twips.x(), twips.y(), twips.width(), twips.height()));
        QString shown;
        // QAbstractButton covers push buttons and option buttons alike. A text box, scroll bar or
        // combo matches none of the branches and leaves the string empty, which equals the empty
        // caption in its row.
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            shown = button->text();
        else if (auto* frame = qobject_cast<QGroupBox*>(widget))
            shown = frame->title();
        else if (auto* data = qobject_cast<DataControl*>(widget))
            shown = data->caption();
        QCOMPARE(shown, caption);
    }

    // The window is never shown here, so these are the values left by construction, before any
    // showing or key could change them.
    void initialState()
    {
        MainHarness h;
        frmMain& w = *h.window;
        QCOMPARE(w.objectName(), QStringLiteral("frmMain"));
        QVERIFY(w.controls().famHidden->title().isEmpty());
        QCOMPARE(w.controls().famHidden->parentWidget(), w.centralWidget());
        // The casts give the braced list one common type, since the three parts are of different
        // classes.
        for (QWidget* part : { static_cast<QWidget*>(w.controls().txtMain),
                 static_cast<QWidget*>(w.controls().cmdBar), static_cast<QWidget*>(w.controls().txtNote) })
            QCOMPARE(part->parentWidget(), w.controls().famHidden);

        QVERIFY(w.controls().txtMain->isReadOnly());
        // Making a plain text box read-only leaves it selectable by mouse alone, so selection by
        // keyboard has to be switched on separately and is checked separately.
        QVERIFY(w.controls().txtMain->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        QVERIFY(w.controls().txtMain->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(w.controls().txtMain->focusPolicy() & Qt::TabFocus);
        QCOMPARE(w.controls().txtNote->toPlainText(), QStringLiteral("Enter Your Note Here\n"));
        QVERIFY(!w.controls().txtNote->isReadOnly());
        QCOMPARE(w.controls().cmdBar->text(), QStringLiteral("Enter note here"));
        QCOMPARE(w.controls().cmdBar->height(), Twips::toPixels(195));

        QVERIFY(w.controls().optFind[1]->isChecked());
        QVERIFY(!w.controls().optFind[0]->isChecked());
        QCOMPARE(w.controls().hsbMain->orientation(), Qt::Horizontal);
        QCOMPARE(w.controls().hsbMain->singleStep(), 1);
        QCOMPARE(w.controls().hsbMain->pageStep(), 5);
        QCOMPARE(w.controls().hsbMain->value(), 1);
        QVERIFY(!w.controls().cmbGoto->isEditable());
        QCOMPARE(w.controls().datMain->cursor().recordSource(), QStringLiteral("tblMain"));

        QCOMPARE(w.controls().cmdLocate->text(), QStringLiteral("LOCATE"));
        QCOMPARE(w.controls().cmdLocate->size(), QSize(Twips::toPixels(1380), Twips::toPixels(330)));
        // In a window not yet shown nothing is visible, so isVisible() would tell nothing here.
        // isHidden() is true only for a child that was itself hidden, one that would stay out of
        // sight when the window appears.
        QVERIFY(w.controls().cmdLocate->isHidden());
        QCOMPARE(w.controls().cmdLocate->parentWidget(), w.centralWidget());
        // The button overlaps the famMove frame, so the stacking order matters. Among siblings the
        // last child is painted uppermost, and a child added to the central widget after this
        // button would fail the next check.
        QVERIFY(w.controls().cmdLocate->geometry().intersects(w.controls().famMove->geometry()));
        QCOMPARE(w.centralWidget()->children().last(), w.controls().cmdLocate); // drawn on top
    }

    // The items are written in the form that entries() builds and in the order of the menu, which
    // is not always index order: in File, mnuFile(4) comes after all the mnuBook entries.
    void menus_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("items");

        QTest::newRow("File") << "menuFile"
                              << "&File"
                              << QStringList { "mnuFile(0)|&Print|Ctrl+P", "mnuFile(1)|-|",
                                     "mnuFile(2)|&Export to Text File|Ctrl+T", "mnuFile(3)|-|",
                                     "mnuBook(0)|&Open Book...|Ctrl+Shift+O", "mnuBook(1)||", "mnuBook(2)||",
                                     "mnuBook(3)||", "mnuBook(4)||", "mnuBook(5)||", "mnuBook(6)|-|",
                                     "mnuFile(4)|E&xit|Ctrl+X" };
        QTest::newRow("Edit") << "menuEdit"
                              << "&Edit" << QStringList { "mnuEdit(0)|&Copy|Ctrl+C" };
        QTest::newRow("View") << "menuView"
                              << "&View"
                              << QStringList { "mnuView(0)|&This text in new window...|Ctrl+N",
                                     "mnuView(1)|&Headers Index...|Ctrl+H", "mnuView(2)|&Note Window|",
                                     "mnuView(3)|-|", "mnuView(4)|&Sections per page|",
                                     "mnuView(5)|&Font Size|" };
        // Item 10 has Shift+F11, not Shift+F10, so the key number equals the section count only
        // from 1 to 9.
        QTest::newRow("Sections per page")
            << "menuPara"
            << "&Sections per page"
            << QStringList { "mnuPara(1)|1|Shift+F1", "mnuPara(2)|2|Shift+F2", "mnuPara(3)|3|Shift+F3",
                   "mnuPara(4)|4|Shift+F4", "mnuPara(5)|5|Shift+F5", "mnuPara(6)|6|Shift+F6",
                   "mnuPara(7)|7|Shift+F7", "mnuPara(8)|8|Shift+F8", "mnuPara(9)|9|Shift+F9",
                   "mnuPara(10)|10|Shift+F11" };
        QTest::newRow("Font Size") << "menuFont"
                                   << "&Font Size"
                                   << QStringList { "mnuFont(0)|&Small|", "mnuFont(1)|&Medium|",
                                          "mnuFont(2)|&Large|", "mnuFont(3)|&Extra Large|",
                                          "mnuFont(4)|&Really too large|" };
        QTest::newRow("Tools") << "menuTools"
                               << "&Tools"
                               << QStringList { "mnuTools(1)|&Options...|Ctrl+O", "mnuTools(2)|-|",
                                      "mnuTools(3)|&Find Your Note...|Ctrl+Y", "mnuTools(4)|&Goto Page...|F5",
                                      "mnuTools(5)|-|", "mnuTools(6)|&Feast Preparation Wizard...|" };
        QStringList bookmarks { "mnuBookMark(0)|&Add Bookmark|Ctrl+A",
            "mnuBookMark(1)|&Edit/Remove BookMarks|", "mnuBookMark(2)|-|" };
        // Slots 3 to 11 are nine empty entries kept for bookmarks. They are hidden at the start
        // but still part of the menu, so they belong in the expected list.
        for (int i = 3; i <= 11; ++i)
            bookmarks << QStringLiteral("mnuBookMark(%1)||").arg(i);
        QTest::newRow("BookMark") << "menuBookMark"
                                  << "&BookMark" << bookmarks;
        QTest::newRow("Help")
            << "menuHelp"
            << "&Help"
            << QStringList { QStringLiteral("mnuHelp(0)|Other Bah\u00e1'\u00ed Software you can get!|"),
                   "mnuHelp(1)|-|", "mnuHelp(2)|&About...|" };
    }

    void menus()
    {
        QFETCH(QString, menu);
        QFETCH(QString, caption);
        QFETCH(QStringList, items);
        MainHarness h;
        // Looking the menu up by object name also reaches menuPara and menuFont, which are not
        // titles on the menu bar.
        auto* found = h.window->findChild<QMenu*>(menu);
        QVERIFY(found);
        QCOMPARE(found->title(), caption);
        QCOMPARE(entries(found), items);
    }

    void menuBarOrderAndMarks()
    {
        MainHarness h;
        frmMain& w = *h.window;
        QStringList titles;
        for (const QAction* action : w.menuBar()->actions())
            titles << action->text();
        // The extra parentheses keep the commas of the braced list from being read as further
        // arguments of the macro.
        QCOMPARE(titles, (QStringList { "&File", "&Edit", "&View", "&Tools", "&BookMark", "&Help" }));
        QVERIFY(!w.controls().mnuTools[0]); // Tools counts from 1

        QVERIFY(w.controls().mnuView[2]->isCheckable());
        // The tick is compared with the setting, not with a fixed value, so the test holds
        // whatever default the setting has.
        QCOMPARE(w.controls().mnuView[2]->isChecked(), h.ctx.display().ViewNote);
        for (int i = 1; i <= 10; ++i) {
            QVERIFY(w.controls().mnuPara[i]->isCheckable());
            QVERIFY(!w.controls().mnuPara[i]->isChecked());
        }
        for (QAction* item : w.controls().mnuFont) {
            QVERIFY(item->isCheckable());
            QVERIFY(!item->isChecked());
        }
        for (int i = 3; i <= 11; ++i)
            QVERIFY(!w.controls().mnuBookMark[i]->isVisible());
        QVERIFY(w.controls().mnuBookMark[0]->isVisible());
    }

    void menuShortcutsWinOverTextBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("item");
        // Three boxes times four keys make twelve rows. The keys are ones that text boxes commonly
        // use themselves, for select all, copy, cut and redo. A focused box can claim such a key
        // before the menu sees it, so the test covers each pairing.
        for (const char* box : { "txtMain", "txtNote", "txtFind" }) {
            const QString name = QLatin1String(box);
            QTest::addRow("%s Ctrl+A", box) << name << int(Qt::Key_A) << "mnuBookMark(0)";
            QTest::addRow("%s Ctrl+C", box) << name << int(Qt::Key_C) << "mnuEdit(0)";
            QTest::addRow("%s Ctrl+X", box) << name << int(Qt::Key_X) << "mnuFile(4)";
            QTest::addRow("%s Ctrl+Y", box) << name << int(Qt::Key_Y) << "mnuTools(3)";
        }
    }

    void menuShortcutsWinOverTextBoxes()
    {
        QFETCH(QString, box);
        QFETCH(int, key);
        QFETCH(QString, item);
        MainHarness h;
        QVERIFY(h.show());
        frmMain& w = *h.window;
        // Both boxes are given text so that a select-all by the box would leave a visible
        // selection behind. In an empty box it would go unnoticed.
        w.controls().txtMain->setPlainText(QStringLiteral("The page text."));
        w.controls().txtFind->setText(QStringLiteral("page"));
        auto* focused = w.findChild<QWidget*>(box);
        focused->setFocus();
        QVERIFY(focused->hasFocus());
        const QString noteBefore = w.controls().txtNote->toPlainText();
        QSignalSpy fired(w.findChild<QAction*>(item), &QAction::triggered);

        QTest::keyClick(focused, Qt::Key(key), Qt::ControlModifier);
        // The count must be exactly one: zero means that the box kept the key, and two that the
        // command ran twice.
        QCOMPARE(fired.count(), 1);
        // The box did not act on the key as well.
        QVERIFY(w.controls().txtMain->textCursor().selectedText().isEmpty());
        QVERIFY(w.controls().txtFind->selectedText().isEmpty());
        QCOMPARE(w.controls().txtFind->text(), QStringLiteral("page"));
        QCOMPARE(w.controls().txtNote->toPlainText(), noteBefore);
    }

    void sectionsPerPageKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("sections"); // 0: none
        QTest::newRow("Shift+F1") << int(Qt::Key_F1) << 1;
        QTest::newRow("Shift+F9") << int(Qt::Key_F9) << 9;
        QTest::newRow("Shift+F11") << int(Qt::Key_F11) << 10;
        QTest::newRow("Shift+F10 is not bound") << int(Qt::Key_F10) << 0;
    }

    void sectionsPerPageKeys()
    {
        QFETCH(int, key);
        QFETCH(int, sections);
        MainHarness h;
        QVERIFY(h.show());
        h.window->controls().txtMain->setFocus();
        QSignalSpy chosen(h.window.get(), &frmMain::sectionsPerPageChosen);
        QTest::keyClick(h.window->controls().txtMain, Qt::Key(key), Qt::ShiftModifier);
        // For an unbound key the spy's list must be empty, so there is no argument to read and the
        // value check is kept to the other branch.
        if (sections == 0) {
            QCOMPARE(chosen.count(), 0);
        } else {
            // A failed comparison returns from the function, so first() below is reached only with
            // one emission recorded.
            QCOMPARE(chosen.count(), 1);
            QCOMPARE(chosen.first().first().toInt(), sections);
        }
    }

    // The actions are triggered directly, without keys, so the window need not be shown. Every spy
    // must be created before the first trigger, since it records only what is emitted afterwards.
    void menuCommandsReachTheirSignals()
    {
        MainHarness h;
        frmMain& w = *h.window;
        QSignalSpy print(&w, &frmMain::printRequested);
        QSignalSpy exportText(&w, &frmMain::exportRequested);
        QSignalSpy copy(&w, &frmMain::copyRequested);
        QSignalSpy textWindow(&w, &frmMain::textWindowRequested);
        QSignalSpy headers(&w, &frmMain::headersIndexRequested);
        QSignalSpy font(&w, &frmMain::fontSizeChosen);
        QSignalSpy options(&w, &frmMain::optionsRequested);
        QSignalSpy gotoPage(&w, &frmMain::gotoPageRequested);
        QSignalSpy feast(&w, &frmMain::feastWizardRequested);
        QSignalSpy add(&w, &frmMain::addBookmarkRequested);
        QSignalSpy edit(&w, &frmMain::editBookmarksRequested);
        QSignalSpy bookmark(&w, &frmMain::bookmarkChosen);
        w.controls().mnuFile[0]->trigger();
        w.controls().mnuFile[2]->trigger();
        w.controls().mnuEdit[0]->trigger();
        w.controls().mnuView[0]->trigger();
        w.controls().mnuView[1]->trigger();
        w.controls().mnuFont[4]->trigger();
        w.controls().mnuTools[1]->trigger();
        w.controls().mnuTools[4]->trigger();
        w.controls().mnuTools[6]->trigger();
        w.controls().mnuBookMark[0]->trigger();
        w.controls().mnuBookMark[1]->trigger();
        // Slot 7 is one of the bookmark entries hidden at the start, but triggering it from code
        // still has to reach the signal.
        w.controls().mnuBookMark[7]->trigger();
        for (QSignalSpy* spy : { &print, &exportText, &copy, &textWindow, &headers, &font, &options,
                 &gotoPage, &feast, &add, &edit, &bookmark })
            QCOMPARE(spy->count(), 1);
        QCOMPARE(font.first().first().toInt(), 4);
        // The signal carries the index of the menu item itself. Counted from the first bookmark
        // slot, which is 3, it would be 4.
        QCOMPARE(bookmark.first().first().toInt(), 7);
    }

    void findYourNoteBringsThePaneUp_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("pane out of sight") << false;
        QTest::newRow("pane shown") << true;
    }

    void findYourNoteBringsThePaneUp()
    {
        QFETCH(bool, shown);
        MainHarness h;
        // The setting is changed before the window is shown, so the first layout already follows
        // it. The menu tick is then set to match, giving both rows a consistent start.
        h.ctx.display().ViewNote = shown;
        QVERIFY(h.show());
        frmMain& w = *h.window;
        w.controls().mnuView[2]->setChecked(shown);
        // The state is recorded inside the handler because the pane must be up by the time the
        // search is asked for, not merely afterwards. The flag also stays false if the signal
        // never comes.
        bool upWhenAsked = false;
        connect(&w, &frmMain::noteSearchRequested, this, [&] {
            // Sharing a left edge with the page text is what this test takes as the pane being in
            // view.
            upWhenAsked = h.ctx.display().ViewNote && w.controls().mnuView[2]->isChecked()
                && w.controls().txtNote->x() == w.controls().txtMain->x();
        });
        w.controls().mnuTools[3]->trigger();
        QVERIFY(upWhenAsked);
        QVERIFY(h.ctx.display().ViewNote);
    }

    void accessibleNames()
    {
        MainHarness h;
        frmMain& w = *h.window;
        QCOMPARE(accessibleName(w.controls().txtMain), QStringLiteral("Page text"));
        QCOMPARE(accessibleName(w.controls().txtNote), QStringLiteral("Note on this section"));
        QCOMPARE(accessibleName(w.controls().txtFind), QStringLiteral("Text to look for"));
        // The button's caption is "&Previous", so the accessible name must come without the
        // mnemonic's ampersand.
        QCOMPARE(accessibleName(w.controls().cmdFind[1]), QStringLiteral("Previous"));
        // Every control in the page frame and the four bottom frames is named.
        for (QGroupBox* frame : { w.controls().famHidden, w.controls().famTextToLookFor, w.controls().famMove,
                 w.controls().famQuery, w.controls().famGoTo }) {
            QVERIFY2(!accessibleName(frame).isEmpty(), qPrintable(frame->objectName()));
            // The search is recursive and so also returns the inner widgets that Qt builds into
            // its controls. These have no object name or one starting with "qt_", and are passed
            // over.
            for (QWidget* control : frame->findChildren<QWidget*>()) {
                // Parts of a control (a combo's list, a text box's viewport) go by the control's name.
                if (control->objectName().isEmpty() || control->objectName().startsWith(QLatin1String("qt_")))
                    continue;
                QVERIFY2(!accessibleName(control).isEmpty(), qPrintable(control->objectName()));
            }
        }
    }

    void tabOrder_data()
    {
        QTest::addColumn<bool>("viewNote");
        QTest::newRow("note shown") << true;
        QTest::newRow("note out of sight") << false;
    }

    void tabOrder()
    {
        QFETCH(bool, viewNote);
        MainHarness h;
        h.ctx.display().ViewNote = viewNote;
        QVERIFY(h.show());
        frmMain& w = *h.window;
        // The expected list is built to suit the row: with the note pane out of sight, txtNote
        // must not be a stop at all, since the focus would land where the user cannot see it.
        QStringList expected { "txtMain" };
        if (viewNote)
            expected << "txtNote";
        // An option group takes one stop, at its chosen button.
        expected << "txtFind"
                 << "optFind(1)"
                 << "cmdFind(1)"
                 << "cmdFind(0)"
                 << "cmdFind(2)"
                 << "cmdFind(3)";
        // The parts of datMain that take Tab are asked of the control itself, so their names are
        // not fixed here. They are expected in the order in which findChildren returns them.
        for (QWidget* part : w.controls().datMain->findChildren<QWidget*>()) {
            if (part->focusPolicy() & Qt::TabFocus)
                expected << part->objectName();
        }
        expected << "hsbMain"
                 << "cmdQuery(0)"
                 << "cmdQuery(1)"
                 << "cmbGoto"
                 << "cmdGoTo";

        w.controls().txtMain->setFocus();
        // The starting box counts as the first stop, which is why the loop begins at 1 and presses
        // Tab one time fewer than there are names.
        QStringList visited { QApplication::focusWidget()->objectName() };
        for (int i = 1; i < expected.size(); ++i) {
            // Each Tab goes to whatever has the focus at that moment. This also shows that the
            // note box passes the key on and does not put a tab into its text.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, expected);
    }

    void optionPairTakesOneStop()
    {
        MainHarness h;
        QVERIFY(h.show());
        frmMain& w = *h.window;
        w.controls().optFind[1]->setFocus();
        // Option button 1 is the one chosen at the start. The arrow key must move both the focus
        // and the choice to button 0, because the stop for Tab follows the chosen button.
        QTest::keyClick(w.controls().optFind[1], Qt::Key_Up);
        QVERIFY(w.controls().optFind[0]->hasFocus());
        QVERIFY(w.controls().optFind[0]->isChecked());

        w.controls().txtFind->setFocus();
        QTest::keyClick(w.controls().txtFind, Qt::Key_Tab);
        // Tab now enters the pair at button 0, where tabOrder, with the starting choice, expects
        // button 1. The next Tab skips the other option and goes to cmdFind(1), the leftmost find
        // button.
        QCOMPARE(QApplication::focusWidget(), w.controls().optFind[0]);
        QTest::keyClick(w.controls().optFind[0], Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.controls().cmdFind[1]);
    }
};

// The .moc include after this line must stay, because a Q_OBJECT class defined in a source file
// needs its generated meta-object code compiled into that same file.
CORVESSA_TEST(TestMainWindow)
#include "tst_mainwindow.moc"
