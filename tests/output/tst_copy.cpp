// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputHarness.h"
#include "TestMain.h"
#include "frmTempWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>

namespace {
// Both texts are compared whole. They differ in one word, "text" for the page and "test" for the
// text window, so a comparison also shows which of the two paths raised the message.
const QString kMainTooShort = QStringLiteral("Please highlight some text first");
const QString kWindowTooShort = QStringLiteral("Please highlight some test first");
// Stands on the clipboard before a test acts. Finding it there afterwards shows that nothing was
// copied, which an empty clipboard could not tell apart from an empty copy.
const QString kUntouched = QStringLiteral("what was on the clipboard");

// Selects length characters from start, leaving the cursor at the far end. A length of 0 leaves
// the box with no selection. The range must lie within the box's text.
void select(QPlainTextEdit* box, int start, int length)
{
    QTextCursor cursor(box->document());
    // The first call moves cursor and anchor together, the second only the cursor, and the
    // selection is what lies between them.
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    // The cursor built above is separate from the box's own, so the box shows the selection only
    // once it is handed over.
    box->setTextCursor(cursor);
}
}

// Ctrl+C in the main window. Each test builds its own harness and judges the result by the system
// clipboard and by the messages the scripted prompter recorded.
class TestCopy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so a text copied
    // by one row cannot make the next one pass.
    void init() { QApplication::clipboard()->setText(kUntouched); }

    void copyFromPage_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        // The test branches on isNull(), so a row that expects a message must give QString(). An
        // empty literal is not null and would be taken for an expected copy.
        QTest::addColumn<QString>("copied"); // null: too short
        // The page box holds "Section 1 text.\n\nSection 2 text.\n\n".
        QTest::newRow("nothing selected") << 3 << 0 << QString();
        // Together with the next row this fixes the limit: one character is refused, two are
        // copied.
        QTest::newRow("one character") << 3 << 1 << QString();
        QTest::newRow("two characters") << 0 << 2 << QStringLiteral("Se");
        // "Section 1 text." fills positions 0 to 14, so two characters from 14 are the full stop
        // and the first line break. The break must reach the clipboard as "\n", not as the
        // paragraph separator that QTextCursor::selectedText() gives.
        QTest::newRow("a line break counts as one") << 14 << 2 << QStringLiteral(".\n");
        // Positions 8 to 19: seven characters of "1 text.", two line breaks and the three of "Sec"
        // make twelve.
        QTest::newRow("over two sections") << 8 << 12 << QStringLiteral("1 text.\n\nSec");
    }
    void copyFromPage()
    {
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, copied);
        OutputHarness h(BookFixture::numbered(4), 2);
        QVERIFY(h.ready());
        QVERIFY(h.show());
        select(h.window->controls().txtMain, start, length);
        // The shortcut copies from the page whichever box has the focus.
        h.window->controls().txtNote->setFocus();
        // The answer is queued before the key press because the message comes up while keyClick is
        // still running.
        if (copied.isNull())
            h.prompter.expect(MsgAnswer::Ok);
        // The note box holds no selection of its own here, so whatever is copied can only have
        // come from the page.
        QTest::keyClick(h.window->controls().txtNote, Qt::Key_C, Qt::ControlModifier);
        if (copied.isNull()) {
            QCOMPARE(h.prompter.texts(), QStringList { kMainTooShort });
            QCOMPARE(h.prompter.last().icon, MsgIcon::Information);
            QCOMPARE(h.prompter.last().buttons, MsgButtons::Ok);
            QCOMPARE(QApplication::clipboard()->text(), kUntouched);
        } else {
            QVERIFY(h.prompter.messages.isEmpty());
            QCOMPARE(QApplication::clipboard()->text(), copied);
        }
    }

    // Gives each of the three boxes a selection of its own. A box that handled Ctrl+C itself would
    // put "a note" or "find me" on the clipboard in place of the page's "Section".
    void shortcutCopiesThePageFromEveryBox()
    {
        OutputHarness h(BookFixture::numbered(4), 2);
        QVERIFY(h.ready());
        QVERIFY(h.show());
        select(h.window->controls().txtMain, 0, 7);
        h.window->controls().txtFind->setText(QStringLiteral("find me"));
        h.window->controls().txtFind->selectAll();
        h.window->controls().txtNote->setPlainText(QStringLiteral("a note"));
        h.window->controls().txtNote->selectAll();
        const QList<QWidget*> boxes { h.window->controls().txtMain, h.window->controls().txtNote,
            h.window->controls().txtFind };
        for (QWidget* box : boxes) {
            // Reset for each box, since the "Section" left by the round before would otherwise let
            // the next one pass without copying.
            QApplication::clipboard()->setText(kUntouched);
            box->setFocus();
            QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Section"));
        }
        QVERIFY(h.prompter.messages.isEmpty());
    }
};

