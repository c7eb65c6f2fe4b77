// SPDX-License-Identifier: GPL-3.0-or-later
#include "Database.h"
#include "NoteBox.h"
#include "NotesHarness.h"
#include "TestMain.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Empties the note box as the reader does: select all, then Backspace.
void emptyBox(QPlainTextEdit* box)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
}

enum class Leave { Tab, MouseMove, ClickElsewhere };
}

class TestNoteBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptiedNoteBecomesABlank_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("tab away") << int(Leave::Tab);
        QTest::newRow("mouse over the box") << int(Leave::MouseMove);
        QTest::newRow("click into the find box") << int(Leave::ClickElsewhere);
    }
    void emptiedNoteBecomesABlank()
    {
        QFETCH(int, how);
        NotesHarness h(notedBook());
        QVERIFY(h.loaded && h.opened);
        QVERIFY(h.show());
        h.standOn(2);
        QPlainTextEdit* txtNote = h.window->controls().txtNote;
        QCOMPARE(txtNote->toPlainText(), QStringLiteral("The Unity of all"));
        emptyBox(txtNote);
        QCOMPARE(txtNote->toPlainText(), QString());

        switch (Leave(how)) {
        case Leave::Tab:
            QTest::keyClick(txtNote, Qt::Key_Tab);
            QVERIFY(!txtNote->hasFocus());
            break;
        case Leave::MouseMove:
            QTest::mouseMove(txtNote->viewport(), QPoint(20, 10));
            QTest::mouseMove(txtNote->viewport(), QPoint(30, 12));
            QVERIFY(txtNote->hasFocus()); // the move alone, not a lost focus
            break;
        case Leave::ClickElsewhere:
            QTest::mouseClick(h.window->controls().txtFind, Qt::LeftButton);
            QVERIFY(h.window->controls().txtFind->hasFocus());
            break;
        }
        QCOMPARE(txtNote->toPlainText(), QStringLiteral(" "));
        QCOMPARE(h.cursor().note(), QStringLiteral(" "));

        h.cursor().moveNext();
        QCOMPARE(h.book.storedNote(2), QStringLiteral(" "));
        QVERIFY(!h.cursor().hasPendingNote());
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // The reader empties the note, the mouse passes over it, and the reader
    // types on: the blank stays after the text, out of sight.
    void typingAfterTheBlankGoesBeforeIt()
    {
        NotesHarness h(notedBook());
        QVERIFY(h.loaded && h.opened);
        QVERIFY(h.show());
        h.standOn(2);
        QPlainTextEdit* txtNote = h.window->controls().txtNote;
        emptyBox(txtNote);
        QTest::mouseMove(txtNote->viewport(), QPoint(20, 10));
        QTest::mouseMove(txtNote->viewport(), QPoint(30, 12));
        QCOMPARE(txtNote->toPlainText(), QStringLiteral(" "));
        QTest::keyClicks(txtNote, QStringLiteral("Hello"));
        QCOMPARE(txtNote->toPlainText(), QStringLiteral("Hello "));

        h.cursor().moveNext();
        QCOMPARE(h.book.storedNote(2), QStringLiteral("Hello "));
        QVERIFY(h.prompter.messages.isEmpty());
    }

    void otherTextIsLeftAlone_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("blanks only") << "   ";
        QTest::newRow("a word") << "mine";
        QTest::newRow("a line break") << "\n";
    }
    void otherTextIsLeftAlone()
    {
        QFETCH(QString, typed);
        NotesHarness h(notedBook());
        QVERIFY(h.loaded && h.opened);
        QVERIFY(h.show());
        h.standOn(2);
        QPlainTextEdit* txtNote = h.window->controls().txtNote;
        emptyBox(txtNote);
        QTest::keyClicks(txtNote, typed.contains(QLatin1Char('\n')) ? QString() : typed);
        if (typed.contains(QLatin1Char('\n')))
            QTest::keyClick(txtNote, Qt::Key_Return);
        QTest::mouseMove(txtNote->viewport(), QPoint(20, 10));
        QTest::keyClick(txtNote, Qt::Key_Tab);
        QCOMPARE(txtNote->toPlainText(), typed);
        h.cursor().moveNext();
        QCOMPARE(h.book.storedNote(2), QString(typed).replace(QLatin1Char('\n'), QLatin1String("\r\n")));
    }

    // A section without a note keeps none when the reader only passes by:
    // the blank is for a box the reader has emptied.
    void untouchedEmptyNoteStaysWithoutOne_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("null note") << 1;
        QTest::newRow("empty note") << 4;
    }
    void untouchedEmptyNoteStaysWithoutOne()
    {
        QFETCH(int, id);
        NotesHarness h(notedBook());
        QVERIFY(h.loaded && h.opened);
        QVERIFY(h.show());
        QPlainTextEdit* txtNote = h.window->controls().txtNote;
        // An edit in another section does not carry over to this one.
        h.standOn(3);
        txtNote->setFocus();
        QTest::keyClick(txtNote, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(txtNote, QStringLiteral(" more"));
        h.standOn(id);
        QCOMPARE(h.book.storedNote(3), QStringLiteral("unity and more unity more"));
        QCOMPARE(txtNote->toPlainText(), QString());
        txtNote->setFocus();
        QTest::mouseMove(txtNote->viewport(), QPoint(20, 10));
        QTest::mouseMove(txtNote->viewport(), QPoint(25, 14));
        QTest::keyClick(txtNote, Qt::Key_Tab);
        QCOMPARE(txtNote->toPlainText(), QString());
        QVERIFY(!h.cursor().hasPendingNote());
        const QString before = h.book.storedNote(id);
        h.cursor().moveNext();
        QCOMPARE(h.book.storedNote(id).isNull(), before.isNull());
        QCOMPARE(h.book.storedNote(id), before);

        // Once the reader has typed and deleted again, the rule holds.
        h.standOn(id);
        txtNote->setFocus();
        QTest::keyClicks(txtNote, QStringLiteral("x"));
        QTest::keyClick(txtNote, Qt::Key_Backspace);
        QTest::keyClick(txtNote, Qt::Key_Tab);
        QCOMPARE(txtNote->toPlainText(), QStringLiteral(" "));
        h.cursor().moveNext();
        QCOMPARE(h.book.storedNote(id), QStringLiteral(" "));
    }

    // The blank is typed into the box, so the reader can take it back.
    void theBlankCanBeUndone()
    {
        NotesHarness h(notedBook());
        QVERIFY(h.loaded && h.opened);
        QVERIFY(h.show());
        h.standOn(3);
        QPlainTextEdit* txtNote = h.window->controls().txtNote;
        emptyBox(txtNote);
        h.keeper->noteBox().applyEmptyNoteRule();
        QCOMPARE(txtNote->toPlainText(), QStringLiteral(" "));
        txtNote->undo();
        QCOMPARE(txtNote->toPlainText(), QString());
        txtNote->undo();
        QCOMPARE(txtNote->toPlainText(), QStringLiteral("unity and more unity"));
    }

    // A note typed into the real box and its section left is in the file:
    // another connection to the file sees it while the program runs on.
    void typedNoteIsInTheFileOnceTheSectionIsLeft()
    {
        NotesHarness h(notedBook());
        QVERIFY(h.loaded && h.opened);
        QVERIFY(h.show());
        h.standOn(6);
        QPlainTextEdit* txtNote = h.window->controls().txtNote;
        txtNote->setFocus();
        QTest::keyClicks(txtNote, QStringLiteral("Remember this verse"));
        QVERIFY(h.book.storedNote(6).isNull()); // held until the section is left

        QWidget* next = h.window->controls().datMain->findChild<QWidget*>(QStringLiteral("cmdNext"));
        QVERIFY(next);
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(h.cursor().id(), 7);

        Database other(h.book.path(), Database::Mode::ReadOnly);
        Statement read = other.prepare("SELECT note FROM tblMain WHERE ID = 6");
        QVERIFY(read.step());
        QCOMPARE(QString::fromUtf8(read.columnText(0)), QStringLiteral("Remember this verse"));
        QVERIFY(!h.cursor().hasPendingNote());
    }

    // The write is made when the section is left, not at exit: a run killed
    // right after the move has it in the file.
    void noteSurvivesAKillRightAfterTheMove()
    {
        BookFixture book(notedBook());
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            RecordCursor cursor;
            cursor.setDatabaseName(book.path());
            cursor.refresh();
            cursor.findFirst(QStringLiteral("ID = 3"));
            cursor.editNote(QStringLiteral("Written before the kill"));
            cursor.moveNext();
            ::raise(SIGKILL);
            ::_exit(1); // not reached
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGKILL);
        QCOMPARE(book.storedNote(3), QStringLiteral("Written before the kill"));
        QCOMPARE(book.storedNote(2), QStringLiteral("The Unity of all"));
    }
};

CORVESSA_TEST(TestNoteBox)
#include "tst_notebox.moc"
