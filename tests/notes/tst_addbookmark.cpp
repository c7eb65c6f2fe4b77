// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotesHarness.h"
#include "TestMain.h"
#include "frmAddBookMark.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {
// Both messages are compared word for word with what the prompter recorded, so a change of wording
// in the program has to be made here too.
const QString kNoDescription = QStringLiteral("Please enter a description for this section's bookmark.");
const QString kTableFull = QStringLiteral(
    "There are no more free spaces for your bookmarks. Use the BOOKMARK menu to delete one.");

// Types key by key, as a reader would, over whatever the box held. The dialog must still be open.
void typeDescription(frmAddBookMark* dialog, const QString& text)
{
    dialog->txtAddBookMark->clear();
    QTest::keyClicks(dialog->txtAddBookMark, text);
}

// Fills the first slots and leaves the rest empty. filled(3) uses slots 0 to 2, with "mark 0" to
// "mark 2" and the IDs 1 to 3, so slot 3 is the lowest free one. The count must not exceed the
// nine slots.
Bookmarks filled(int count)
{
    Bookmarks slots;
    for (int n = 0; n < count; ++n)
        slots[size_t(n)] = slotFor(n + 1, QStringLiteral("mark %1").arg(n), QStringLiteral("1"), 1);
    return slots;
}

// Compares the four fields of every slot, used or empty, so a bookmark that was added, changed or
// moved shows up.
bool sameSlots(const Bookmarks& a, const Bookmarks& b)
{
    for (size_t n = 0; n < a.size(); ++n) {
        if (a[n].Text != b[n].Text || a[n].Section != b[n].Section || a[n].Page != b[n].Page
            || a[n].ID != b[n].ID)
            return false;
    }
    return true;
}
}

