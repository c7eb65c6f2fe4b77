// SPDX-License-Identifier: GPL-3.0-or-later
#include "Database.h"
#include "NoteRecovery.h"
#include "SafetyHarness.h"
#include "TestMain.h"
#include "frmAddBookMark.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include <QSettings>
#include <csignal>

namespace {
// A message box nobody answers: the session ends while it stands.
class AbsentReader final : public Prompter {
public:
    MsgAnswer message(const QString&, MsgIcon, MsgButtons buttons, const QString&) override
    {
        ++asked;
        ::raise(SIGTERM);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        return buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
    }
    void beep() override { }
    int asked = 0;
};

// A run that types a note on section 3 (page 2), finds the book read-only
// and is ended by SIGTERM: nobody is asked, and the note goes to the
// recovery file. lockable is false where this file system cannot make the
// book read-only (the book is writable again afterwards either way).
void runEndedOverALockedBook(BookFixture& book, const QString& settingsFolder, bool& lockable)
{
    {
        SafetyHarness h(book.path(), settingsFolder);
        QVERIFY(h.start());
        QVERIFY(h.show());
        h.next();
        h.next();
        h.typeNote(QStringLiteral("Written on a locked book"));
        lockable = book.setReadOnly(true);
        if (!lockable)
            return;
        ::raise(SIGTERM);
        QTRY_VERIFY(!h.window->isVisible());
        QVERIFY(h.prompter.messages.isEmpty());
        QVERIFY(QFile::exists(NoteRecovery::besideSettings(h.store.path())));
        QVERIFY(QFile::exists(h.store.path()));
    }
    QVERIFY(book.setReadOnly(false));
}
}

