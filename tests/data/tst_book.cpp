#include "Book.h"
#include "BookFixture.h"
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
