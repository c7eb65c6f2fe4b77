// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookFiles.h"
#include "Database.h"
#include "NoteRecovery.h"
#include "SafetyHarness.h"
#include "TestMain.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Drives the reading window over small fixture books and checks where a typed note ends up when
// the book file refuses it: in a separate copy, or in a recovery file beside the settings. Each
// test builds a fixture and a settings folder, then calls start() and show() on a SafetyHarness.
// Answers are queued with prompter.expect() ahead of the step that raises the message, and the
// recorded messages are counted afterwards. Results are read back from the files as well as from
// the live window. Two harnesses sharing one settings folder stand for two successive runs.
std::vector<FixtureSection> bookWithANote()
{
    std::vector<FixtureSection> sections = BookFixture::numbered(8);
    // Index 1 is the section with ID 2; the tests read this note back with noteIn(..., 2).
    sections[1].note = QStringLiteral("Kept in the book");
    return sections;
}
}

// A book the reader cannot write (the one installed for everyone) becomes
// the reader's own copy at the first note; what is kept for a book is found
// by its content, wherever its file is.
class TestOwnCopy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstNoteGoesToTheReadersCopy_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("typing pauses") << "pause";
        QTest::newRow("reader moves on") << "move";
        QTest::newRow("reader quits") << "exit";
    }
    // Runs once per row. The rows differ in what makes the pending note get saved; the checks on
    // the copy are shared, and the exit row stops once its window is closed.
    void firstNoteGoesToTheReadersCopy()
    {
        QFETCH(QString, how);
        BookFixture book(bookWithANote());
        QTemporaryDir settings;
        if (!book.setReadOnly(true))
            QSKIP("this file system cannot make the book read-only");
        // Taken before the harness opens the book, so both later comparisons would catch a changed
        // byte from opening, copying or saving.
        const QByteArray before = fileDigest(book.path());
        SafetyHarness h(book.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        // Lets the event loop run, so that a message raised shortly after show() would be recorded
        // before the check that there is none.
        QTest::qWait(20);
        QVERIFY(h.prompter.messages.isEmpty()); // nothing to tell before a note
        QVERIFY(!QFile::exists(h.ownCopyPlace())); // nor a copy made for reading alone

        // From section 1 to 3: the new note must not land on section 2, whose own note has to
        // survive the copying.
        h.next();
        h.next();
        h.typeNote(QStringLiteral("Mine"));
        h.prompter.expect(MsgAnswer::Ok);
        // Nothing is done in this row; QTRY_COMPARE keeps the event loop running until the pause
        // alone has brought the message up.
        if (how == QLatin1String("pause")) {
            QTRY_COMPARE(h.prompter.messages.size(), 1);
        } else if (how == QLatin1String("move")) {
            h.next();
            QTRY_COMPARE(h.prompter.messages.size(), 1);
        } else {
            QVERIFY(h.window->close()); // nothing is asked: the note is saved
            // A plain QCOMPARE, unlike the other rows: the message must have been given by the
            // time close() returns.
            QCOMPARE(h.prompter.messages.size(), 1);
        }
        const RecordedMessage told = h.prompter.last();
        QCOMPARE(told.icon, MsgIcon::Information);
        QCOMPARE(told.buttons, MsgButtons::Ok);
        // The message shows paths with the platform's separators, so the expected paths are
        // converted the same way.
        QVERIFY(told.text.contains(QDir::toNativeSeparators(h.ownCopyPlace())));
        QVERIFY(told.text.contains(QDir::toNativeSeparators(book.path())));
        QVERIFY(told.text.contains(QStringLiteral("your own copy")));

        // The copy holds the book's notes and the reader's; the book is untouched.
        QCOMPARE(noteIn(h.ownCopyPlace(), 3), QStringLiteral("Mine"));
        QCOMPARE(noteIn(h.ownCopyPlace(), 2), QStringLiteral("Kept in the book"));
        QCOMPARE(fileDigest(book.path()), before);
        QCOMPARE(h.cursor().databaseName(), h.ownCopyPlace());
        // Hidden and system files are listed too, so a leftover of the copying fails the
        // comparison even if it has such an attribute.
        QCOMPARE(QDir(QFileInfo(h.ownCopyPlace()).absolutePath())
                     .entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList { QStringLiteral("vorlend.mdb") }); // no temporary file left
        QVERIFY(!h.cursor().hasPendingNote());
        // The order counts: the copy comes first, and the installed book stays in the list behind
        // it.
        QCOMPARE(h.ctx.settings.recentBooks, (QStringList { h.ownCopyPlace(), book.path() }));
        if (how == QLatin1String("exit"))
            return;

        // The run goes on over the copy, where it was.
        const int here = how == QLatin1String("pause") ? 3 : 4;
        // Two steps lead from 1 to 3; the "move" row took a third one to save its note and so
        // stands on 4.
        QCOMPARE(h.cursor().id(), here);
        QVERIFY(h.page->pageText().startsWith(QStringLiteral("Section %1 text.").arg(here)));
        QPlainTextEdit* box = h.window->controls().txtNote;
        if (here == 3) {
            QCOMPARE(box->toPlainText(), QStringLiteral("Mine"));
            // "Mine" has four characters, so position 4 is just behind the last one. Refilling the
            // box without restoring the caret would leave it at 0.
            QCOMPARE(box->textCursor().position(), 4); // the caret where the reader left it
        }
        QVERIFY(lockedElsewhere(h.ownCopyPlace())); // another copy is told this file is open
        QVERIFY(!lockedElsewhere(book.path()));
        // The keys go in at the caret. Section 3 turns "Mine" into "Mine more"; section 4 had no
        // note and gets " more", with its leading space kept.
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral(" more"));
        // Moving on saves the note within the call: the next line reads the file without waiting.
        h.next();
        QCOMPARE(noteIn(h.ownCopyPlace(), here),
            here == 3 ? QStringLiteral("Mine more") : QStringLiteral(" more"));
        QCOMPARE(h.prompter.messages.size(), 1); // said once
        QVERIFY(h.window->close());
        QCOMPARE(fileDigest(book.path()), before);
    }

    // Where the copy cannot go, nothing there is touched and the note is
    // kept as for any book that refuses it.
    void noCopyWhereItCannotGo_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("a file there from the start") << "file at start";
        QTest::newRow("a file put there before the first note") << "file later";
        QTest::newRow("the folder cannot be made") << "no folder";
    }
    // Each row blocks the copy differently. All must end alike: the book stays open, the note
    // stays pending and is also in the recovery file, and a file already at the copy's place is
    // unchanged.
    void noCopyWhereItCannotGo()
    {
        QFETCH(QString, obstacle);
        BookFixture book(bookWithANote());
        QTemporaryDir settings;
        if (!book.setReadOnly(true))
            QSKIP("this file system cannot make the book read-only");
        // Built before the obstacle is set up, because the harness knows the copy's place; the
        // obstacle for two of the rows must be there before start().
        SafetyHarness h(book.path(), settings.path());
        if (obstacle == QLatin1String("file at start"))
            QVERIFY(h.occupyOwnCopyPlace());
        if (obstacle == QLatin1String("no folder")) {
            // The data folder is a file: no folder can be made under it.
            QFile blocker(settings.filePath(QStringLiteral("data")));
            // Opening for writing creates the file. It stays on disk, empty, when the QFile goes
            // out of scope.
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        QVERIFY(h.start());
        if (obstacle == QLatin1String("file at start"))
            h.prompter.expect(MsgAnswer::Ok);
        QVERIFY(h.show());
        // Only a file present from the start is reported before any note is typed; the other two
        // rows must stay silent until then.
        if (obstacle == QLatin1String("file at start")) {
            QTRY_COMPARE(h.prompter.messages.size(), 1);
            QVERIFY(h.prompter.last().text.contains(QStringLiteral("cannot be written")));
            // What is at the copy's place may hold the notes of an earlier run.
            QVERIFY(h.prompter.last().text.endsWith(
                QStringLiteral("they may be in your own copy of it, %1, which Corvessa opens when started "
                               "without naming a book.")
                    .arg(QDir::toNativeSeparators(h.ownCopyPlace()))));
        } else {
            QTest::qWait(20);
            QVERIFY(h.prompter.messages.isEmpty());
        }
        if (obstacle == QLatin1String("file later"))
            QVERIFY(h.occupyOwnCopyPlace());

        // Later counts are relative to this: 1 for "file at start", which has had its message, and
        // 0 for the other rows.
        const qsizetype said = h.prompter.messages.size();
        h.typeNote(QStringLiteral("Mine"));
        if (obstacle != QLatin1String("file at start")) {
            h.prompter.expect(MsgAnswer::Ok);
            QTRY_COMPARE(h.prompter.messages.size(), said + 1);
            QCOMPARE(h.prompter.last().icon, MsgIcon::Exclamation);
            QVERIFY(h.prompter.last().text.contains(QStringLiteral("could not be made")));
            // The full stop is part of the check: without a folder the sentence ends there, while
            // an occupied place is given as the reason.
            QVERIFY(h.prompter.last().text.contains(obstacle == QLatin1String("no folder")
                    ? QStringLiteral("could not be made.")
                    : QStringLiteral("is there already")));
        }
        // Waits 200 ms beyond NoteKeeper's longest wait, so that a message repeated by a further
        // attempt would be counted. The total must be 1 in every row: 1 + 0 or 0 + 1.
        QTest::qWait(NoteKeeper::kMaxWaitMs + 200);
        QCOMPARE(h.prompter.messages.size(), said + (obstacle == QLatin1String("file at start") ? 0 : 1));
        QCOMPARE(h.cursor().databaseName(), book.path());
        QVERIFY(h.cursor().hasPendingNote());
        const QList<RecoveredNote> kept
            = NoteRecovery(NoteRecovery::besideSettings(h.store.path())).notesFor(book.path());
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().text, QStringLiteral("Mine"));
        // With "no folder" there is no file at the copy's place to read back.
        if (obstacle != QLatin1String("no folder")) {
            QFile there(h.ownCopyPlace());
            QVERIFY(there.open(QIODevice::ReadOnly));
            QCOMPARE(there.readAll(), QByteArrayLiteral("the reader's own file"));
            QCOMPARE(QDir(QFileInfo(h.ownCopyPlace()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                QStringList { QStringLiteral("vorlend.mdb") });
        }
        // The note is still pending, so closing asks about it; No lets the window close all the
        // same.
        h.prompter.expect(MsgAnswer::No);
        QVERIFY(h.window->close());
        QVERIFY(book.setReadOnly(false));
    }

    // A note kept for a book is offered where the same book turns up next,
    // and not to another book that turns up where it was.
    void keptNoteFollowsTheBook_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::addColumn<bool>("sameBook");
        QTest::newRow("the book copied to another folder") << true << true;
        QTest::newRow("another book at the same path") << false << false;
    }
    void keptNoteFollowsTheBook()
    {
        QFETCH(bool, moved);
        QFETCH(bool, sameBook);
        BookFixture book(BookFixture::numbered(4));
        QTemporaryDir settings;
        {
            // The inner scope destroys the first harness, ending that run before the book is
            // copied or changed.
            SafetyHarness h(book.path(), settings.path());
            QVERIFY(h.start());
            QVERIFY(h.show());
            // The order matters: the book is still writable when it is opened and typed into, and
            // turns read-only only before the save. A book read-only from the start would get an
            // own copy instead of a kept note.
            h.typeNote(QStringLiteral("Carried over"));
            if (!book.setReadOnly(true))
                QSKIP("this file system cannot make the book read-only");
            h.prompter.expect(MsgAnswer::No); // quit; the note is kept
            QVERIFY(h.window->close());
        }
        // Must come before the copying, since QFile::copy carries the permissions over and the
        // restored note has to be written to the file at path.
        QVERIFY(book.setReadOnly(false));
        QTemporaryDir elsewhere;
        QString path = book.path();
        if (moved) {
            path = elsewhere.filePath(QStringLiteral("vorlend.mdb"));
            QVERIFY(QFile::copy(book.path(), path));
        }
        if (!sameBook) {
            // Changes section 2, although the note was typed on section 1: the noted section
            // itself is the same in both books. The block closes the database before the next run
            // opens it.
            Database db(path, Database::Mode::ReadWrite);
            db.exec("UPDATE tblMain SET body = 'A new edition.' WHERE ID = 2");
        }
        // Built from the settings folder, as the first harness and its store are gone by now.
        const QString recovery
            = NoteRecovery::besideSettings(settings.filePath(QStringLiteral("vorlend.ini")));

        SafetyHarness again(path, settings.path());
        QVERIFY(again.start());
        if (sameBook)
            again.prompter.expect(MsgAnswer::Yes);
        QVERIFY(again.show());
        if (sameBook) {
            QTRY_COMPARE(again.prompter.messages.size(), 1);
            QCOMPARE(again.prompter.last().text,
                QStringLiteral(
                    "A note you were writing on section 1, page 1 was not saved. Restore it?\r\n\r\n"
                    "Carried over"));
            QCOMPARE(noteIn(path, 1), QStringLiteral("Carried over"));
            // Its only note has been restored, so the recovery file itself must be gone, not just
            // emptied.
            QVERIFY(!QFile::exists(recovery));
        } else {
            // There is no event to wait for when nothing is offered, so the test gives a late
            // question 50 ms to appear.
            QTest::qWait(50);
            QVERIFY(again.prompter.messages.isEmpty());
            QCOMPARE(noteIn(path, 1), QString());
            // Still kept for the book it was written in.
            QCOMPARE(NoteRecovery(recovery).notesFor(book.path()).size(), 1);
        }
    }

    // A recovery file of an older run keeps notes by the book's path: they
    // are offered as before, then kept by the book's content.
    void recoveryFileKeptByPathIsRead()
    {
        BookFixture book(BookFixture::numbered(4));
        QTemporaryDir settings;
        const QString recovery
            = NoteRecovery::besideSettings(settings.filePath(QStringLiteral("vorlend.ini")));
        const QJsonObject note { { QStringLiteral("id"), 2 },
            { QStringLiteral("section"), QStringLiteral("1") }, { QStringLiteral("page"), 1 },
            { QStringLiteral("text"), QStringLiteral("From an older run") } };
        // The book has sections 1 to 4, so ID 9 matches none of them and this note cannot be
        // offered.
        const QJsonObject other { { QStringLiteral("id"), 9 },
            { QStringLiteral("section"), QStringLiteral("2") }, { QStringLiteral("page"), 5 },
            { QStringLiteral("text"), QStringLiteral("Not in this book") } };
        {
            // The block closes the file, which writes out its buffer before the harness reads it.
            QFile file(recovery);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The key is the canonical path, with symbolic links resolved, and its value is an
            // array holding both notes.
            file.write(QJsonDocument(QJsonObject { { QStringLiteral("books"),
                                         QJsonObject { { QFileInfo(book.path()).canonicalFilePath(),
                                             QJsonArray { note, other } } } } })
                           .toJson());
        }
        SafetyHarness h(book.path(), settings.path());
        QVERIFY(h.start());
        h.prompter.expect(MsgAnswer::Yes);
        QVERIFY(h.show());
        // One message for two stored notes: the one for ID 9 is passed over without a word.
        QTRY_COMPARE(h.prompter.messages.size(), 1);
        QVERIFY(h.prompter.last().text.endsWith(QStringLiteral("From an older run")));
        QCOMPARE(noteIn(book.path(), 2), QStringLiteral("From an older run"));
        // The note for a section this book lacks stays, now kept by content.
        QFile file(recovery);
        // The JSON is read directly because notesFor() returns the notes but not the key they are
        // stored under.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject books
            = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("books")).toObject();
        // A single key shows that the path entry was replaced rather than kept beside the new one.
        QCOMPARE(books.size(), 1);
        QVERIFY(books.keys().first().startsWith(QStringLiteral("sha256:")));
        const QList<RecoveredNote> left = NoteRecovery(recovery).notesFor(book.path());
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().text, QStringLiteral("Not in this book"));
    }
};

// The class has Q_OBJECT in a .cpp file, so the generated .moc must be included here, after the
// class definition.
CORVESSA_TEST(TestOwnCopy)
#include "tst_owncopy.moc"
