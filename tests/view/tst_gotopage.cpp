// SPDX-License-Identifier: GPL-3.0-or-later
#include "NavHarness.h"
#include "ScreenReader.h"
#include "TestMain.h"
#include "frmGoto.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

namespace {
// Drives the Go to page dialog over the gapped fixture book and checks where the reader ends up.
// Each test that needs a window builds its own harness, opens the dialog by key, menu or
// showGoto(), types into its box and ends it with a button or a key. The results are read from the
// cursor's section id, the page text and the messages the harness's prompter has collected. A
// dialog that has ended may be destroyed only once events run, so the tests hold it in a QPointer
// and wait for that to become null.
const QString kRangeMessage = QStringLiteral("Please enter or choose a number between 1 and 305");

// Types into the dialog's box as the reader does.
void typePage(frmGoto* dialog, const QString& text)
{
    // Keys are sent to the line edit inside the editable combo box. Backspace on the selection
    // empties the box before any typing; without it the "empty" row of go() would leave the
    // opening "1" in place and jump to page 1.
    QLineEdit* edit = dialog->cmbPage->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    if (!text.isEmpty())
        QTest::keyClicks(edit, text);
}
}

// Qt Test runs a slot once for each row of the slot of the same name ending in _data. Q_OBJECT in
// a source file also needs the .moc include at the end, or the class does not link.
class TestGotoPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Covers what the reader meets before any jump: the dialog's window traits, its names and its
    // list of pages, then opening it twice and opening it again after a close. No message may come
    // up on the way.
    void opening()
    {
        NavHarness h(gappedBook());
        QVERIFY(h.loaded && h.opened);
        QVERIFY(h.show());
        QTest::keyClick(h.window.get(), Qt::Key_F5);
        QPointer<frmGoto> dialog = h.nav->gotoDialog();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QCOMPARE(dialog->objectName(), QStringLiteral("frmGoto"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Go to page..."));
        QCOMPARE(dialog->parentWidget(), h.window.get()); // no task-bar entry of its own
        QVERIFY(!dialog->isModal());
        QVERIFY(h.window->isEnabled());
        QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // Equal minimum and maximum sizes mean that the dialog cannot be resized.
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        // The object name and the public member must lead to the same widget, since the tests use
        // both ways to reach the controls.
        QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("cmbPage")), dialog->cmbPage);
        // What a screen reader hears: the list is labelled, its typing box named.
        QCOMPARE(spokenName(dialog->cmbPage->lineEdit()), QStringLiteral("Page to go to"));
        QVERIFY(spokenLabels(dialog->cmbPage).contains(QStringLiteral("Page")));
        QCOMPARE(
            dialog->findChild<QPushButton*>(QStringLiteral("cmdGoto(0)"))->text(), QStringLiteral("&Go!"));
        QCOMPARE(
            dialog->findChild<QPushButton*>(QStringLiteral("cmdGoto(1)"))->text(), QStringLiteral("&Cancel"));
        QVERIFY(dialog->cmdGoto[0]->isDefault());
        QVERIFY(dialog->cmbPage->isEditable());
        QCOMPARE(dialog->cmbPage->count(), 305);
        QCOMPARE(dialog->cmbPage->itemText(0), QStringLiteral("1"));
        QCOMPARE(dialog->cmbPage->itemText(304), QStringLiteral("305"));
        QCOMPARE(dialog->cmbPage->currentText(), QStringLiteral("1"));
        // The distance is the horizontal and vertical offsets added together, so the two centres
        // may lie 4 pixels apart in all.
        const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
        QVERIFY((dialog->geometry().center() - screenCentre).manhattanLength() <= 4);

        // Asked again while open: the same dialog, not a second one.
        typePage(dialog, QStringLiteral("55"));
        // The menu item must lead to the same dialog as F5 did. The count of child dialogs would
        // show a second one even if gotoDialog() still returned the first.
        h.window->controls().mnuTools[4]->trigger();
        QCOMPARE(h.nav->gotoDialog(), dialog.data());
        QCOMPARE(h.window->findChildren<frmGoto*>().size(), 1);

        // Each opening after a close starts afresh.
        QTest::mouseClick(dialog->cmdGoto[1], Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        h.window->controls().mnuTools[4]->trigger();
        QVERIFY(h.nav->gotoDialog());
        QCOMPARE(h.nav->gotoDialog()->cmbPage->currentText(), QStringLiteral("1"));
        QCOMPARE(h.nav->gotoDialog()->cmbPage->count(), 305);
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // The landing values are section ids, not pages. Page 4 has no section, so the search runs on
    // to page 7 and section 5; from 19 it reaches 29 without a hit, and the page stays.
    void go_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("landsOn"); // 0: the page stays; -1: range message, dialog stays
        QTest::newRow("the first entry") << "1" << 1;
        QTest::newRow("zero") << "0" << -1;
        QTest::newRow("306") << "306" << -1;
        QTest::newRow("a word") << "word" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("a minus sign") << "-7" << -1;
        QTest::newRow("blanks around 7") << " 7 " << 5;
        QTest::newRow("12 then letters") << "12abc" << 7;
        QTest::newRow("a decimal point ends the number") << "8.9" << 6;
        // A number too large for an int must count as out of range, not wrap round to some page in
        // the book.
        QTest::newRow("digits without end") << "99999999999999999999" << -1;
        QTest::newRow("three pages on") << "4" << 5;
        QTest::newRow("nothing within ten pages") << "19" << 0;
    }
    // Starts on section 3, which is no row's landing place, so a jump and a page that stayed can
    // be told apart.
    void go()
    {
        QFETCH(QString, typed);
        QFETCH(int, landsOn);
        NavHarness h(gappedBook());
        QVERIFY(h.loaded && h.opened);
        h.standOn(3);
        QPointer<frmGoto> dialog = h.nav->showGoto();
        QVERIFY(dialog);
        typePage(dialog, typed);
        // An editable combo box can complete what is typed to an entry of its list; the row is
        // only worth something if the box holds exactly its text.
        QCOMPARE(dialog->cmbPage->currentText(), typed);
        if (landsOn < 0)
            h.prompter.expect(MsgAnswer::Ok);
        QTest::mouseClick(dialog->cmdGoto[0], Qt::LeftButton);

        if (landsOn < 0) {
            QCOMPARE(h.prompter.messages.size(), 1);
            QCOMPARE(h.prompter.last().text, kRangeMessage);
            QCOMPARE(h.prompter.last().icon, MsgIcon::Information);
            QCOMPARE(h.prompter.last().buttons, MsgButtons::Ok);
            // Lets posted events run first, so that a close put off until then would show in the
            // checks below.
            QCoreApplication::processEvents();
            QVERIFY(dialog);
            QVERIFY(dialog->isVisible());
            // An editable combo box shares its focus with its line edit, so either one counts as
            // the box having it.
            const QWidget* focus = dialog->focusWidget();
            QVERIFY(focus == dialog->cmbPage || focus == dialog->cmbPage->lineEdit());
            QCOMPARE(dialog->cmbPage->currentText(), typed);
            QCOMPARE(h.cursor().id(), 3);
        } else {
            QVERIFY(h.prompter.messages.isEmpty());
            QTRY_VERIFY(dialog.isNull());
            QCOMPARE(h.cursor().id(), landsOn ? landsOn : 3);
            // The blank after the number matters: without it "Section 1" would also match sections
            // 10 to 12.
            QVERIFY(h.page->pageText().startsWith(QStringLiteral("Section %1 ").arg(landsOn ? landsOn : 3)));
        }
        QVERIFY(!h.ctx.flags.gSilentFind);
        QCOMPARE(h.window->controls().hsbMain->value(), 1); // the scroll bar is not written back
    }

    // Leading white space is skipped and the digits end at the first other character, so "4 2"
    // gives 4. Text that does not begin with a digit gives 0, which go() shows to be outside the
    // range, so it needs no error value of its own.
    void readPageNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("plain") << "42" << 42;
        QTest::newRow("tab and blanks first") << "\t  42" << 42;
        QTest::newRow("blank inside ends it") << "4 2" << 4;
        QTest::newRow("leading zeros") << "007" << 7;
        QTest::newRow("letters first") << "p42" << 0;
        QTest::newRow("blanks only") << "   " << 0;
        QTest::newRow("persian digits") << QStringLiteral("\u06F4\u06F2") << 42;
    }
    void readPageNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(frmGoto::readPageNumber(text), number);
    }

    // Return reaches both the line edit and the default button, so this checks that one press
    // makes one jump or one message.
    void enterIsGo()
    {
        NavHarness h(gappedBook());
        QVERIFY(h.loaded && h.opened);
        QVERIFY(h.show());
        h.cursor().moveLast(); // away from page 1
        // As the dialog opens, on its "1" selected: the first Enter goes.
        QPointer<frmGoto> dialog = h.nav->showGoto();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QVERIFY(dialog->cmbPage->lineEdit()->hasSelectedText());
        QTest::keyClick(dialog->cmbPage->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(dialog.isNull());
        // Positions count from 0, so this is the first section, on page 1.
        QCOMPARE(h.cursor().absolutePosition(), 0);

        dialog = h.nav->showGoto();
        typePage(dialog, QStringLiteral("0"));
        h.prompter.expect(MsgAnswer::Ok);
        QTest::keyClick(dialog->cmbPage->lineEdit(), Qt::Key_Return);
        QCOMPARE(h.prompter.takeMessages().size(), 1); // one Go!, one message
        // By default an editable combo box adds unknown text to its list on Return, which would
        // have made "0" entry 306.
        QCOMPARE(dialog->cmbPage->count(), 305); // nothing added to the list
        typePage(dialog, QStringLiteral("8"));
        QTest::keyClick(dialog->cmbPage->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(h.cursor().id(), 6);
    }

    // The rows are three ways out of the dialog, told apart by number in cancelling().
    void cancelling_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel button") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("close box") << 2;
    }
    void cancelling()
    {
        QFETCH(int, how);
        NavHarness h(gappedBook());
        QVERIFY(h.loaded && h.opened);
        h.standOn(3);
        QPointer<frmGoto> dialog = h.nav->showGoto();
        // Page 8 would lead to section 6, so a way out that jumped after all would show in the
        // cursor's id.
        typePage(dialog, QStringLiteral("8"));
        if (how == 0)
            QTest::mouseClick(dialog->cmdGoto[1], Qt::LeftButton);
        else if (how == 1)
            QTest::keyClick(dialog->cmbPage->lineEdit(), Qt::Key_Escape);
        else
            dialog->close();
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(h.cursor().id(), 3);
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // The dialog is not modal, yet it takes the front back with one beep when the main window is
    // activated. The beep count stays at 1 from then on, so each later step proves that it caused
    // no further return.
    void comesBackWhenTheMainWindowIsActivated()
    {
        NavHarness h(gappedBook());
        QVERIFY(h.loaded && h.opened);
        QVERIFY(h.show());
        QPointer<frmGoto> dialog = h.nav->showGoto();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QCOMPARE(h.prompter.beeps, 0);

        h.window->activateWindow();
        QTRY_COMPARE(h.prompter.beeps, 1);
        QTRY_COMPARE(QApplication::activeWindow(), dialog.data());
        // Once back in front it stays there quietly.
        QTest::qWait(50);
        // A dialog and main window passing the front to and fro would have beeped again during the
        // wait.
        QCOMPARE(h.prompter.beeps, 1);
        QCOMPARE(QApplication::activeWindow(), dialog.data());

        // A box the dialog opens itself is no reason to come back.
        auto* box = new QMessageBox(
            QMessageBox::Information, kTitle, QStringLiteral("Its own box"), QMessageBox::Ok, dialog);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
        box->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(box));
        box->close();
        QTRY_COMPARE(QApplication::activeWindow(), dialog.data());
        QCOMPARE(h.prompter.beeps, 1);

        // Nor is another window that keeps itself in front: the two must not
        // take the front from each other for ever.
        QWidget other;
        // The property marks a window that holds the front itself; the dialog must leave it active
        // and not beep.
        other.setProperty("keepsFront", true);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTest::qWait(50);
        QCOMPARE(h.prompter.beeps, 1);
        QCOMPARE(QApplication::activeWindow(), &other);

        // Go! moves the page (whose highlight gives the page box the focus),
        // then ends the dialog without a beep.
        h.window->controls().txtFind->setText(QStringLiteral("on page"));
        // The dialog is activated directly, not through the main window, so this adds no beep of
        // its own.
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        typePage(dialog, QStringLiteral("8"));
        QTest::mouseClick(dialog->cmdGoto[0], Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        QTest::qWait(50);
        QCOMPARE(h.prompter.beeps, 1);
        QCOMPARE(h.cursor().id(), 6);
        // Each section's text contains "on page", so the jump to section 6 has something to
        // highlight.
        QVERIFY(h.window->controls().txtMain->textCursor().hasSelection());
        QTRY_COMPARE(QApplication::activeWindow(), h.window.get());
    }
};

CORVESSA_TEST(TestGotoPage)
#include "tst_gotopage.moc"
