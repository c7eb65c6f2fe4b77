// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotesHarness.h"
#include "TestMain.h"
#include "frmAddBookMark.h"
#include "frmBookMark.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {
// The leading blank belongs to the text, as noBookmarksToEdit() compares the whole message.
const QString kNothingToEdit
    = QStringLiteral(" There are no Bookmarks to edit/remove. Please add at least one.");

// Five bookmarks "a" to "e" on sections 2, 4, 6, 8 and 10 of a numbered book.
Bookmarks fiveBookmarks()
{
    Bookmarks slots;
    const char* const names[] = { "a", "b", "c", "d", "e" };
    for (int n = 0; n < 5; ++n) {
        // Integer division puts five records in a section and two on a page: n = 3 gives id 8,
        // section 12 / 5 = 2 and page 9 / 2 = 4, which opening() expects as "3|2|4|d|8".
        const int id = 2 * (n + 1);
        slots[size_t(n)]
            = slotFor(id, QString::fromLatin1(names[n]), QString::number((id + 4) / 5), (id + 1) / 2);
    }
    // The tenth slot lies behind the nine the menu shows. Only its page is filled, so
    // clearAndPack() can tell by "||77|" that Ok neither moved nor emptied it.
    slots[9] = BookmarkSlot { QString(), QString(), QStringLiteral("77"), QString() }; // never touched
    return slots;
}

// One string per shown row: row number, section, page, description, record ID. The row number is
// kept so that a skipped row shows as a gap, as in 0, 1, 3, 4.
QStringList shownRows(const frmBookMark* dialog)
{
    QStringList rows;
    for (int i = 0; i < frmBookMark::kRows; ++i) {
        // The description box stands for its whole row. isHidden() asks for the box's own state,
        // where isVisible() would also depend on every parent being on screen.
        if (!dialog->txtBookmark[size_t(i)]->isHidden())
            rows << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(i)
                        .arg(dialog->lblSection[size_t(i)]->text(), dialog->Label1[size_t(i)]->text(),
                            dialog->txtBookmark[size_t(i)]->text(), dialog->txtID[size_t(i)]->text());
    }
    return rows;
}

// Every slot in order, the tenth included, with the description first, unlike shownRows(). A slot
// emptied by Ok reads "|||-1", one with no ID at all ends in a bare bar.
QStringList slotTexts(const Bookmarks& slots)
{
    QStringList texts;
    for (const BookmarkSlot& slot : slots)
        texts << QStringLiteral("%1|%2|%3|%4").arg(slot.Text, slot.Section, slot.Page, slot.ID);
    return texts;
}

// Menu entry i belongs to slot i - 3, so 3 to 11 cover slots 0 to 8. The text after the colon is
// the section, a blank and the description.
QStringList visibleEntries(NotesHarness& h)
{
    QStringList entries;
    for (int i = 3; i <= 11; ++i) {
        if (h.entry(i)->isVisible())
            entries << QStringLiteral("%1:%2").arg(i).arg(h.entry(i)->text());
    }
    return entries;
}
}

