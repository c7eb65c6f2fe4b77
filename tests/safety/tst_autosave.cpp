// SPDX-License-Identifier: GPL-3.0-or-later
#include "SafetyHarness.h"
#include "TestMain.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>

// A note being typed reaches the book a short while after the last
// keystroke, and while the typing goes on, before the reader leaves the
// section.

namespace {
// Types one character every few milliseconds for `forMs`; after each, asks
// `look` what is kept by then. Returns the lag, in ms, of the worst look: how
// long before it the text it found had been typed in full (0 when it held
// all typed so far). -1 when a look found something that was never typed.
template <typename Look> qint64 typeOnAndLook(QPlainTextEdit* box, int forMs, Look look)
{
    const QString text = QStringLiteral("continuous typing without a single pause in it ");
    QElapsedTimer clock;
    clock.start();
    QList<qint64> typedAt; // when each character was typed
    QString typed;
    qint64 worst = 0;
    for (int i = 0; clock.elapsed() < forMs; ++i) {
        const QChar c = text[i % text.size()];
        QTest::keyClicks(box, QString(c));
        typed += c;
        typedAt.append(clock.elapsed());
        QTest::qWait(40);
        const QString kept = look();
        if (!typed.startsWith(kept))
            return -1;
        // The first character not kept was typed this long ago.
        if (kept.size() < typed.size())
            worst = std::max(worst, clock.elapsed() - typedAt[kept.size()]);
    }
    return worst;
}
}
class TestNoteAutosave : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writtenAfterAPause()
    {
        BookFixture book(BookFixture::numbered(6));
        QTemporaryDir settings;
        SafetyHarness h(book.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());

        h.typeNote(QStringLiteral("Half a thought"));
        QElapsedTimer sinceKey;
        sinceKey.start();
        QElapsedTimer sinceFirstKey;
        sinceFirstKey.start();
        QCOMPARE(book.storedNote(1), QString()); // not on every keystroke
        QTest::qWait(NoteKeeper::kPauseMs * 6 / 10);
        QTest::keyClicks(h.window->controls().txtNote, QStringLiteral(", finished"));
        sinceKey.restart();
        QTest::qWait(NoteKeeper::kPauseMs * 6 / 10);
        // Each keystroke puts the write off again (checked only when this
        // machine kept to the time).
        if (sinceKey.elapsed() < NoteKeeper::kPauseMs * 9 / 10
            && sinceFirstKey.elapsed() < NoteKeeper::kMaxWaitMs * 9 / 10)
            QCOMPARE(book.storedNote(1), QString());
        QTRY_COMPARE_WITH_TIMEOUT(
            book.storedNote(1), QStringLiteral("Half a thought, finished"), NoteKeeper::kPauseMs * 3);
        QVERIFY(!h.cursor().hasPendingNote());
        QCOMPARE(h.cursor().id(), 1); // the reader is where they were
        QVERIFY(h.window->controls().txtNote->hasFocus());
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // Typing that never pauses still reaches the book, each keystroke within
    // the longest wait (with a generous second for a busy machine).
    void continuousTypingIsWrittenAsItGoes()
    {
        BookFixture book(BookFixture::numbered(6));
        QTemporaryDir settings;
        SafetyHarness h(book.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        QPlainTextEdit* box = h.window->controls().txtNote;
        box->setFocus();
        const qint64 lag
            = typeOnAndLook(box, NoteKeeper::kMaxWaitMs * 2 + 500, [&] { return book.storedNote(1); });
        QVERIFY(lag >= 0);
        QVERIFY2(lag <= NoteKeeper::kMaxWaitMs + 1000, qPrintable(QStringLiteral("lag %1 ms").arg(lag)));
        QVERIFY(!book.storedNote(1).isEmpty());
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // A book that refuses the note (read-only, with no place for the
    // reader's own copy): the typing reaches the recovery file as
    // it goes on, so a crash still leaves it for the next start.
    void continuousTypingIntoARefusingBookIsKept()
    {
        BookFixture book(BookFixture::numbered(6));
        QTemporaryDir settings;
        if (!book.setReadOnly(true))
            QSKIP("this file system cannot make the book read-only");
        SafetyHarness h(book.path(), settings.path());
        QVERIFY(h.occupyOwnCopyPlace()); // so no copy of the book can take the note
        QVERIFY(h.start());
        h.prompter.expect(MsgAnswer::Ok); // the read-only notice at start
        QVERIFY(h.show());
        QTRY_COMPARE(h.prompter.messages.size(), 1);
        QPlainTextEdit* box = h.window->controls().txtNote;
        box->setFocus();
        const NoteRecovery recovery(NoteRecovery::besideSettings(h.store.path()));
        const qint64 lag = typeOnAndLook(box, NoteKeeper::kMaxWaitMs * 2 + 500, [&] {
            const QList<RecoveredNote> kept = recovery.notesFor(book.path());
            return kept.isEmpty() ? QString() : kept.first().text;
        });
        QVERIFY(lag >= 0);
        QVERIFY2(lag <= NoteKeeper::kMaxWaitMs + 1000, qPrintable(QStringLiteral("lag %1 ms").arg(lag)));
        QVERIFY(!recovery.notesFor(book.path()).isEmpty());
        QCOMPARE(h.prompter.messages.size(), 1);
        QVERIFY(book.setReadOnly(false));
    }

    // The book refuses a note the autosave tries to write: leaving the
    // section says so, though the move itself does not try again so soon.
    void refusalFoundByTheAutosaveIsToldOnLeaving()
    {
        BookFixture book(BookFixture::numbered(6));
        QTemporaryDir settings;
        SafetyHarness h(book.path(), settings.path());
        QVERIFY(h.occupyOwnCopyPlace());
        QVERIFY(h.start());
        QVERIFY(h.show());
        if (!book.setReadOnly(true))
            QSKIP("this file system cannot make the book read-only");
        h.typeNote(QStringLiteral("Refused"));
        const NoteRecovery recovery(NoteRecovery::besideSettings(h.store.path()));
        QTRY_VERIFY(!recovery.notesFor(book.path()).isEmpty()); // the autosave tried, and kept it
        QVERIFY(h.prompter.messages.isEmpty());
        h.prompter.expect(MsgAnswer::Ok);
        h.next();
        QTRY_COMPARE(h.prompter.messages.size(), 1);
        QVERIFY2(
            h.prompter.last().text.startsWith(QStringLiteral("Your note could not be saved to the book:")),
            qPrintable(h.prompter.last().text));
        h.next(); // told once
        QTest::qWait(50);
        QCOMPARE(h.prompter.messages.size(), 1);
        QVERIFY(book.setReadOnly(false));
    }

    // An emptied box is not written as an empty note: the blank it becomes on
    // leaving is.
    void emptiedBoxWaitsForItsBlank()
    {
        std::vector<FixtureSection> sections = BookFixture::numbered(6);
        sections[0].note = QStringLiteral("Old thought");
        BookFixture book(sections);
        QTemporaryDir settings;
        SafetyHarness h(book.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        h.typeNote(QString());
        QVERIFY(h.cursor().hasPendingNote());
        QTest::qWait(NoteKeeper::kPauseMs + 500);
        QCOMPARE(book.storedNote(1), QStringLiteral("Old thought"));
        QTest::keyClick(h.window->controls().txtNote, Qt::Key_Tab); // the reader leaves the box
        h.next();
        QCOMPARE(book.storedNote(1), QStringLiteral(" "));
    }

    // Moving through the book without typing writes nothing and sets nothing off.
    void nothingTypedNothingWritten()
    {
        BookFixture book(BookFixture::numbered(6));
        QTemporaryDir settings;
        SafetyHarness h(book.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        const QByteArray before = fileDigest(book.path());
        h.next();
        h.next();
        QVERIFY(!h.keeper->autosaveTimer().isActive());
        QVERIFY(h.window->close());
        QCOMPARE(fileDigest(book.path()), before);
    }
};

CORVESSA_TEST(TestNoteAutosave)
#include "tst_autosave.moc"
