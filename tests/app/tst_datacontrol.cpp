// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookFixture.h"
#include "BookTable.h"
#include "DataControl.h"
#include "TestMain.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

// Clicks the arrow buttons of a DataControl over books of known length and checks which record its
// cursor ends on, how often it signals a move and whether it had to wait for loading. The
// navigation tests name the book and call refresh() before the first click, so the clicks start
// from record 1. The last test needs no book: it shows the control and measures its caption.
class TestDataControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The repositions are moves, not clicks: lnn goes from 1 to 5 and stays there, so three clicks
    // give one signal, while nnp goes to 2, to 3 and back to 2 and gives three.
    void arrowsMoveAndStopAtTheEnds_data()
    {
        QTest::addColumn<QString>("clicks"); // f first, p previous, n next, l last
        QTest::addColumn<int>("expectedId");
        QTest::addColumn<int>("repositions");
        QTest::newRow("next") << "n" << 2 << 1;
        QTest::newRow("next twice, previous") << "nnp" << 2 << 3;
        QTest::newRow("last") << "l" << 5 << 1;
        QTest::newRow("beyond the last stays") << "lnn" << 5 << 1;
        QTest::newRow("before the first stays") << "pp" << 1 << 0;
        QTest::newRow("last then first") << "lf" << 1 << 2;
    }
    void arrowsMoveAndStopAtTheEnds()
    {
        QFETCH(QString, clicks);
        QFETCH(int, expectedId);
        QFETCH(int, repositions);
        BookFixture book(BookFixture::numbered(5));
        RecordCursor cursor;
        DataControl datMain(cursor);
        datMain.setCaption(QStringLiteral("Click to move around"));
        datMain.resize(186, 20);
        datMain.cursor().setDatabaseName(book.path());
        datMain.cursor().refresh();
        // Watched only from here, so that a signal from refresh() is not counted.
        QSignalSpy moved(&datMain.cursor(), &RecordCursor::reposition);
        const QHash<QChar, QString> names { { QLatin1Char('f'), QStringLiteral("cmdFirst") },
            { QLatin1Char('p'), QStringLiteral("cmdPrevious") },
            { QLatin1Char('n'), QStringLiteral("cmdNext") },
            { QLatin1Char('l'), QStringLiteral("cmdLast") } };
        for (const QChar click : clicks) {
            auto* button = datMain.findChild<QToolButton*>(names.value(click));
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QCOMPARE(datMain.cursor().id(), expectedId);
        QCOMPARE(moved.count(), repositions);
        QVERIFY(datMain.cursor().hasCurrent());
    }

    // While the rest of the book is still being read, the arrows other than
    // Last move at once; Last waits for the book, as it must.
    void onlyLastWaitsForTheBook()
    {
        BookFixture book(BookFixture::numbered(300));
        // The hold has to be in place before refresh(), or the loading could be finished before
        // the clicks.
        BookTable::LoadHold hold;
        int waits = 0;
        hold.setWhenWaiting([&waits] { ++waits; });
        RecordCursor cursor;
        DataControl datMain(cursor);
        datMain.cursor().setDatabaseName(book.path());
        datMain.cursor().refresh();
        auto click = [&](const char* name) {
            auto* button = datMain.findChild<QToolButton*>(QString::fromLatin1(name));
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        };
        // From record 1 these three clicks lead to 4, and the next three to 3, 1 and 2.
        for (int i = 0; i < 3; ++i)
            click("cmdNext");
        click("cmdPrevious");
        click("cmdFirst");
        click("cmdNext");
        QCOMPARE(datMain.cursor().id(), 2);
        // Read before Last is clicked, so that a wait caused by another arrow is not taken for its
        // own.
        QCOMPARE(waits, 0);
        click("cmdLast");
        QCOMPARE(waits, 1);
        QCOMPARE(datMain.cursor().id(), 300);
    }

    void captionFitsItsFixedSize()
    {
        RecordCursor cursor;
        DataControl datMain(cursor);
        datMain.resize(186, 20);
        datMain.setCaption(QStringLiteral("Click to move around"));
        // The label is measured only once the window is exposed, when the layout has given it its
        // width.
        datMain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&datMain));
        auto* label = datMain.findChild<QLabel*>();
        QVERIFY(label);
        QCOMPARE(datMain.caption(), QStringLiteral("Click to move around"));
        QCOMPARE(datMain.accessibleName(), QStringLiteral("Click to move around"));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
    }
};

CORVESSA_TEST(TestDataControl)
#include "tst_datacontrol.moc"
