// SPDX-License-Identifier: GPL-3.0-or-later
#include "Database.h"
#include "NoteRecovery.h"
#include "ReadingHarness.h"
#include "SettingsStore.h"
#include "TestMain.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

namespace {
// Sections 1 to 6, one to a page; section 1 carries a note.
std::vector<FixtureSection> keptBook()
{
    auto sections = BookFixture::numbered(6);
    sections[0].note = QStringLiteral("First note");
    return sections;
}
}

class TestNoteKeeper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two copies of the program on one book keep their notes in one entry,
    // each its own: a copy's keep, or its forgetting once its note is
    // written, leaves the other's. The next start takes over what is left.
    void copiesKeepTheirOwnNotes()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("vorlend-unsaved-notes.json"));
        const RecoveryBook book { QStringLiteral("content-key"),
            folder.filePath(QStringLiteral("vorlend.mdb")) };
        const RecoveredNote first { 1, QStringLiteral("1"), 1, QStringLiteral("typed in A"), QString(),
            QString() };
        const RecoveredNote second { 2, QStringLiteral("1"), 1, QStringLiteral("typed in B"), QString(),
            QString() };
        NoteRecovery a(file, {});
        NoteRecovery b(file, {});
        QVERIFY(a.keep(book, { first }));
        QVERIFY(b.keep(book, { second }));
        QVERIFY(a.keep(book, { first })); // kept again, as every failed try does
        NoteRecovery reader(file, {});
        auto texts = [](const QList<RecoveredNote>& notes) {
            QStringList all;
            for (const RecoveredNote& note : notes)
                all << note.text;
            all.sort();
            return all;
        };
        QCOMPARE(texts(reader.notesFor(book)), (QStringList { "typed in A", "typed in B" }));
        QVERIFY(b.keep(book, {})); // B's note written after all
        QCOMPARE(texts(NoteRecovery(file, {}).notesFor(book)), QStringList { "typed in A" });

        // The next start: offered the note, and the reader lets it go.
        NoteRecovery next(file, {});
        QCOMPARE(next.notesFor(book).size(), 1);
        QVERIFY(next.keep(book, {}));
        QVERIFY(!QFile::exists(file));
    }

    void noteFollowsThePage()
    {
        ReadingHarness h(keptBook());
        h.start();
        QVERIFY(h.ready());
        QPlainTextEdit* txtNote = h.window->controls().txtNote;
        QCOMPARE(txtNote->toPlainText(), QStringLiteral("First note"));
        txtNote->setPlainText(QStringLiteral("Edited"));
        QVERIFY(h.cursor().hasPendingNote());
        h.cursor().moveNext();
        QCOMPARE(h.book.storedNote(1), QStringLiteral("Edited"));
        QCOMPARE(txtNote->toPlainText(), QString()); // section 2 has no note
        QVERIFY(!h.cursor().hasPendingNote()); // showing a note is not editing it
        h.cursor().movePrevious();
        QCOMPARE(txtNote->toPlainText(), QStringLiteral("Edited"));
    }

    // The book's lines end with CR LF, and so do those the reader types; the
    // box shows each break once, and an edit keeps the breaks as stored.
    void noteLinesEndWithCrLf()
    {
        auto sections = keptBook();
        sections[1].note = QStringLiteral("Line one\r\nLine two");
        sections[2].note = QStringLiteral("Written elsewhere\nwith LF alone");
        ReadingHarness h(sections);
        h.start();
        QVERIFY(h.ready());
        QPlainTextEdit* txtNote = h.window->controls().txtNote;
        txtNote->setPlainText(QStringLiteral("Typed\nover\n\nlines"));
        h.cursor().moveNext();
        QCOMPARE(h.book.storedNote(1), QStringLiteral("Typed\r\nover\r\n\r\nlines"));

        QCOMPARE(txtNote->toPlainText(), QStringLiteral("Line one\nLine two"));
        QTextCursor typing = txtNote->textCursor();
        typing.movePosition(QTextCursor::End);
        typing.insertText(QStringLiteral("!"));
        typing.deletePreviousChar();
        QVERIFY(h.cursor().flushNote());
        QCOMPARE(h.book.storedNote(2), QStringLiteral("Line one\r\nLine two"));
        typing.insertText(QStringLiteral("\nLine three"));
        h.cursor().moveNext();
        QCOMPARE(h.book.storedNote(2), QStringLiteral("Line one\r\nLine two\r\nLine three"));

        // A no-break space stays one (the box's plain text would make it a blank).
        h.cursor().movePrevious();
        typing = txtNote->textCursor();
        typing.movePosition(QTextCursor::End);
        typing.insertText(QStringLiteral(" \u00ab\u00a0Amen\u00a0\u00bb"));
        h.cursor().moveNext();
        QCOMPARE(h.book.storedNote(2),
            QStringLiteral("Line one\r\nLine two\r\nLine three \u00ab\u00a0Amen\u00a0\u00bb"));

        // A note stored by another program with LF alone stays as it is
        // until the reader changes it.
        QCOMPARE(txtNote->toPlainText(), QStringLiteral("Written elsewhere\nwith LF alone"));
        h.cursor().moveNext();
        QCOMPARE(h.book.storedNote(3), QStringLiteral("Written elsewhere\nwith LF alone"));
    }

    void failedNoteWriteIsReportedAfterThePage()
    {
        ReadingHarness h(keptBook());
        h.start();
        QVERIFY(h.ready());
        if (!h.book.setReadOnly(true))
            QSKIP("this file system cannot make the book read-only");
        QPlainTextEdit* txtNote = h.window->controls().txtNote;
        txtNote->setPlainText(QStringLiteral("Kept in memory"));
        h.cursor().moveNext();
        QVERIFY(h.prompter.messages.isEmpty()); // not in the middle of the move
        QVERIFY(h.page->pageText().startsWith(QStringLiteral("Section 2 text.")));

        h.prompter.expect(MsgAnswer::Ok);
        QTRY_COMPARE(h.prompter.messages.size(), 1);
        QCOMPARE(h.prompter.last().icon, MsgIcon::Exclamation);
        QVERIFY(
            h.prompter.last().text.startsWith(QStringLiteral("Your note could not be saved to the book:")));
        QVERIFY(h.cursor().hasPendingNote());
        h.cursor().movePrevious();
        QCOMPARE(txtNote->toPlainText(), QStringLiteral("Kept in memory"));
        QVERIFY(h.book.setReadOnly(false));
    }

    // Another copy changed the note after this one read it: the note keeps
    // both, the box shows it so, and the reader is told once the page stands.
    void noteChangedElsewhereKeepsBoth()
    {
        ReadingHarness h(keptBook());
        h.start();
        QVERIFY(h.ready());
        {
            Database other(h.book.path(), Database::Mode::ReadWrite);
            other.exec("UPDATE tblMain SET note = 'Written in the other copy' WHERE ID = 1");
        }
        QPlainTextEdit* txtNote = h.window->controls().txtNote;
        txtNote->setPlainText(QStringLiteral("First note, and mine"));
        h.cursor().moveNext();
        QVERIFY(h.prompter.messages.isEmpty()); // not in the middle of the move
        h.prompter.expect(MsgAnswer::Ok);
        QTRY_COMPARE(h.prompter.messages.size(), 1);
        QCOMPARE(h.prompter.last().icon, MsgIcon::Exclamation);
        QVERIFY(h.prompter.last().text.contains(QStringLiteral("changed by another copy of Corvessa")));
        QVERIFY(h.prompter.last().text.contains(QStringLiteral("section 1, page 1")));
        QCOMPARE(
            h.book.storedNote(1), QStringLiteral("Written in the other copy\r\n\r\nFirst note, and mine"));
        h.cursor().movePrevious();
        QCOMPARE(txtNote->toPlainText(), QStringLiteral("Written in the other copy\n\nFirst note, and mine"));
    }

    // A second copy on the same book says so once at start; the first,
    // alone until then, says nothing. Start-up takes the lock ahead, on
    // another thread, for the check to find.
    void secondCopySaysSoAtStart_data()
    {
        QTest::addColumn<bool>("ahead");
        QTest::newRow("lock taken by the check") << false;
        QTest::newRow("lock taken ahead") << true;
    }
    void secondCopySaysSoAtStart()
    {
        QFETCH(bool, ahead);
        ReadingHarness first(keptBook());
        first.start();
        QVERIFY(first.ready());
        if (ahead)
            first.keeper->lockAhead();
        first.keeper->checkAtStart();
        QVERIFY(first.prompter.messages.isEmpty());

        ReadingHarness second(keptBook());
        second.ctx.bookPath = first.book.path();
        second.start();
        QVERIFY(second.ready());
        if (ahead)
            second.keeper->lockAhead();
        second.prompter.expect(MsgAnswer::Ok);
        second.keeper->checkAtStart();
        QCOMPARE(second.prompter.messages.size(), 1);
        QCOMPARE(second.prompter.last().icon, MsgIcon::Information);
        QVERIFY(second.prompter.last().text.contains(QStringLiteral("is open in another copy of Corvessa")));

        // Once the first copy is gone, a new one is alone again.
        first.window.reset();
        first.keeper.reset();
        ReadingHarness third(keptBook());
        third.ctx.bookPath = first.book.path();
        second.keeper.reset(); // the second copy ends too
        third.start();
        QVERIFY(third.ready());
        if (ahead)
            third.keeper->lockAhead();
        third.keeper->checkAtStart();
        QVERIFY(third.prompter.messages.isEmpty());
    }

    // The exit asks about a note the book refuses, and a No ends the run
    // without it; with nobody to ask, the run ends at once.
    void exitSettlesTheNote_data()
    {
        QTest::addColumn<bool>("unattended");
        QTest::addColumn<int>("answer"); // MsgAnswer, when asked
        QTest::addColumn<bool>("ends");
        QTest::newRow("reader keeps the program open") << false << int(MsgAnswer::Yes) << false;
        QTest::newRow("reader quits without the note") << false << int(MsgAnswer::No) << true;
        QTest::newRow("nobody to ask") << true << -1 << true;
    }
    void exitSettlesTheNote()
    {
        QFETCH(bool, unattended);
        QFETCH(int, answer);
        QFETCH(bool, ends);
        ReadingHarness h(keptBook());
        h.start();
        QVERIFY(h.ready());
        if (!h.book.setReadOnly(true))
            QSKIP("this file system cannot make the book read-only");
        h.window->controls().txtNote->setPlainText(QStringLiteral("Not yet written"));
        if (answer >= 0)
            h.prompter.expect(MsgAnswer(answer));
        QCOMPARE(h.keeper->settleForExit(unattended), ends);
        QCOMPARE(h.prompter.messages.size(), answer >= 0 ? 1 : 0);
        if (answer >= 0) {
            QCOMPARE(h.prompter.last().icon, MsgIcon::Question);
            QVERIFY(h.prompter.last().text.contains(QStringLiteral("Choose No to quit and lose the note.")));
        }
        QVERIFY(h.cursor().hasPendingNote()); // nothing dropped while the program runs
        QVERIFY(h.book.setReadOnly(false));
        QVERIFY(h.keeper->settleForExit(false)); // written now, nothing asked
        QCOMPARE(h.book.storedNote(1), QStringLiteral("Not yet written"));
    }

    // With several notes refused, the exit's question speaks of them all.
    void exitNamesEveryNoteThatWaits()
    {
        ReadingHarness h(keptBook());
        h.start();
        QVERIFY(h.ready());
        if (!h.book.setReadOnly(true))
            QSKIP("this file system cannot make the book read-only");
        h.window->controls().txtNote->setPlainText(QStringLiteral("First"));
        h.cursor().moveNext();
        h.window->controls().txtNote->setPlainText(QStringLiteral("Second"));
        QCOMPARE(h.cursor().pendingNoteCount(), 2);
        h.prompter.expect(MsgAnswer::Yes);
        QVERIFY(!h.keeper->settleForExit(false));
        const QString asked = h.prompter.messages.first().text;
        QVERIFY2(asked.startsWith(QStringLiteral("Your 2 notes could not be saved to the book:")),
            qPrintable(asked));
        QVERIFY2(
            asked.contains(QStringLiteral("so that your notes can still be saved? ")), qPrintable(asked));
        h.prompter.expect(MsgAnswer::Ok); // the refusal of the first, told once the page stands
        QTest::qWait(50);
        QVERIFY(h.book.setReadOnly(false));
        QVERIFY(h.keeper->settleForExit(false));
        QCOMPARE(h.book.storedNote(1), QStringLiteral("First"));
        QCOMPARE(h.book.storedNote(2), QStringLiteral("Second"));
    }

    void failedNoteAtExitAsks()
    {
        QTemporaryDir folder;
        const QString ini = folder.filePath(QStringLiteral("vorlend.ini"));
        SettingsStore store(ini);
        ReadingHarness h(BookFixture::numbered(4));
        h.ctx.store = &store;
        h.start();
        QVERIFY(h.ready());
        QVERIFY(h.show());
        BookFixture& book = h.book;
        RecordCursor& cursor = h.cursor();
        cursor.editNote(QStringLiteral("A thought worth keeping"));
        if (!book.setReadOnly(true))
            QSKIP("this file system cannot make the book read-only");

        // Yes, keep it open: the window stays, nothing is saved, the note is still held.
        h.prompter.expect(MsgAnswer::Yes);
        QVERIFY(!h.window->close());
        QCOMPARE(h.prompter.messages.size(), 1);
        QCOMPARE(h.prompter.last().buttons, MsgButtons::YesNo);
        QCOMPARE(h.prompter.last().icon, MsgIcon::Question);
        // The question names what went wrong.
        QVERIFY(!h.prompter.last().text.contains(QStringLiteral(":\r\n\r\n\r\n\r\nKeep")));
        QVERIFY(h.window->isVisible());
        QVERIFY(!QFile::exists(ini));
        QVERIFY(cursor.hasPendingNote());

        // No: the reader chose to quit without it.
        h.prompter.expect(MsgAnswer::No);
        QVERIFY(h.window->close());
        QVERIFY(!h.window->isVisible());
        QVERIFY(QFile::exists(ini));
        QVERIFY(book.setReadOnly(false));
    }

    void noteWrittenOnceTheBookIsWritableAgain()
    {
        ReadingHarness h(BookFixture::numbered(4));
        h.start();
        QVERIFY(h.ready());
        QVERIFY(h.show());
        BookFixture& book = h.book;
        RecordCursor& cursor = h.cursor();
        cursor.editNote(QStringLiteral("Second try"));
        if (!book.setReadOnly(true))
            QSKIP("this file system cannot make the book read-only");
        h.prompter.expect(MsgAnswer::Yes);
        QVERIFY(!h.window->close());

        QVERIFY(book.setReadOnly(false));
        QVERIFY(h.window->close()); // no question this time
        QCOMPARE(h.prompter.messages.size(), 1);
        QCOMPARE(book.storedNote(1), QStringLiteral("Second try"));
    }
};

CORVESSA_TEST(TestNoteKeeper)
#include "tst_notekeeper.moc"