// Tests the dialog that adds a bookmark, over a real main window and the noted book. A test stands
// on a section, opens the dialog by menu key or through the notes controller, types and closes it,
// then looks at the slots and the menu. Slot n is shown by menu entry n + 3, so the nine slots are
// entries 3 to 11; entry 0 opens the dialog.
class TestAddBookmark : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opening()
    {
        NotesHarness h(notedBook());
        QVERIFY(h.loaded && h.opened);
        QVERIFY(h.show());
        // Section 5 has the label 2 and stands on page 3, which the caption below must show.
        h.standOn(5);
        // Ctrl+A is the menu's, even with the focus in the note box.
        h.window->controls().txtNote->setFocus();
        // A text box takes Ctrl+A for selecting all by itself, in which case no dialog would open.
        QTest::keyClick(h.window->controls().txtNote, Qt::Key_A, Qt::ControlModifier);
        QPointer<frmAddBookMark> dialog = h.window->findChild<frmAddBookMark*>();
        QVERIFY(dialog);
        QVERIFY(becomesActive(dialog));
        QCOMPARE(dialog->objectName(), QStringLiteral("frmAddBookMark"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add BookMark to Section: 2, page 3"));
        QCOMPARE(dialog->parentWidget(), h.window.get());
        // Not modal, so the reader can go on to another section while the dialog is open.
        QVERIFY(!dialog->isModal());
        QVERIFY(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // Equal smallest and largest sizes mean the dialog can't be resized.
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(dialog->findChild<QGroupBox*>()->title(), QStringLiteral("Describe your bookmark"));
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("txtAddBookMark"))->text(), QString());
        QVERIFY(dialog->txtAddBookMark->hasFocus());
        QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("cmdAddBookMark(0)"))->text(),
            QStringLiteral("&Ok"));
        QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("cmdAddBookMark(1)"))->text(),
            QStringLiteral("&Cancel"));
        // The default button is what lets Enter in the text box act as Ok.
        QVERIFY(dialog->cmdAddBookMark[0]->isDefault());
        const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
        // A few pixels are allowed, since halving odd sizes rounds and the two centres need not
        // meet exactly.
        QVERIFY((dialog->geometry().center() - screenCentre).manhattanLength() <= 4);

        // Asked again while open: the same dialog, its text kept.
        typeDescription(dialog, QStringLiteral("half typed"));
        h.window->controls().mnuBookMark[0]->trigger();
        QCOMPARE(h.window->findChildren<frmAddBookMark*>().size(), 1);
        QCOMPARE(dialog->txtAddBookMark->text(), QStringLiteral("half typed"));
        QVERIFY(h.prompter.messages.isEmpty());
    }

    void captionForASectionWithoutLabel()
    {
        NotesHarness h(notedBook());
        QVERIFY(h.loaded && h.opened);
        h.standOn(8);
        QPointer<frmAddBookMark> dialog = h.notes->showAddBookmark();
        // A missing label leaves its place in the caption empty, with the comma still there.
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add BookMark to Section: , page 4"));
    }

    // Enter is Ok: the description without its outer blanks goes into the
    // lowest free slot, with the section's label, page and record ID.
    void okKeepsTheBookmark()
    {
        NotesHarness h(notedBook(), filled(3));
        QVERIFY(h.loaded && h.opened);
        h.standOn(7);
        QPointer<frmAddBookMark> dialog = h.notes->showAddBookmark();
        typeDescription(dialog, QStringLiteral("  Seek it  "));
        QTest::keyClick(dialog->txtAddBookMark, Qt::Key_Return);
        QTRY_VERIFY(dialog.isNull());
        // Slots 0 to 2 were filled beforehand, so the new bookmark goes to slot 3.
        const BookmarkSlot& slot = h.bookmarks()[3];
        QCOMPARE(slot.Text, QStringLiteral("Seek it"));
        QCOMPARE(slot.Section, QStringLiteral("3"));
        QCOMPARE(slot.Page, QStringLiteral("4"));
        QCOMPARE(slot.ID, QStringLiteral("7"));
        // Slot 3 is entry 6. Its text is the label, a blank and the description, and entry 7 stays
        // hidden because slot 4 is still free.
        QVERIFY(h.entry(6)->isVisible());
        QCOMPARE(h.entry(6)->text(), QStringLiteral("3 Seek it"));
        QVERIFY(!h.entry(7)->isVisible());
        QVERIFY(h.prompter.messages.isEmpty());

        // And the entry leads back there.
        h.standOn(1);
        // The reader was moved to section 1 first, so arriving at 7 can only come from the entry.
        h.entry(6)->trigger();
        QCOMPARE(h.cursor().id(), 7);
    }

    void sectionWithoutLabelIsKeptAsOneBlank()
    {
        NotesHarness h(notedBook());
        QVERIFY(h.loaded && h.opened);
        h.standOn(8);
        QPointer<frmAddBookMark> dialog = h.notes->showAddBookmark();
        typeDescription(dialog, QStringLiteral("end"));
        QTest::mouseClick(dialog->cmdAddBookMark[0], Qt::LeftButton);
        // The slot gets one blank where the section has no label, though the caption shows nothing
        // there.
        QCOMPARE(h.bookmarks()[0].Section, QStringLiteral(" "));
        // Two blanks in front: the one kept as the label and the one that parts label and
        // description.
        QCOMPARE(h.entry(3)->text(), QStringLiteral("  end"));
    }

    // The caption names the section that Ok will keep, as the reader moves on.
    void captionFollowsTheReader()
    {
        NotesHarness h(notedBook());
        QVERIFY(h.loaded && h.opened);
        h.standOn(2);
        QPointer<frmAddBookMark> dialog = h.notes->showAddBookmark();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add BookMark to Section: 1, page 1"));
        // Moves the reader while the dialog is open; both the caption and the slot must go by
        // section 5, not by section 2, where the dialog was opened.
        h.standOn(5);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add BookMark to Section: 2, page 3"));
        typeDescription(dialog, QStringLiteral("moved on"));
        QTest::mouseClick(dialog->cmdAddBookMark[0], Qt::LeftButton);
        QCOMPARE(h.bookmarks()[0].ID, QStringLiteral("5"));
    }

    // Two reasons to refuse: nothing to show in the menu, or no free slot.
    void refused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filledSlots");
        QTest::addColumn<QString>("message");
        QTest::newRow("no description") << "" << 0 << kNoDescription;
        // Blanks alone would be kept as no description: a bookmark no menu shows.
        QTest::newRow("three blanks") << "   " << 0 << kNoDescription;
        QTest::newRow("all nine slots in use") << "one more" << 9 << kTableFull;
    }
    void refused()
    {
        QFETCH(QString, typed);
        QFETCH(int, filledSlots);
        QFETCH(QString, message);
        NotesHarness h(notedBook(), filled(filledSlots));
        QVERIFY(h.loaded && h.opened);
        h.standOn(3);
        // A copy, since bookmarks() returns a reference to the live slots and would otherwise be
        // compared with itself.
        const Bookmarks before = h.bookmarks();
        QPointer<frmAddBookMark> dialog = h.notes->showAddBookmark();
        typeDescription(dialog, typed);
        h.prompter.expect(MsgAnswer::Ok);
        QTest::mouseClick(dialog->cmdAddBookMark[0], Qt::LeftButton);
        // The whole list is compared, so a second message would fail the test as well.
        QCOMPARE(h.prompter.texts(), QStringList { message });
        QCOMPARE(h.prompter.last().icon, MsgIcon::Information);
        QCOMPARE(h.prompter.last().buttons, MsgButtons::Ok);
        // Gives a dialog that had been told to close the chance to do so before it is looked at.
        QCoreApplication::processEvents();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        // The text stays exactly as typed, blanks included, so the reader can correct it.
        QCOMPARE(dialog->txtAddBookMark->text(), typed);
        QVERIFY(sameSlots(h.bookmarks(), before));
        int entries = 0;
        // Counts the visible entries of all nine slots: 0 for an empty table and 9 for a full one,
        // so the refusal changed nothing in the menu.
        for (int i = 3; i <= 11; ++i)
            entries += h.entry(i)->isVisible() ? 1 : 0;
        QCOMPARE(entries, filledSlots);
    }

    void cancelling_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("close box") << 2;
    }
    // Three ways out with a description already typed; none of them may keep it.
    void cancelling()
    {
        QFETCH(int, how);
        NotesHarness h(notedBook(), filled(2));
        QVERIFY(h.loaded && h.opened);
        h.standOn(3);
        const Bookmarks before = h.bookmarks();
        QPointer<frmAddBookMark> dialog = h.notes->showAddBookmark();
        typeDescription(dialog, QStringLiteral("not kept"));
        if (how == 0)
            QTest::mouseClick(dialog->cmdAddBookMark[1], Qt::LeftButton);
        else if (how == 1)
            QTest::keyClick(dialog->txtAddBookMark, Qt::Key_Escape);
        else
            dialog->close();
        // The pointer turns null once the dialog is deleted, which may come only after the event
        // that closed it.
        QTRY_VERIFY(dialog.isNull());
        QVERIFY(sameSlots(h.bookmarks(), before));
        // Slots 0 and 1 are entries 3 and 4, so entry 5 is where a new bookmark would have shown.
        QVERIFY(!h.entry(5)->isVisible());
        QCOMPARE(h.cursor().id(), 3);
    }

    // The bookmarks reach the settings file when the program ends, and come
    // back from it at the next start.
    void keptInTheSettingsAtExit()
    {
        NotesHarness h(notedBook());
        QVERIFY(h.loaded && h.opened);
        h.standOn(5);
        QPointer<frmAddBookMark> dialog = h.notes->showAddBookmark();
        typeDescription(dialog, QStringLiteral("for tomorrow"));
        QTest::mouseClick(dialog->cmdAddBookMark[0], Qt::LeftButton);
        // The bookmark is looked for in the file only after this, since closing the main window is
        // what writes it.
        QVERIFY(h.window->close());

        StoredSettings next;
        h.store.LoadSettings(next);
        QCOMPARE(next.bookmarks[0].Text, QStringLiteral("for tomorrow"));
        QCOMPARE(next.bookmarks[0].Section, QStringLiteral("2"));
        QCOMPARE(next.bookmarks[0].Page, QStringLiteral("3"));
        QCOMPARE(next.bookmarks[0].ID, QStringLiteral("5"));
        QCOMPARE(next.bookmarks[1].Text, QString());

        // Stands for the next start: a new window is given the slots just read from the file, and
        // the entry must lead to the same section as before.
        NotesHarness again(notedBook(), next.bookmarks);
        QVERIFY(again.loaded && again.opened);
        QCOMPARE(again.entry(3)->text(), QStringLiteral("2 for tomorrow"));
        again.entry(3)->trigger();
        QCOMPARE(again.cursor().id(), 5);
    }
};

CORVESSA_TEST(TestAddBookmark)
#include "tst_addbookmark.moc"
