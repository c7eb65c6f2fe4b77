// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookFiles.h"
#include "Database.h"
#include "NoteRecovery.h"
#include "SafetyHarness.h"
#include "TestMain.h"
#include "frmFeast.h"
#include "frmHeaders.h"
#include "frmNoteSearch.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QSettings>

namespace {
// Eight numbered sections, with a note on the first only. The tests count on these numbers:
// section 3 exists and has no note, section 40 does not exist.
std::vector<FixtureSection> firstBook()
{
    std::vector<FixtureSection> sections = BookFixture::numbered(8);
    sections[0].note = QStringLiteral("A's note");
    return sections;
}

// Differs from the first book in its length (five sections), its text and its note, so that a
// check of any of these tells which book the program is showing.
std::vector<FixtureSection> secondBook()
{
    std::vector<FixtureSection> sections;
    for (int i = 1; i <= 5; ++i)
        sections.push_back(
            { i, QStringLiteral("Other book, part %1.").arg(i), QStringLiteral("%1").arg(i), QString() });
    sections[0].note = QStringLiteral("B's note");
    return sections;
}
}

// File, Open Book: another book checked as at start-up, the note saved first,
// the program over the new book as over the first; the recent books.
class TestOpenBook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A headers index built ahead over the first book lists the second once
    // it is open; the one open over the first book closes with it.
    void readyHeadersIndexAfterAnotherBook()
    {
        BookFixture a(firstBook());
        BookFixture b(secondBook());
        QTemporaryDir settings;
        SafetyHarness h(a.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        // From here on an index window may be built before it is asked for; readyHeaders() builds
        // it at once, so the test need not wait.
        h.search->keepHeadersReady();
        h.search->readyHeaders();
        QPointer<frmHeaders> open = h.search->showHeaders();
        QCOMPARE(open->HeaderIDs().size(), size_t(8));
        // A second index is built while the first is on screen, so the change of book meets both:
        // one window in use and one waiting.
        h.search->readyHeaders();
        QVERIFY(h.search->readyHeadersWindow());

        // The answer for the file dialog has to be set before the menu entry is triggered, because
        // the dialog is asked for during the trigger.
        h.dialog.chooseOpenFile(b.path());
        h.window->controls().mnuBook[0]->trigger();
        QCOMPARE(h.cursor().databaseName(), b.path());
        // Tried repeatedly, since the window may only be deleted once the event loop runs.
        QTRY_VERIFY(!open);
        // Taken before showHeaders(), so that the check below can tell that the waiting window was
        // the one shown and not a new one.
        QPointer<frmHeaders> ready = h.search->readyHeadersWindow();
        QVERIFY(ready);
        frmHeaders* headers = h.search->showHeaders();
        QCOMPARE(headers, ready.data());
        QCOMPARE(headers->HeaderIDs(), (std::vector<int> { 1, 2, 3, 4, 5 }));
        QCOMPARE(headers->lstAll->item(0)->text(), QStringLiteral(" Page: 1  Other book, part 1...."));
        QCOMPARE(
            headers->windowTitle(), QStringLiteral("All headers from current page onward (5 displayed)"));
        QVERIFY(h.prompter.messages.isEmpty());
    }

    void openBookSwitchesTheProgram()
    {
        // Opens the second book in the middle of work on the first, then goes back through the
        // recent list. Each time the note being typed must reach the book it was typed in, and
        // nothing of the old book may stay behind.
        BookFixture a(firstBook());
        BookFixture b(secondBook());
        QTemporaryDir settings;
        SafetyHarness h(a.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        const MainControls& w = h.window->controls();
        QCOMPARE(w.mnuBook[0]->text(), QStringLiteral("&Open Book..."));
        QCOMPARE(w.mnuBook[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));

        // A query, the windows that hold the book's state, and a note being typed.
        h.cursor().setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE ID > 2"));
        h.cursor().refresh();
        h.ctx.flags.gQueryActive = true;
        // QPointer turns null when its window is deleted, which is how the test later sees that
        // these windows are gone.
        QPointer<frmHeaders> headers = h.search->showHeaders();
        QPointer<frmNoteSearch> noteSearch = h.notes->showNoteSearch();
        QPointer<frmFeast> wizard = h.feast->showWizard();
        QVERIFY(headers && noteSearch && wizard);
        h.typeNote(QStringLiteral("Typed in A"));
        // The note must still be waiting here, or the change of book would have nothing to save
        // and the check in the file would prove nothing.
        QVERIFY(h.cursor().hasPendingNote());

        h.dialog.chooseOpenFile(b.path());
        w.mnuBook[0]->trigger();
        QCOMPARE(h.dialog.lastCall().op, DialogOp::Open);
        QCOMPARE(h.dialog.lastCall().DialogTitle, QStringLiteral("Open Book"));
        QVERIFY(h.prompter.messages.isEmpty());
        QCOMPARE(noteIn(a.path(), 3), QStringLiteral("Typed in A")); // saved first

        QCOMPARE(h.cursor().databaseName(), b.path());
        // The query was made for the first book: neither its record source nor its flag may carry
        // over.
        QVERIFY(h.cursor().sourceIsTable());
        QVERIFY(!h.ctx.flags.gQueryActive);
        QCOMPARE(h.cursor().id(), 1);
        QVERIFY(h.page->pageText().startsWith(QStringLiteral("Other book, part 1.")));
        QVERIFY(h.window->windowTitle().contains(QStringLiteral("Section: 1")));
        QCOMPARE(w.txtNote->toPlainText(), QStringLiteral("B's note"));
        QCOMPARE(w.cmbGoto->currentIndex(), 0);
        QCOMPARE(w.hsbMain->value(), 1);
        QTRY_VERIFY(!headers && !noteSearch && !wizard);
        // The lock moves with the book: the new one is held, and the old one is free for others.
        QVERIFY(lockedElsewhere(b.path()));
        QVERIFY(!lockedElsewhere(a.path()));
        // The latest book comes first. The menu entries from index 1 follow this list, and entries
        // without a book are hidden.
        QCOMPARE(h.ctx.settings.recentBooks, (QStringList { b.path(), a.path() }));
        QCOMPARE(w.mnuBook[1]->text(), QStringLiteral("&1 ") + b.path());
        QCOMPARE(w.mnuBook[2]->text(), QStringLiteral("&2 ") + a.path());
        QVERIFY(w.mnuBook[1]->isVisible() && w.mnuBook[2]->isVisible() && !w.mnuBook[3]->isVisible());

        // A note in the new book, then back by the recent list.
        h.next();
        h.typeNote(QStringLiteral("Typed in B"));
        // Entry 2 is the first book, which opening the second moved down one place.
        w.mnuBook[2]->trigger();
        QVERIFY(h.prompter.messages.isEmpty());
        QCOMPARE(noteIn(b.path(), 2), QStringLiteral("Typed in B"));
        QCOMPARE(h.cursor().databaseName(), a.path());
        QCOMPARE(w.txtNote->toPlainText(), QStringLiteral("A's note"));
        QCOMPARE(noteIn(a.path(), 3), QStringLiteral("Typed in A"));
        // The two books change places; opening one that is already listed must not add it again.
        QCOMPARE(h.ctx.settings.recentBooks, (QStringList { a.path(), b.path() }));

        // The list is in the settings file at exit.
        QVERIFY(h.window->close());
        // Reads the file through a QSettings of its own, after the close has written it. The third
        // key must be missing and not merely empty.
        QSettings stored(h.store.path(), QSettings::IniFormat);
        QCOMPARE(stored.value(QStringLiteral("Settings/RecentBook1")).toString(), a.path());
        QCOMPARE(stored.value(QStringLiteral("Settings/RecentBook2")).toString(), b.path());
        QVERIFY(!stored.contains(QStringLiteral("Settings/RecentBook3")));
    }

    // A file that is not a book is refused with its reason; the open book
    // stays as it was, its note still in the box.
    void notABookIsRefused_data()
    {
        // The reason is only a part of the expected message, enough to tell the refusals apart.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a database") << "text"
                                        << "could not be opened as a book";
        QTest::newRow("no tblMain") << "other table"
                                    << "tblMain";
        QTest::newRow("a folder") << "folder"
                                  << "is a folder, not a book file.";
        QTest::newRow("no such file") << "missing"
                                      << "Unable to find: ";
    }
    void notABookIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        BookFixture a(firstBook());
        QTemporaryDir settings;
        QTemporaryDir other;
        // No branch below makes a file for the "missing" kind, so this path then leads to nothing.
        QString path = other.filePath(QStringLiteral("vorlend.mdb"));
        if (kind == QLatin1String("text")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Just some text, not a book.\n");
        } else if (kind == QLatin1String("other table")) {
            // A real database, but without the table a book needs. It closes at the end of this
            // branch, before the program tries the file.
            Database db(path, Database::Mode::Create);
            db.exec("CREATE TABLE notes (x TEXT)");
        } else if (kind == QLatin1String("folder")) {
            path = other.path();
        }
        SafetyHarness h(a.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        // Two steps take the cursor from section 1 to section 3, so that a refusal that moved the
        // reader back to the start would show.
        h.next();
        h.next();
        h.typeNote(QStringLiteral("Still mine"));
        h.dialog.chooseOpenFile(path);
        // One answer for one message: the refusal must not be followed by a second box.
        h.prompter.expect(MsgAnswer::Ok);
        h.window->controls().mnuBook[0]->trigger();
        QCOMPARE(h.prompter.messages.size(), 1);
        QCOMPARE(h.prompter.last().icon, MsgIcon::Exclamation);
        QVERIFY2(h.prompter.last().text.contains(reason), qPrintable(h.prompter.last().text));
        QVERIFY(h.prompter.last().text.endsWith(QStringLiteral("The book open now stays open.")));
        QCOMPARE(h.cursor().databaseName(), a.path());
        QCOMPARE(h.cursor().id(), 3);
        QCOMPARE(h.window->controls().txtNote->toPlainText(), QStringLiteral("Still mine"));
        // The refused path must not get into the recent list.
        QCOMPARE(h.ctx.settings.recentBooks, QStringList { a.path() });
        // The open book must still be locked after the attempt, not released on the way to a book
        // that could not be opened.
        QVERIFY(lockedElsewhere(a.path()));
        // For the folder, also checks that the attempt did not remove it.
        QVERIFY(kind != QLatin1String("folder") || QDir(path).exists());
    }

    void cancelledDialogChangesNothing()
    {
        BookFixture a(firstBook());
        QTemporaryDir settings;
        SafetyHarness h(a.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        // The export's file name is kept in the same dialog object, so a cancelled Open must leave
        // it alone.
        h.dialog.FileName = QStringLiteral("/tmp/kept-from-the-export.txt");
        h.dialog.cancel(DialogOp::Open);
        h.window->controls().mnuBook[0]->trigger();
        QVERIFY(h.prompter.messages.isEmpty());
        QCOMPARE(h.cursor().databaseName(), a.path());
        QCOMPARE(h.dialog.FileName, QStringLiteral("/tmp/kept-from-the-export.txt"));
    }

    // A recent book that is gone is refused and taken off the list.
    void goneRecentBookIsDropped()
    {
        BookFixture a(firstBook());
        QTemporaryDir settings;
        // The folder "gone" is never made, so the path cannot exist.
        const QString gone = settings.filePath(QStringLiteral("gone/vorlend.mdb"));
        {
            // In a block of its own, so that the entry is written to the file when the QSettings
            // goes, before the harness reads the settings.
            QSettings stored(settings.filePath(QStringLiteral("vorlend.ini")), QSettings::IniFormat);
            stored.setValue(QStringLiteral("Settings/RecentBook1"), gone);
        }
        SafetyHarness h(a.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        const MainControls& w = h.window->controls();
        // The start puts the book it opens ahead of the stored entry and does not yet look whether
        // the other one exists; that comes when it is chosen.
        QCOMPARE(h.ctx.settings.recentBooks, (QStringList { a.path(), gone }));
        QCOMPARE(w.mnuBook[2]->text(), QStringLiteral("&2 ") + gone);
        h.prompter.expect(MsgAnswer::Ok);
        w.mnuBook[2]->trigger();
        QCOMPARE(h.prompter.messages.size(), 1);
        QVERIFY(h.prompter.last().text.startsWith(QStringLiteral("Unable to find: ") + gone));
        QVERIFY(h.prompter.last().text.contains(QStringLiteral("taken off the list of recent books")));
        // The entry goes from the list and from the menu, while the open book stays.
        QCOMPARE(h.ctx.settings.recentBooks, QStringList { a.path() });
        QVERIFY(!w.mnuBook[2]->isVisible());
        QCOMPARE(h.cursor().databaseName(), a.path());
    }

    // The book refuses the note when another is chosen: the reader says
    // whether to stay; leaving keeps the note for when this book is back.
    void refusedNoteAsksBeforeLeaving_data()
    {
        QTest::addColumn<bool>("stay");
        QTest::newRow("reader stays") << true;
        QTest::newRow("reader opens the other book") << false;
    }
    void refusedNoteAsksBeforeLeaving()
    {
        // Both rows type a note, make the book read-only and choose the other book. They differ
        // only in the answer: Yes stays, No leaves.
        QFETCH(bool, stay);
        BookFixture a(firstBook());
        BookFixture b(secondBook());
        QTemporaryDir settings;
        SafetyHarness h(a.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        h.typeNote(QStringLiteral("Refused"));
        // Done after the start and the typing, so that saving the note is the first thing to fail.
        if (!a.setReadOnly(true))
            QSKIP("this file system cannot make the book read-only");
        h.dialog.chooseOpenFile(b.path());
        h.prompter.expect(stay ? MsgAnswer::Yes : MsgAnswer::No);
        h.window->controls().mnuBook[0]->trigger();
        QCOMPARE(h.prompter.messages.size(), 1);
        QCOMPARE(h.prompter.last().buttons, MsgButtons::YesNo);
        QVERIFY(
            h.prompter.last().text.startsWith(QStringLiteral("Your note could not be saved to the book:")));
        QCOMPARE(h.cursor().databaseName(), stay ? a.path() : b.path());
        // The recovery notes lie beside the settings file and are looked up by the book's path.
        // The refused note must be there exactly once, whichever answer was given.
        const QList<RecoveredNote> kept
            = NoteRecovery(NoteRecovery::besideSettings(h.store.path())).notesFor(a.path());
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().text, QStringLiteral("Refused"));
        // Staying leaves the note pending and in the box, so it can still be saved. Leaving clears
        // it, so that it cannot be written into the other book.
        if (stay) {
            QVERIFY(h.cursor().hasPendingNote());
            QCOMPARE(h.window->controls().txtNote->toPlainText(), QStringLiteral("Refused"));
        } else {
            QVERIFY(!h.cursor().hasPendingNote());
            QCOMPARE(h.window->controls().txtNote->toPlainText(), QStringLiteral("B's note"));
        }
        // Gives delayed work time to run, as a late second try at saving would show up as another
        // message.
        QTest::qWait(20);
        QCOMPARE(h.prompter.messages.size(), 1); // nothing more about the old book
        // Makes the file writable again before the fixture goes out of scope.
        QVERIFY(a.setReadOnly(false));
    }

    // Bookmarks stay in the settings; one for a section the open book lacks
    // says so when chosen.
    void bookmarkOfAnotherBook_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("a section of the open book") << 4;
        QTest::newRow("a section the open book lacks") << 40;
    }
    void bookmarkOfAnotherBook()
    {
        QFETCH(int, id);
        BookFixture a(firstBook());
        QTemporaryDir settings;
        SafetyHarness h(a.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        // Fills the first slot directly, without the dialog, because the dialog could not make a
        // bookmark for a section this book lacks.
        h.ctx.settings.bookmarks[0] = BookmarkSlot { QStringLiteral("Marked"), QStringLiteral("1"),
            QStringLiteral("2"), QString::number(id) };
        // The menu is built from the slots, so it has to be made again before the new bookmark can
        // be chosen.
        h.notes->CreateMenu();
        // The first book has eight sections: 4 is there, 40 is not.
        const bool there = id <= 8;
        if (!there)
            h.prompter.expect(MsgAnswer::Ok);
        // Entry 3 of the menu belongs to slot 0.
        h.window->controls().mnuBookMark[3]->trigger();
        QCOMPARE(h.prompter.messages.size(), there ? 0 : 1);
        // A bookmark that cannot be followed must leave the reader on section 1, where the program
        // started.
        QCOMPARE(h.cursor().id(), there ? id : 1);
        if (!there) {
            QCOMPARE(h.prompter.last().icon, MsgIcon::Exclamation);
            QVERIFY(h.prompter.last().text.contains(QStringLiteral("not in the open book")));
        }
    }
};

// As the class has Q_OBJECT and lives in this .cpp, its moc output is included right after this
// line.
CORVESSA_TEST(TestOpenBook)
#include "tst_openbook.moc"
