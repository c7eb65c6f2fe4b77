// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaptionFit.h"
#include "TestMain.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QTest>
#include <memory>
#include <vector>

// The size found is the largest one, in half points down from the largest
// allowed, at which every caption fits its control; the floor when none does.
class TestCaptionFit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the test once for each row added here; the columns must match the QFETCH lines
    // in name and type.
    void largestSizeAtWhichAllFit_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<qreal>("largest");

        QTest::newRow("all fit at the largest")
            << QStringList { "Query", "&Next" } << QList<int> { 400, 400 } << 9.0;
        // The label is twice as wide as the number in the row's name, 80 pixels for 40. Starting
        // at 12 points leaves ten sizes above the floor of 7 to stop at.
        for (const int width : { 40, 45, 52, 60, 66, 75, 90, 110 }) {
            QTest::addRow("one caption in %d px", width)
                << QStringList { "Moving between pages" } << QList<int> { width * 2 } << 12.0;
        }
        QTest::newRow("the narrowest decides")
            << QStringList { "Text to look for", "&Previous", "To Section..." } << QList<int> { 90, 200, 60 }
            << 10.0;
        // The steps go 8.25, 7.75, 7.25 and then past 7, so here the floor is not on the grid.
        QTest::newRow("sizes off the half points")
            << QStringList { "Whole Word" } << QList<int> { 52 } << 8.25;
        QTest::newRow("none fits: the floor")
            << QStringList { "Click to move around" } << QList<int> { 10 } << 9.0;
        // An empty caption needs no width, so a control of width 0 must not hold the size down.
        QTest::newRow("a control without a caption")
            << QStringList { "", "Any Part" } << QList<int> { 0, 45 } << 9.0;
    }

    void largestSizeAtWhichAllFit()
    {
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, widths);
        QFETCH(qreal, largest);
        constexpr qreal floor = 7.0;

        std::vector<std::unique_ptr<QLabel>> labels;
        QList<QWidget*> controls;
        for (qsizetype i = 0; i < captions.size(); ++i) {
            labels.push_back(std::make_unique<QLabel>(captions[i]));
            labels.back()->resize(widths[i], 20);
            controls << labels.back().get();
        }
        auto allFit = [&](qreal size) {
            for (qsizetype i = 0; i < captions.size(); ++i) {
                QFont font = labels[size_t(i)]->font();
                font.setPointSizeF(size);
                // A copy, because remove() edits in place. The & marks the shortcut letter and
                // takes no width: &Next is measured as Next.
                QString text = captions[i];
                if (QFontMetricsF(font).horizontalAdvance(text.remove(QLatin1Char('&'))) > widths[i])
                    return false;
            }
            return true;
        };

        const qreal size = fittingPointSize(controls, largest, floor);
        QVERIFY2(size <= largest && size >= floor, qPrintable(QString::number(size)));
        // The floor need neither fit nor lie on the grid. When it is the answer, the loop below
        // starts at the lowest grid size above it: 8.25 - 0.5 * ceil(2.5 - 1) = 7.25 for a largest
        // size of 8.25, and 7.5 for 9.
        if (size > floor) {
            QVERIFY(allFit(size));
            // A size on the grid from the largest down.
            QCOMPARE(std::fmod(largest - size, 0.5), 0.0);
        }
        // None of the larger sizes fits.
        for (qreal above = size > floor ? size + 0.5 : largest - 0.5 * std::ceil((largest - floor) / 0.5 - 1);
             above <= largest; above += 0.5)
            QVERIFY2(!allFit(above), qPrintable(QStringLiteral("%1 fits too").arg(above)));
    }
};

CORVESSA_TEST(TestCaptionFit)
#include "tst_captionfit.moc"