// The separate window that holds an editable copy of the page. The tests open it by shortcut, by
// menu action or through showTextWindow(), and textWindow() gives the one currently up. Where
// closing matters they hold it in a QPointer, which turns null once the window is deleted.
class TestTextWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QApplication::clipboard()->setText(kUntouched); }

    void showsThePage()
    {
        OutputHarness h(BookFixture::numbered(6), 2);
        QVERIFY(h.ready());
        // All four font settings are in place before the window is opened, and are read back
        // further down from the font of its text box.
        h.ctx.display().FontName = QStringLiteral("DejaVu Serif");
        h.ctx.display().FontSize = 17;
        h.ctx.display().FontBold = true;
        h.ctx.display().FontItalic = true;
        QVERIFY(h.show());
        QTest::keyClick(h.window->controls().txtMain, Qt::Key_N, Qt::ControlModifier);
        frmTempWindow* window = h.output->textWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCOMPARE(window->objectName(), QStringLiteral("frmTempWindow"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Temporary Window"));
        QVERIFY(!window->isModal());
        QCOMPARE(window->parentWidget(), h.window.get());
        // The mask covers both hints, so either of them alone makes the check fail.
        QVERIFY(!(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // Equality with the page box would also hold if both were empty. The literal that follows
        // pins the text itself.
        QCOMPARE(window->txtTempWindow->toPlainText(), h.window->controls().txtMain->toPlainText());
        QCOMPARE(
            window->txtTempWindow->toPlainText(), QStringLiteral("Section 1 text.\n\nSection 2 text.\n\n"));
        const QFont font = window->txtTempWindow->font();
        QCOMPARE(font.family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(font.pointSize(), 17);
        QVERIFY(font.bold());
        QVERIFY(font.italic());
        // The desktop's colours, not the reading view's white on blue.
        QCOMPARE(window->txtTempWindow->palette().color(QPalette::Base),
            QApplication::palette(window->txtTempWindow).color(QPalette::Base));
        QCOMPARE(window->txtTempWindow->palette().color(QPalette::Text),
            QApplication::palette(window->txtTempWindow).color(QPalette::Text));
        const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
        // The distance is |dx| + |dy|, so 2 pixels off in both directions still passes and 3 with
        // 2 does not. The slack takes up the rounding of centres to whole pixels.
        QVERIFY((window->geometry().center() - screenCentre).manhattanLength() <= 4);
        // The indexes of cmdTemp do not follow the order of these checks: 0 closes, 1 copies and 2
        // selects all. The tests below click by index.
        QCOMPARE(window->cmdTemp[1]->text(), QStringLiteral("&Copy"));
        QCOMPARE(window->cmdTemp[2]->text(), QStringLiteral("Select &All"));
        QCOMPARE(window->cmdTemp[0]->text(), QStringLiteral("Cl&ose"));
        QVERIFY(window->cmdTemp[1]->isDefault());

        // It keeps its copy, and stays up, when the reader goes back to the page.
        h.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        // Moves the page away from sections 1 and 2. The window must go on showing those two, so
        // its text may not be tied to the page box.
        h.standOn(5);
        QVERIFY(window->isVisible());
        QCOMPARE(
            window->txtTempWindow->toPlainText(), QStringLiteral("Section 1 text.\n\nSection 2 text.\n\n"));
    }

    // One window is taken through its buttons in an order that matters: Copy with nothing
    // selected, Select All, Copy again, then typing over the selection that is still there.
    void buttons()
    {
        OutputHarness h(BookFixture::numbered(4), 1);
        QVERIFY(h.ready());
        QVERIFY(h.show());
        QPointer<frmTempWindow> window = h.output->showTextWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));

        h.prompter.expect(MsgAnswer::Ok);
        QTest::mouseClick(window->cmdTemp[1], Qt::LeftButton);
        QCOMPARE(h.prompter.texts(), QStringList { kWindowTooShort });
        QCOMPARE(h.prompter.last().icon, MsgIcon::Information);
        QCOMPARE(QApplication::clipboard()->text(), kUntouched);

        QTest::mouseClick(window->cmdTemp[2], Qt::LeftButton);
        QCOMPARE(window->focusWidget(), window->txtTempWindow);
        QCOMPARE(window->txtTempWindow->textCursor().selectionStart(), 0);
        // The cast gives QCOMPARE the same type on both sides, as size() is wider than int in Qt
        // 6.
        QCOMPARE(window->txtTempWindow->textCursor().selectionEnd(),
            int(window->txtTempWindow->toPlainText().size()));
        QTest::mouseClick(window->cmdTemp[1], Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Section 1 text.\n\n"));

        // Edits stay in the window.
        QTest::keyClicks(window->txtTempWindow, QStringLiteral("typed"));
        // Typing replaced the whole selected text, so only the new word is left, while the page
        // box keeps its section.
        QCOMPARE(window->txtTempWindow->toPlainText(), QStringLiteral("typed"));
        QCOMPARE(h.window->controls().txtMain->toPlainText(), QStringLiteral("Section 1 text.\n\n"));

        QTest::mouseClick(window->cmdTemp[0], Qt::LeftButton);
        // The window may be deleted only when later events run, so the check is repeated while
        // they are processed. A window that was merely hidden would fail it.
        QTRY_VERIFY(window.isNull());

        // The same pointer is used for a new window, which shows that one can be opened after a
        // close and that Escape deletes it too.
        window = h.output->showTextWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(window.isNull());
    }

    // Enter in the text presses the default button, Copy; it never replaces
    // the selected page with a line break.
    void enterInTheTextCopies_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("tooShort");
        const QString page = QStringLiteral("Section 1 text.\n\nSection 2 text.\n\n");
        QTest::newRow("Return after Select All") << int(Qt::Key_Return) << true << page << false;
        QTest::newRow("keypad Enter after Select All") << int(Qt::Key_Enter) << true << page << false;
        // Copy is pressed here as well, so the reader gets the message about too little text and
        // the clipboard stays as it was.
        QTest::newRow("Return with nothing selected") << int(Qt::Key_Return) << false << kUntouched << true;
    }
    void enterInTheTextCopies()
    {
        QFETCH(int, key);
        QFETCH(bool, selectAll);
        QFETCH(QString, clipboard);
        QFETCH(bool, tooShort);
        OutputHarness h(BookFixture::numbered(4), 2);
        QVERIFY(h.ready());
        QVERIFY(h.show());
        QPointer<frmTempWindow> window = h.output->showTextWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        const QString before = window->txtTempWindow->toPlainText();
        if (selectAll)
            QTest::mouseClick(window->cmdTemp[2], Qt::LeftButton);
        else
            window->txtTempWindow->setFocus();
        // Select All has to bring the focus back to the text by itself; only the other branch sets
        // it by hand. Without the focus there, the key press would not test Enter in the text.
        QCOMPARE(window->focusWidget(), window->txtTempWindow);
        if (tooShort)
            h.prompter.expect(MsgAnswer::Ok);
        // A real keypad Enter arrives with KeypadModifier set, so that modifier must not count as
        // Ctrl or Shift.
        const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClick(window->txtTempWindow, Qt::Key(key), modifiers);
        QCOMPARE(QApplication::clipboard()->text(), clipboard);
        QCOMPARE(h.prompter.texts(), tooShort ? QStringList { kWindowTooShort } : QStringList());
        // With everything selected, an inserted line break would have wiped the text out.
        QCOMPARE(window->txtTempWindow->toPlainText(), before);
        QVERIFY(window->isVisible());
    }

    // Whoever edits the copy still breaks a line, with Ctrl or Shift.
    void modifiedEnterBreaksTheLine()
    {
        OutputHarness h(BookFixture::numbered(4), 1);
        QVERIFY(h.ready());
        QVERIFY(h.show());
        QPointer<frmTempWindow> window = h.output->showTextWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->txtTempWindow->setFocus();
        window->txtTempWindow->moveCursor(QTextCursor::Start);
        QTest::keyClick(window->txtTempWindow, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(window->txtTempWindow, Qt::Key_Return, Qt::ShiftModifier);
        // One line break from each key press, both ahead of the text. toPlainText() gives "\n" for
        // a new paragraph and for a line separator alike, so either kind satisfies this.
        QCOMPARE(window->txtTempWindow->toPlainText(), QStringLiteral("\n\nSection 1 text.\n\n"));
        QCOMPARE(QApplication::clipboard()->text(), kUntouched);
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // Opening the window again from another page deletes the first one and leaves a single window
    // with the new page's text.
    void secondCallReplacesIt()
    {
        OutputHarness h(BookFixture::numbered(6), 1);
        QVERIFY(h.ready());
        QVERIFY(h.show());
        QPointer<frmTempWindow> first = h.output->showTextWindow();
        QVERIFY(QTest::qWaitForWindowActive(first));
        h.standOn(3);
        h.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        h.window->controls().mnuView[0]->trigger();
        QPointer<frmTempWindow> second = h.output->textWindow();
        QVERIFY(second && second != first);
        QTRY_VERIFY(first.isNull());
        QCOMPARE(second->txtTempWindow->toPlainText(), QStringLiteral("Section 3 text.\n\n"));
        // Counts the main window's children, so a replaced window that was hidden but kept would
        // show up here.
        QCOMPARE(h.window->findChildren<frmTempWindow*>().size(), 1);
    }
};

// The .moc include below is needed because these classes use Q_OBJECT in a source file rather than
// a header.
CORVESSA_TEST(TestCopy)
CORVESSA_TEST(TestTextWindow)
#include "tst_copy.moc"
