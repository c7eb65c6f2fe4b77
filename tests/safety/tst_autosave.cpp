// SPDX-License-Identifier: GPL-3.0-or-later
#include "SafetyHarness.h"
#include "TestMain.h"

#include <QElapsedTimer>

// A note being typed reaches the book a short while after the last
// keystroke, before the reader leaves the section.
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
        QCOMPARE(book.storedNote(1), QString()); // not on every keystroke
        QTest::qWait(Safeguards::kAutosaveMs * 6 / 10);
        QTest::keyClicks(h.window->txtNote, QStringLiteral(", finished"));
        sinceKey.restart();
        QTest::qWait(Safeguards::kAutosaveMs * 6 / 10);
        // Each keystroke puts the write off again (checked only when this
        // machine kept to the time).
        if (sinceKey.elapsed() < Safeguards::kAutosaveMs * 9 / 10)
            QCOMPARE(book.storedNote(1), QString());
        QTRY_COMPARE_WITH_TIMEOUT(
            book.storedNote(1), QStringLiteral("Half a thought, finished"), Safeguards::kAutosaveMs * 3);
        QVERIFY(!h.cursor().hasPendingNote());
        QCOMPARE(h.cursor().id(), 1); // the reader is where they were
        QVERIFY(h.window->txtNote->hasFocus());
        QVERIFY(h.prompter.messages.isEmpty());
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
        QTest::qWait(Safeguards::kAutosaveMs + 500);
        QCOMPARE(book.storedNote(1), QStringLiteral("Old thought"));
        QTest::keyClick(h.window->txtNote, Qt::Key_Tab); // the reader leaves the box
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
        QVERIFY(!h.guards->autosaveTimer().isActive());
        QVERIFY(h.window->close());
        QCOMPARE(fileDigest(book.path()), before);
    }
};

CORVESSA_TEST(TestNoteAutosave)
#include "tst_autosave.moc"
