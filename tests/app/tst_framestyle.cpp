// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameStyle.h"
#include "TestMain.h"

#include <QImage>
#include <QPainter>
#include <QTest>

// The frames' border is drawn in pieces for speed; it must come out as the
// antialiased rounded outline it stands for, pixel for pixel.
class TestFrameStyle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void borderIsTheRoundedOutline_data()
    {
        QTest::addColumn<QRectF>("outline");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QTransform>("transform");
        QTest::addColumn<QRect>("gap"); // a caption's gap clipped out; empty for none

        // Pieces that overlap show up clearly in a translucent colour: over the grey of 239, white
        // at alpha 160 gives about 249 when drawn once but about 253 when drawn twice.
        const QColor translucent(255, 255, 255, 160);
        const QColor shade(167, 167, 167);
        // With its edges on half pixels, a pen of width 1 covers whole pixels: the left edge at x
        // 0.5 fills column 0 exactly.
        QTest::newRow("window-wide frame") << QRectF(0.5, 7.5, 1879, 492) << shade << QTransform() << QRect();
        QTest::newRow("translucent highlight")
            << QRectF(1.5, 8.5, 1879, 492) << translucent << QTransform() << QRect();
        QTest::newRow("small frame") << QRectF(0.5, 6.5, 73, 66) << translucent << QTransform() << QRect();
        // The top edge at y 6.5 lies in row 6, within the gap's rows 0 to 13, so it is cut from
        // column 4 to column 93.
        QTest::newRow("caption gap") << QRectF(0.5, 6.5, 233, 66) << shade << QTransform()
                                     << QRect(4, 0, 90, 14);
        QTest::newRow("just larger than its corners")
            << QRectF(2.5, 2.5, 8, 8) << shade << QTransform() << QRect();
        // drawRoundedRect limits the radii to half the sides, here at most 2.5 across and 1.5
        // down, and the pieces must match that.
        QTest::newRow("smaller than its corners")
            << QRectF(2.5, 2.5, 5, 3) << shade << QTransform() << QRect();
        QTest::newRow("moved by whole pixels")
            << QRectF(0.5, 0.5, 300, 40) << shade << QTransform::fromTranslate(7, 3) << QRect();
        // The left edge lands on x 1.0 and spreads over columns 0 and 1 at half strength.
        QTest::newRow("moved by half a pixel")
            << QRectF(0.5, 0.5, 300, 40) << shade << QTransform::fromTranslate(0.5, 0.5) << QRect();
        QTest::newRow("scaled") << QRectF(0.5, 0.5, 300, 40) << shade << QTransform::fromScale(1.25, 1.25)
                                << QRect();
        QTest::newRow("edges off the pixel centres")
            << QRectF(0.25, 0.75, 300.3, 40) << shade << QTransform() << QRect();
    }

    void borderIsTheRoundedOutline()
    {
        QFETCH(QRectF, outline);
        QFETCH(QColor, colour);
        QFETCH(QTransform, transform);
        QFETCH(QRect, gap);

        auto paint = [&](bool pieces) {
            QImage image(1900, 520, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(239, 239, 239));
            QPainter painter(&image);
            painter.setTransform(transform);
            if (!gap.isEmpty())
                painter.setClipRegion(QRegion(0, 0, 1900, 520).subtracted(gap));
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(Qt::NoBrush);
            if (pieces) {
                FrameStyle::drawBorder(&painter, outline, colour);
            } else {
                // This pen is not cosmetic, so a scale of 1.25 widens the line too, and drawBorder
                // has to widen its own alike.
                painter.setPen(QPen(colour, 1.0));
                painter.drawRoundedRect(outline, FrameStyle::kRadius, FrameStyle::kRadius);
            }
            return image;
        };
        const QImage drawn = paint(true);
        const QImage expected = paint(false);
        QImage blank(drawn.size(), drawn.format());
        blank.fill(QColor(239, 239, 239));
        // Without this check, two images with nothing drawn on them would compare equal and pass.
        QVERIFY(drawn != blank);
        QCOMPARE(drawn, expected);
    }
};

CORVESSA_TEST(TestFrameStyle)
#include "tst_framestyle.moc"
