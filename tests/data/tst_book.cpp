// SPDX-License-Identifier: GPL-3.0-or-later
#include "Book.h"
#include "BookFixture.h"
#include "Database.h"
#include "TestMain.h"

#include <QSignalSpy>
#include <QTest>

class TestBook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Section i of the fixture is "Section i text." on page (i + 1) / 2.
    void composesWithoutMoving_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("sections");
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<int>("fromPage");
        QTest::addColumn<int>("toPage");
        const QString whole = QStringLiteral("tblMain");
        // The range ends with the page of the section after the last one shown.
        QTest::newRow("first page of four") << whole << 0 << 4 << QList<int> { 1, 2, 3, 4 } << 1 << 3;
        QTest::newRow("one section") << whole << 2 << 1 << QList<int> { 3 } << 2 << 2;
        QTest::newRow("cut short by the end") << whole << 7 << 4 << QList<int> { 8, 9 } << 4 << 5;
        QTest::newRow("the last section alone") << whole << 8 << 3 << QList<int> { 9 } << 5 << 5;
        QTest::newRow("none asked is one") << whole << 4 << 0 << QList<int> { 5 } << 3 << 3;
        QTest::newRow("over a query's sections")
            << QStringLiteral("SELECT * FROM tblMain WHERE ID = 2 OR ID = 5 OR ID = 9") << 0 << 2
            << QList<int> { 2, 5 } << 1 << 5;
    }
    void composesWithoutMoving()
    {
        QFETCH(QString, source);
        QFETCH(int, position);
        QFETCH(int, sections);
        QFETCH(QList<int>, shown);
        QFETCH(int, fromPage);
        QFETCH(int, toPage);
        BookFixture fixture(BookFixture::numbered(9));
        Book book;
        book.setPath(fixture.path());
        book.open();
        book.cursor().setRecordSource(source);
        book.cursor().refresh();
        book.cursor().setAbsolutePosition(position);
        const int id = book.cursor().id();
        QSignalSpy moved(&book.cursor(), &RecordCursor::reposition);

        const ComposedPage page = book.composePage(sections);
        QString expected;
        for (int shownId : shown)
            expected += QStringLiteral("Section %1 text.\r\n\r\n").arg(shownId);
        QCOMPARE(page.text, expected);
        QCOMPARE(page.fromPage, fromPage);
        QCOMPARE(page.toPage, toPage);
        QCOMPARE(moved.count(), 0);
        QCOMPARE(book.cursor().id(), id);
    }

    // Two copies of the program on one book, the same section: neither
    // writes over the other. A copy writes a note only over what it last
    // read or wrote; otherwise the note keeps both texts, and it says so.
    void twoCopiesNeverOverwriteEachOther()
    {
        BookFixture fixture(BookFixture::numbered(3));
        Book a;
        Book b;
        for (Book* copy : { &a, &b }) {
            copy->setPath(fixture.path());
            copy->open();
        }
        QSignalSpy mergedInA(&a.cursor(), &RecordCursor::noteMerged);
        QSignalSpy mergedInB(&b.cursor(), &RecordCursor::noteMerged);

        a.cursor().editNote(QStringLiteral("AAA"));
        QVERIFY(a.cursor().flushNote());
        QCOMPARE(fixture.storedNote(1), QStringLiteral("AAA"));
        QCOMPARE(mergedInA.count(), 0);

        // B never saw A's note.
        b.cursor().editNote(QStringLiteral("BBB"));
        QVERIFY(b.cursor().flushNote());
        QCOMPARE(fixture.storedNote(1), QStringLiteral("AAA\r\n\r\nBBB"));
        QCOMPARE(b.cursor().note(), QStringLiteral("AAA\r\n\r\nBBB"));
        QCOMPARE(mergedInB.count(), 1);
        QCOMPARE(mergedInB.first().at(0).toInt(), 1);

        // A goes on from what it wrote; B's text stays.
        a.cursor().editNote(QStringLiteral("AAA+A2"));
        QVERIFY(a.cursor().flushNote());
        QCOMPARE(fixture.storedNote(1), QStringLiteral("AAA\r\n\r\nBBB\r\n\r\nAAA+A2"));
        QCOMPARE(mergedInA.count(), 1);

        // A copy that goes on from the note as it now stands merges nothing.
        a.cursor().editNote(QStringLiteral("AAA\r\n\r\nBBB\r\n\r\nAAA+A2, and more"));
        QVERIFY(a.cursor().flushNote());
        QCOMPARE(fixture.storedNote(1), QStringLiteral("AAA\r\n\r\nBBB\r\n\r\nAAA+A2, and more"));
        QCOMPARE(mergedInA.count(), 1);
    }

    // What another program left is kept only where it holds text that this
    // copy would lose.
    void mergeOnlyWhatWouldBeLost_data()
    {
        QTest::addColumn<QString>("theirs"); // written by the other program after this copy read the note
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("merges");
        QTest::newRow("they emptied it") << QString(QLatin1String("")) << "mine"
                                         << "mine" << 0;
        QTest::newRow("they wrote the same") << "same"
                                             << "same"
                                             << "same" << 0;
        QTest::newRow("they wrote other text") << "theirs"
                                               << "mine"
                                               << "theirs\r\n\r\nmine" << 1;
        QTest::newRow("I emptied theirs") << "theirs"
                                          << ""
                                          << "theirs\r\n\r\n"
                                          << 1;
    }
    void mergeOnlyWhatWouldBeLost()
    {
        QFETCH(QString, theirs);
        QFETCH(QString, mine);
        QFETCH(QString, stored);
        QFETCH(int, merges);
        auto sections = BookFixture::numbered(2);
        sections[0].note = QStringLiteral("as read");
        BookFixture fixture(sections);
        Book book;
        book.setPath(fixture.path());
        book.open();
        {
            Database other(fixture.path(), Database::Mode::ReadWrite);
            Statement write = other.prepare("UPDATE tblMain SET note = ?1 WHERE ID = 1");
            write.bind(1, theirs);
            write.step();
        }
        QSignalSpy merged(&book.cursor(), &RecordCursor::noteMerged);
        book.cursor().editNote(mine);
        QVERIFY(book.cursor().flushNote());
        QCOMPARE(fixture.storedNote(1), stored);
        QCOMPARE(merged.count(), merges);
    }

    void nothingToComposeOffTheSet()
    {
        BookFixture fixture(BookFixture::numbered(3));
        Book book;
        book.setPath(fixture.path());
        book.open();
        book.cursor().moveLast();
        book.cursor().moveNext(); // EOF
        const ComposedPage page = book.composePage(4);
        QVERIFY(page.text.isEmpty());
        QCOMPARE(page.fromPage, 0);
    }
};

CORVESSA_TEST(TestBook)
#include "tst_book.moc"