// Ending the run by a signal takes the path of File, Exit: the note being
// typed, the bookmarks and the settings are saved, and nobody is asked.
class TestQuitSignals : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signalEndsLikeExit_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM: logout, systemctl") << SIGTERM;
        QTest::newRow("SIGINT: Ctrl+C") << SIGINT;
        QTest::newRow("SIGHUP: terminal closed") << SIGHUP;
    }
    void signalEndsLikeExit()
    {
        QFETCH(int, signal);
        BookFixture book(BookFixture::numbered(8));
        QTemporaryDir settings;
        SafetyHarness h(book.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        h.next();
        frmAddBookMark* dialog = h.notes->showAddBookmark();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->txtAddBookMark, QStringLiteral("Morning"));
        QTest::mouseClick(dialog->cmdAddBookMark[0], Qt::LeftButton);
        QVERIFY(h.window->isActiveWindow() || showActive(h.window.get()));
        h.window->controls().mnuPara[2]->trigger();
        h.typeNote(QStringLiteral("Still in the box"));
        QVERIFY(h.cursor().hasPendingNote());

        ::raise(signal);
        QTRY_VERIFY(!h.window->isVisible());
        QCOMPARE(book.storedNote(2), QStringLiteral("Still in the box"));
        QSettings ini(settings.filePath(QStringLiteral("vorlend.ini")), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("Settings/BookMarkText0")).toString(), QStringLiteral("Morning"));
        QCOMPARE(ini.value(QStringLiteral("Settings/BookMarkID0")).toString(), QStringLiteral("2"));
        QCOMPARE(ini.value(QStringLiteral("Settings/ParagraphsPerPage")).toString(), QStringLiteral("2"));
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // The session's own end quits the application without closing the
    // window: what File, Exit saves is saved all the same.
    void quitTheWindowDidNotSee()
    {
        BookFixture book(BookFixture::numbered(8));
        QTemporaryDir settings;
        SafetyHarness h(book.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        h.typeNote(QStringLiteral("Saved on the way out"));
        h.ctx.display().ParagraphsPerPage = 9;
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        QCOMPARE(book.storedNote(1), QStringLiteral("Saved on the way out"));
        QSettings ini(settings.filePath(QStringLiteral("vorlend.ini")), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("Settings/ParagraphsPerPage")).toString(), QStringLiteral("9"));
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // No reader to ask: a note the book refuses goes to the recovery file,
    // and the next start offers it back. A question closed without an
    // answer (the program told to end while it is up) keeps it for the
    // start after.
    void refusedNoteKeptForTheNextStart_data()
    {
        QTest::addColumn<MsgAnswer>("answer");
        QTest::newRow("Yes restores it") << MsgAnswer::Yes;
        QTest::newRow("No lets it go") << MsgAnswer::No;
        QTest::newRow("no answer keeps it") << MsgAnswer::None;
    }
    void refusedNoteKeptForTheNextStart()
    {
        QFETCH(MsgAnswer, answer);
        const bool restore = answer == MsgAnswer::Yes;
        BookFixture book(BookFixture::numbered(8));
        QTemporaryDir settings;
        const QString recovery
            = NoteRecovery::besideSettings(settings.filePath(QStringLiteral("vorlend.ini")));
        bool lockable = false;
        runEndedOverALockedBook(book, settings.path(), lockable);
        if (QTest::currentTestFailed())
            return;
        if (!lockable)
            QSKIP("this file system cannot make the book read-only");

        // (A write that failed half-way leaves a journal that only a writer may roll back.)
        SafetyHarness again(book.path(), settings.path());
        QVERIFY(again.start());
        QCOMPARE(book.storedNote(3), QString());
        again.prompter.expect(answer);
        QVERIFY(again.show());
        QTRY_COMPARE(again.prompter.messages.size(), 1);
        const RecordedMessage asked = again.prompter.last();
        QCOMPARE(asked.text,
            QStringLiteral("A note you were writing on section 1, page 2 was not saved. Restore it?\r\n\r\n"
                           "Written on a locked book"));
        QCOMPARE(asked.icon, MsgIcon::Question);
        QCOMPARE(asked.buttons, MsgButtons::YesNo);
        QCOMPARE(book.storedNote(3), restore ? QStringLiteral("Written on a locked book") : QString());
        const QList<RecoveredNote> left = NoteRecovery(recovery).notesFor(book.path());
        if (answer == MsgAnswer::None) {
            QCOMPARE(left.size(), 1);
            QCOMPARE(left.first().text, QStringLiteral("Written on a locked book"));
        } else {
            QVERIFY(!QFile::exists(recovery));
        }
        // The walk to the section and back leaves the first page in view.
        QCOMPARE(again.cursor().id(), 1);
        QVERIFY(
            again.window->controls().txtMain->toPlainText().startsWith(QStringLiteral("Section 1 text.")));
    }

    // A note kept from an earlier run is restored over the note it was
    // begun on only: what the book holds by then from another copy (or a
    // sync tool) is kept beside it, and the reader told; a note kept by an
    // older file, without what it was begun on, never writes over a note.
    void restoredNoteKeepsWhatTheBookHoldsSince_data()
    {
        QTest::addColumn<bool>("changedSince");
        QTest::addColumn<bool>("withoutItsBase");
        QTest::addColumn<QString>("stored");
        const QString mine = QStringLiteral("Written on a locked book");
        const QString both = QStringLiteral("From another copy\r\n\r\n") + mine;
        QTest::newRow("unchanged since") << false << false << mine;
        QTest::newRow("changed since") << true << false << both;
        QTest::newRow("older file, unchanged") << false << true << mine;
        QTest::newRow("older file, changed since") << true << true << both;
    }
    void restoredNoteKeepsWhatTheBookHoldsSince()
    {
        QFETCH(bool, changedSince);
        QFETCH(bool, withoutItsBase);
        QFETCH(QString, stored);
        BookFixture book(BookFixture::numbered(8));
        QTemporaryDir settings;
        const QString recovery
            = NoteRecovery::besideSettings(settings.filePath(QStringLiteral("vorlend.ini")));
        bool lockable = false;
        runEndedOverALockedBook(book, settings.path(), lockable);
        if (QTest::currentTestFailed())
            return;
        if (!lockable)
            QSKIP("this file system cannot make the book read-only");
        if (changedSince) {
            Database elsewhere(book.path(), Database::Mode::ReadWrite);
            elsewhere.exec("UPDATE tblMain SET note = 'From another copy' WHERE ID = 3");
        }
        if (withoutItsBase) {
            QFile file(recovery);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QByteArray json = file.readAll();
            file.close();
            QVERIFY(json.contains("\"base\""));
            json.replace("\"base\": null,", "");
            QVERIFY(!json.contains("\"base\""));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(json);
        }

        SafetyHarness again(book.path(), settings.path());
        QVERIFY(again.start());
        again.prompter.expect(MsgAnswer::Yes);
        if (changedSince)
            again.prompter.expect(MsgAnswer::Ok);
        QVERIFY(again.show());
        QTRY_COMPARE(again.prompter.messages.size(), changedSince ? 2 : 1);
        QVERIFY(again.prompter.messages.first().text.contains(QStringLiteral("Restore it?")));
        if (changedSince)
            QVERIFY(again.prompter.last().text.startsWith(
                QStringLiteral("The note on section 1, page 2 was changed by another copy")));
        QCOMPARE(book.storedNote(3), stored);
        QVERIFY(!QFile::exists(recovery));
    }

    // The reader at the exit question learns the note is not lost either way.
    void exitQuestionSaysTheNoteIsKept()
    {
        BookFixture book(BookFixture::numbered(4));
        QTemporaryDir settings;
        SafetyHarness h(book.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        h.typeNote(QStringLiteral("Think again"));
        if (!book.setReadOnly(true))
            QSKIP("this file system cannot make the book read-only");
        h.prompter.expect(MsgAnswer::No);
        QVERIFY(h.window->close());
        QCOMPARE(h.prompter.messages.size(), 1);
        QVERIFY(h.prompter.last().text.endsWith(
            QStringLiteral("Choose No to quit; the note is kept and offered again at the next start.")));
        const QList<RecoveredNote> kept
            = NoteRecovery(NoteRecovery::besideSettings(h.store.path())).notesFor(book.path());
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().text, QStringLiteral("Think again"));
        QCOMPARE(kept.first().id, 1);
        QVERIFY(book.setReadOnly(false));
    }

    // A signal while the exit question stands: nobody will answer it.
    void signalDuringTheExitQuestion()
    {
        BookFixture book(BookFixture::numbered(4));
        QTemporaryDir settings;
        SafetyHarness h(book.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        h.typeNote(QStringLiteral("Asked, then ended"));
        if (!book.setReadOnly(true))
            QSKIP("this file system cannot make the book read-only");
        AbsentReader absent;
        h.ctx.prompter = &absent;
        h.window->close();
        QCOMPARE(absent.asked, 1);
        QVERIFY(QFile::exists(h.store.path()));
        const QList<RecoveredNote> kept
            = NoteRecovery(NoteRecovery::besideSettings(h.store.path())).notesFor(book.path());
        QCOMPARE(kept.size(), 1);
        QVERIFY(book.setReadOnly(false));
    }
};

CORVESSA_TEST(TestQuitSignals)
#include "tst_quitsignals.moc"
