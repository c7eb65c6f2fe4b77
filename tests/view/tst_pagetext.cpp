// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageText.h"
#include "TestMain.h"

#include <QTest>

// Checks the text rules behind a page: how its caption is worded, where an overlong page is cut
// and where a match is highlighted. The tests call the PageText functions directly on plain
// strings, so they need no window or book and pass no state to each other. Where a slot has a
// _data twin, QTest runs it once for each row, and the slot fetches the columns by the names and
// types declared there, so the two must be changed together.
class TestPageText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void caption_data()
    {
        QTest::addColumn<QString>("roman");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("query");
        QTest::addColumn<QString>("caption");
        QTest::newRow("one page") << "12" << 40 << "40" << false << "Corvessa - Section: 12  p.40";
        QTest::newRow("a range") << "12" << 40 << "41" << false << "Corvessa - Section: 12  pp.40-41";
        // With the query flag set the end page is ignored: 40 to 44 reads p.40, not pp.40-44.
        QTest::newRow("a query keeps one page")
            << "12" << 40 << "44" << true << "Corvessa - Section: 12  p.40";
        // A null label and, in the next row, an empty one both drop the whole section part,
        // separator included.
        QTest::newRow("no label") << QString() << 3 << "5" << false << "Corvessa  pp.3-5";
        QTest::newRow("empty label") << "" << 7 << "7" << false << "Corvessa  p.7";
    }
    void caption()
    {
        QFETCH(QString, roman);
        QFETCH(int, from);
        QFETCH(QString, to);
        QFETCH(bool, query);
        QFETCH(QString, caption);
        QCOMPARE(PageText::caption(roman, from, to, query), caption);
    }

    void lengthLimit()
    {
        const QString exact(PageText::kMaxLength, QLatin1Char('a'));
        QCOMPARE(PageText::limit(exact), exact);

        // One unit past the limit is enough to cut; the exact length above comes back unchanged.
        const QString over = exact + QLatin1Char('b');
        const QString cut = PageText::limit(over);
        QVERIFY(cut.startsWith(exact + QStringLiteral("\r\n\r\n-----------------\r\nWARNING: ")));
        QVERIFY(cut.endsWith(
            QStringLiteral("WARNING: You requested more than 32,000 characters, which is more than "
                           "can be displayed. This output has been truncated to 31500 characters.")));
    }

    // A character outside the basic plane is two units: the cut never parts
    // it, or the page would show half of it and an export write '?'.
    void lengthLimitKeepsCharactersWhole_data()
    {
        QTest::addColumn<int>("before"); // units of 'a' before the emoji
        QTest::addColumn<int>("kept"); // units of the page kept
        // The emoji's first half would be unit kMaxLength and its second half one past it, so the
        // cut moves back by one unit.
        QTest::newRow("its first half the last unit") << PageText::kMaxLength - 1 << PageText::kMaxLength - 1;
        QTest::newRow("ending on the last unit") << PageText::kMaxLength - 2 << PageText::kMaxLength;
        QTest::newRow("beyond the cut") << PageText::kMaxLength << PageText::kMaxLength;
    }
    void lengthLimitKeepsCharactersWhole()
    {
        QFETCH(int, before);
        QFETCH(int, kept);
        // The emoji takes two units and the tail five, so even the row with the fewest units
        // before it is five over the limit and is cut.
        const QString page = QString(before, QLatin1Char('a')) + QStringLiteral("\U0001F600 tail");
        const QString cut = PageText::limit(page);
        QVERIFY(cut.startsWith(page.left(kept) + QStringLiteral("\r\n\r\n-----------------\r\n")));
        QCOMPARE(QString::fromUtf8(cut.toUtf8()), cut); // no lone half, which UTF-8 cannot hold
    }

    void highlight_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("find");
        QTest::addColumn<int>("start");
        QTest::newRow("further on, any case") << "The way of the LORD"
                                              << "lord" << 15;
        QTest::newRow("one character is not highlighted") << "The way"
                                                          << "w" << -1;
        // The match at 0 settles the result as -1; the later one at 8 is not taken instead.
        QTest::newRow("at the first character only") << "Lord of lords"
                                                     << "lord" << -1;
        QTest::newRow("not there") << "The way"
                                   << "truth" << -1;
        QTest::newRow("empty find box") << "The way"
                                        << "" << -1;
        // Case folding has to reach beyond ASCII for the capital in the page to match the small
        // letter sought, at index 8.
        QTest::newRow("non-ASCII case") << "Dans la F\u00caTE"
                                        << "f\u00eate" << 8;
    }
    void highlight()
    {
        QFETCH(QString, page);
        QFETCH(QString, find);
        QFETCH(int, start);
        QCOMPARE(PageText::highlightStart(page, find), start);
    }
};

CORVESSA_TEST(TestPageText)
#include "tst_pagetext.moc"