// Each test fills the slots, opens the edit dialog over a numbered book, works on its rows and
// then reads back the slots and the menu. The dialog holds its changes in its own widgets: Clear
// only hides and empties a row, and the slots and menu entries follow when Ok is pressed.
class TestEditBookmarks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opening()
    {
        NotesHarness h(BookFixture::numbered(12), fiveBookmarks());
        // A failed QVERIFY leaves the test function, so nothing below runs on a book that did not
        // load.
        QVERIFY(h.loaded && h.opened);
        QVERIFY(h.show());
        h.window->controls().mnuBookMark[1]->trigger();
        QPointer<frmBookMark> dialog = h.window->findChild<frmBookMark*>();
        QVERIFY(dialog);
        // The focus checks further down need this: hasFocus() is true only for a widget in the
        // active window.
        QVERIFY(becomesActive(dialog));
        QCOMPARE(dialog->objectName(), QStringLiteral("frmBookMark"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Bookmarks"));
        QCOMPARE(dialog->parentWidget(), h.window.get());
        // Not being modal is what lets the reader ask for the dialog again, or add a bookmark,
        // while it is open.
        QVERIFY(!dialog->isModal());
        QVERIFY(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        // Equal minimum and maximum sizes mean the reader cannot resize the dialog.
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(dialog->famBookMark->title(), QStringLiteral("Edit/Remove your bookmark"));
        QCOMPARE(dialog->famBookMark->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
        for (int i = 0; i < frmBookMark::kRows; ++i) {
            // The object name and the array index must name the same widget, since the other tests
            // reach the rows through the arrays.
            QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("txtBookmark(%1)").arg(i)),
                dialog->txtBookmark[size_t(i)]);
            QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("cmdClear(%1)").arg(i))->text(),
                QStringLiteral("Clear"));
            QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("lblSection(%1)").arg(i)));
            QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("Label1(%1)").arg(i)));
        }
        QCOMPARE(dialog->lblSection[0]->palette().color(QPalette::WindowText), QColor(Qt::red));
        QVERIFY(dialog->lblSection[0]->font().bold());
        // Index 1 is Ok and index 0 is Cancel; the clicks in the other tests rely on this order.
        QCOMPARE(
            dialog->findChild<QPushButton*>(QStringLiteral("cmdBookmark(1)"))->text(), QStringLiteral("&Ok"));
        QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("cmdBookmark(0)"))->text(),
            QStringLiteral("&Cancel"));
        QVERIFY(dialog->cmdBookmark[1]->isDefault());
        // The record ID sits in a box that stays hidden even in a shown row, so its visibility
        // says nothing about the row.
        QVERIFY(dialog->txtID[0]->isHidden());

        QCOMPARE(shownRows(dialog),
            QStringList({ "0|1|1|a|2", "1|1|2|b|4", "2|2|3|c|6", "3|2|4|d|8", "4|2|5|e|10" }));
        for (int i = 5; i < frmBookMark::kRows; ++i) {
            QVERIFY(dialog->lblSection[size_t(i)]->isHidden());
            QVERIFY(dialog->Label1[size_t(i)]->isHidden());
            QVERIFY(dialog->cmdClear[size_t(i)]->isHidden());
        }
        QVERIFY(dialog->txtBookmark[0]->hasFocus());
        // By keyboard: row by row, each description then its Clear.
        QTest::keyClick(dialog->txtBookmark[0], Qt::Key_Tab);
        QVERIFY(dialog->cmdClear[0]->hasFocus());
        QTest::keyClick(dialog->cmdClear[0], Qt::Key_Tab);
        QVERIFY(dialog->txtBookmark[1]->hasFocus());

        // Asked again while open: the same dialog, as it stands.
        QTest::mouseClick(dialog->cmdClear[3], Qt::LeftButton);
        h.window->controls().mnuBookMark[1]->trigger();
        QCOMPARE(h.window->findChildren<frmBookMark*>().size(), 1);
        // Row 3 was cleared just before the second request. Slot 3 still holds "d", so a new or
        // refilled dialog would show the row again.
        QVERIFY(dialog->txtBookmark[3]->isHidden());
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // A row is listed by its record ID: a slot whose description is gone but
    // whose ID is still a section's has its row, empty.
    void rowsListedByTheirId()
    {
        Bookmarks slots;
        slots[0] = slotFor(3, QStringLiteral("kept"), QStringLiteral("1"), 2);
        slots[1] = BookmarkSlot { QString(), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5") };
        // No description and an ID of -1 is the form of an emptied slot. It gets no row, which is
        // why row 2 is absent from the list below.
        slots[2] = BookmarkSlot { QString(), QString(), QString(), QStringLiteral("-1") };
        slots[3]
            = BookmarkSlot { QStringLiteral("no id"), QStringLiteral("2"), QStringLiteral("3"), QString() };
        slots[4] = slotFor(9, QStringLiteral("ninth"), QStringLiteral("2"), 5);
        NotesHarness h(BookFixture::numbered(12), slots);
        QVERIFY(h.loaded && h.opened);
        QPointer<frmBookMark> dialog = h.notes->showEditBookmarks();
        // A bookmark of the menu without an ID has its row as well.
        QCOMPARE(
            shownRows(dialog), QStringList({ "0|1|2|kept|3", "1|2|3||5", "3|2|3|no id|", "4|2|5|ninth|9" }));

        // Ok drops the row without description and packs the others.
        QTest::mouseClick(dialog->cmdBookmark[1], Qt::LeftButton);
        // The dialog deletes itself once closed, and the QPointer then turns null. QTRY_VERIFY
        // keeps the event loop running until that has happened.
        QTRY_VERIFY(dialog.isNull());
        // Slots 0, 3 and 4 move to 0, 1 and 2. The missing ID of "no id" stays empty on the way
        // and is not turned into the -1 of an emptied slot.
        QCOMPARE(slotTexts(h.bookmarks()).mid(0, 4),
            QStringList({ "kept|1|2|3", "no id|2|3|", "ninth|2|5|9", "|||-1" }));
        QCOMPARE(visibleEntries(h), QStringList({ "3:1 kept", "4:2 no id", "5:2 ninth" }));
    }

    // A bookmark whose ID is no number (a settings file edited by hand): the
    // jump tells the reader to remove it, so the dialog shows its row; Ok
    // keeps it as it is, and Clear then Ok removes it.
    void bookmarkWithoutANumberCanBeRemoved_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("clear");
        QTest::newRow("letters, kept") << QStringLiteral("abc") << false;
        QTest::newRow("letters, cleared") << QStringLiteral("abc") << true;
        // A negative ID other than -1, so the row cannot be mistaken for an emptied slot.
        QTest::newRow("below one, kept") << QStringLiteral("-3") << false;
        QTest::newRow("empty, cleared") << QString() << true;
    }
    void bookmarkWithoutANumberCanBeRemoved()
    {
        QFETCH(QString, id);
        QFETCH(bool, clear);
        Bookmarks slots;
        slots[0] = slotFor(3, QStringLiteral("first"), QStringLiteral("1"), 2);
        slots[1] = BookmarkSlot { QStringLiteral("damaged"), QStringLiteral("2"), QStringLiteral("4"), id };
        slots[2] = slotFor(9, QStringLiteral("last"), QStringLiteral("2"), 5);
        NotesHarness h(BookFixture::numbered(12), slots);
        QVERIFY(h.loaded && h.opened);
        QCOMPARE(visibleEntries(h), QStringList({ "3:1 first", "4:2 damaged", "5:2 last" }));
        QPointer<frmBookMark> dialog = h.notes->showEditBookmarks();
        QCOMPARE(shownRows(dialog),
            QStringList({ "0|1|2|first|3", QStringLiteral("1|2|4|damaged|%1").arg(id), "2|2|5|last|9" }));
        QVERIFY(!dialog->cmdClear[1]->isHidden());
        if (clear)
            QTest::mouseClick(dialog->cmdClear[1], Qt::LeftButton);
        QTest::mouseClick(dialog->cmdBookmark[1], Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        if (clear) {
            // With row 1 cleared, "last" moves up from slot 2 to slot 1, and slot 2 takes the
            // emptied form.
            QCOMPARE(
                slotTexts(h.bookmarks()).mid(0, 3), QStringList({ "first|1|2|3", "last|2|5|9", "|||-1" }));
            QCOMPARE(visibleEntries(h), QStringList({ "3:1 first", "4:2 last" }));
        } else {
            // The ID is written back letter for letter: "abc" and "-3" come through Ok unchanged,
            // not replaced by a number or by -1.
            QCOMPARE(slotTexts(h.bookmarks()).mid(0, 3),
                QStringList({ "first|1|2|3", QStringLiteral("damaged|2|4|%1").arg(id), "last|2|5|9" }));
            QCOMPARE(visibleEntries(h), QStringList({ "3:1 first", "4:2 damaged", "5:2 last" }));
        }
        QVERIFY(h.prompter.messages.isEmpty());
    }

    void noBookmarksToEdit()
    {
        NotesHarness h(BookFixture::numbered(12));
        QVERIFY(h.loaded && h.opened);
        // The answer has to be lined up first, because the message appears inside
        // showEditBookmarks().
        h.prompter.expect(MsgAnswer::Ok);
        QPointer<frmBookMark> dialog = h.notes->showEditBookmarks();
        QCOMPARE(h.prompter.texts(), QStringList { kNothingToEdit });
        QCOMPARE(h.prompter.last().icon, MsgIcon::Information);
        QVERIFY(dialog);
        // The message does not replace the dialog: it opens all the same, without rows.
        QVERIFY(dialog->isVisible());
        QVERIFY(shownRows(dialog).isEmpty());
        QTest::mouseClick(dialog->cmdBookmark[1], Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        // Ok with no rows leaves the nine menu slots in the emptied form. The tenth keeps its
        // empty ID, which shows that the emptying stops at the ninth.
        for (int n = 0; n < 9; ++n)
            QCOMPARE(slotTexts(h.bookmarks())[n], QStringLiteral("|||-1"));
        QCOMPARE(h.bookmarks()[9].ID, QString());
        QVERIFY(visibleEntries(h).isEmpty());
    }

    // Clearing rows 0 and 2 of five: Ok moves the others up, in order, and
    // empties the slots behind them.
    void clearAndPack()
    {
        NotesHarness h(BookFixture::numbered(12), fiveBookmarks());
        QVERIFY(h.loaded && h.opened);
        QPointer<frmBookMark> dialog = h.notes->showEditBookmarks();
        QTest::mouseClick(dialog->cmdClear[0], Qt::LeftButton);
        QTest::mouseClick(dialog->cmdClear[2], Qt::LeftButton);
        QVERIFY(dialog->txtBookmark[0]->isHidden());
        QVERIFY(dialog->cmdClear[2]->isHidden());
        // Clear empties the hidden widgets too, the record ID among them, so nothing of the
        // bookmark is left in the row.
        QCOMPARE(dialog->lblSection[0]->text(), QString());
        QCOMPARE(dialog->Label1[2]->text(), QString());
        QCOMPARE(dialog->txtID[2]->text(), QString());
        QCOMPARE(h.bookmarks()[0].Text, QStringLiteral("a")); // nothing changes before Ok

        QTest::mouseClick(dialog->cmdBookmark[1], Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(slotTexts(h.bookmarks()),
            QStringList({ "b|1|2|4", "d|2|4|8", "e|2|5|10", "|||-1", "|||-1", "|||-1", "|||-1", "|||-1",
                "|||-1", "||77|" }));
        QCOMPARE(visibleEntries(h), QStringList({ "3:1 b", "4:2 d", "5:2 e" }));
        // Entry 4 is slot 1, which held "b" with ID 4 before Ok and now holds "d". Landing on 8
        // proves that the ID moved together with the description.
        h.entry(4)->trigger();
        QCOMPARE(h.cursor().id(), 8);
    }

    void editedDescriptions()
    {
        NotesHarness h(BookFixture::numbered(12), fiveBookmarks());
        QVERIFY(h.loaded && h.opened);
        QPointer<frmBookMark> dialog = h.notes->showEditBookmarks();
        // Selecting all first makes the typed text replace the old description instead of adding
        // to it.
        dialog->txtBookmark[0]->selectAll();
        QTest::keyClicks(dialog->txtBookmark[0], QStringLiteral("renamed"));
        dialog->txtBookmark[1]->selectAll();
        QTest::keyClick(dialog->txtBookmark[1], Qt::Key_Backspace); // deleted: dropped like a cleared row
        dialog->txtBookmark[3]->selectAll();
        QTest::keyClicks(dialog->txtBookmark[3], QStringLiteral("  ")); // blanks count, untrimmed
        QTest::keyClick(dialog->txtBookmark[4], Qt::Key_Return); // Enter is Ok
        QTRY_VERIFY(dialog.isNull());
        // Row 1 is dropped for its empty description, so "c" moves to slot 1, the two blanks to
        // slot 2 and "e" to slot 3. Slot 4 is emptied.
        QCOMPARE(slotTexts(h.bookmarks()).mid(0, 5),
            QStringList({ "renamed|1|1|2", "c|2|3|6", "  |2|4|8", "e|2|5|10", "|||-1" }));
        QCOMPARE(visibleEntries(h), QStringList({ "3:1 renamed", "4:2 c", "5:2   ", "6:2 e" }));
    }

    void cancelAfterClearKeepsEverything_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Cancel") << false;
        QTest::newRow("close box") << true;
    }
    void cancelAfterClearKeepsEverything()
    {
        QFETCH(bool, closeBox);
        NotesHarness h(BookFixture::numbered(12), fiveBookmarks());
        QVERIFY(h.loaded && h.opened);
        // Taken before the dialog opens, so the comparison at the end covers all fields of all
        // slots.
        const QStringList before = slotTexts(h.bookmarks());
        QPointer<frmBookMark> dialog = h.notes->showEditBookmarks();
        QTest::mouseClick(dialog->cmdClear[1], Qt::LeftButton);
        // One cleared row and one changed description: both kinds of edit must be thrown away,
        // whichever way the dialog is closed.
        dialog->txtBookmark[0]->setText(QStringLiteral("changed"));
        if (closeBox)
            dialog->close();
        else
            QTest::mouseClick(dialog->cmdBookmark[0], Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(slotTexts(h.bookmarks()), before);
        QCOMPARE(visibleEntries(h), QStringList({ "3:1 a", "4:1 b", "5:2 c", "6:2 d", "7:2 e" }));
    }

    void escDoesNotClose()
    {
        NotesHarness h(BookFixture::numbered(12), fiveBookmarks());
        QVERIFY(h.loaded && h.opened);
        QVERIFY(h.show());
        QPointer<frmBookMark> dialog = h.notes->showEditBookmarks();
        QVERIFY(becomesActive(dialog));
        // QDialog closes on Escape by default. The key goes to a description box and then to the
        // dialog itself, so neither path may close it.
        QTest::keyClick(dialog->txtBookmark[0], Qt::Key_Escape);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(dialog);
        // A dialog that was closed but not yet deleted would pass the pointer check; this one
        // catches it.
        QVERIFY(dialog->isVisible());
    }

    // A bookmark added while the edit dialog is open has no row there; its Ok
    // keeps it after the rows instead of emptying its slot.
    void bookmarkAddedMeanwhileIsKept()
    {
        NotesHarness h(BookFixture::numbered(12), fiveBookmarks());
        QVERIFY(h.loaded && h.opened);
        QPointer<frmBookMark> edit = h.notes->showEditBookmarks();
        QTest::mouseClick(edit->cmdClear[0], Qt::LeftButton);

        // Record 11 is in section 15 / 5 = 3 on page 12 / 2 = 6, hence "new|3|6|11" below.
        h.standOn(11);
        QPointer<frmAddBookMark> add = h.notes->showAddBookmark();
        QTest::keyClicks(add->txtAddBookMark, QStringLiteral("new"));
        QTest::mouseClick(add->cmdAddBookMark[0], Qt::LeftButton);
        // The new bookmark goes to slot 5, not slot 0: the row cleared in the edit dialog has not
        // freed its slot, as Ok is still to come.
        QCOMPARE(h.bookmarks()[5].Text, QStringLiteral("new"));

        QTest::mouseClick(edit->cmdBookmark[1], Qt::LeftButton);
        QTRY_VERIFY(edit.isNull());
        // The four remaining rows fill slots 0 to 3, then "new" moves from slot 5 to slot 4,
        // closing the gap. Slot 5 is emptied, so the bookmark is not left there twice.
        QCOMPARE(slotTexts(h.bookmarks()).mid(0, 6),
            QStringList({ "b|1|2|4", "c|2|3|6", "d|2|4|8", "e|2|5|10", "new|3|6|11", "|||-1" }));
        QCOMPARE(visibleEntries(h).size(), 5);
    }
};

CORVESSA_TEST(TestEditBookmarks)
#include "tst_editbookmarks.moc"
