// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameStyle.h"

#include "DeferredIconStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

// A rounded border of a 1-pixel pen through pixel centres. Stroking the whole
// outline antialiased costs a frame as wide as the window over a millisecond;
// its straight runs cover whole pixels, so only the corners need the
// antialiased path (clipped to them) and the runs are filled, pixel for pixel
// the same. Any other transform takes the path.
void FrameStyle::drawBorder(QPainter* painter, const QRectF& outline, const QColor& colour)
{
    painter->setPen(QPen(colour, 1.0));
    const QTransform transform = painter->deviceTransform();
    const bool wholePixels = transform.type() <= QTransform::TxTranslate
        && transform.dx() == qRound(transform.dx()) && transform.dy() == qRound(transform.dy());
    const QRectF pixels = outline.adjusted(-0.5, -0.5, 0.5, 0.5);
    const QRect covered = pixels.toAlignedRect();
    constexpr int corner = 4; // a square that holds each rounded corner
    if (!wholePixels || QRectF(covered) != pixels || covered.width() < 2 * corner + 1
        || covered.height() < 2 * corner + 1) {
        painter->drawRoundedRect(outline, kRadius, kRadius);
        return;
    }
    const int left = covered.left(), top = covered.top(), right = covered.right(), bottom = covered.bottom();
    for (const QRect square : { QRect(left, top, corner, corner),
             QRect(right - corner + 1, top, corner, corner), QRect(left, bottom - corner + 1, corner, corner),
             QRect(right - corner + 1, bottom - corner + 1, corner, corner) }) {
        painter->save();
        painter->setClipRect(square, Qt::IntersectClip);
        painter->drawRoundedRect(outline, kRadius, kRadius);
        painter->restore();
    }
    const int across = covered.width() - 2 * corner;
    const int down = covered.height() - 2 * corner;
    painter->fillRect(QRect(left + corner, top, across, 1), colour);
    painter->fillRect(QRect(left + corner, bottom, across, 1), colour);
    painter->fillRect(QRect(left, top + corner, 1, down), colour);
    painter->fillRect(QRect(right, top + corner, 1, down), colour);
}

// The base style is a fresh copy of the application's, which this style owns.
FrameStyle::FrameStyle()
    : QProxyStyle(QStyleFactory::create(applicationStyleName()))
{
}

QRect FrameStyle::subControlRect(
    ComplexControl control, const QStyleOptionComplex* option, SubControl part, const QWidget* widget) const
{
    QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
    if (control == CC_GroupBox && part == SC_GroupBoxLabel)
        return rect.translated(kCaptionIndent, 0);
    if (control == CC_GroupBox && part == SC_GroupBoxFrame) {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (box && !box->text.isEmpty()) {
            const QRect label = QProxyStyle::subControlRect(control, option, SC_GroupBoxLabel, widget);
            rect.setTop(label.center().y());
        }
    }
    return rect;
}

void FrameStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || !box || !(box->subControls & SC_GroupBoxFrame)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QRectF frame
        = QRectF(subControlRect(control, option, SC_GroupBoxFrame, widget)).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->save();
    if (!box->text.isEmpty()) {
        const QRect label = subControlRect(control, option, SC_GroupBoxLabel, widget).adjusted(-2, 0, 2, 0);
        painter->setClipRegion(QRegion(box->rect).subtracted(label));
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    QColor light = box->palette.color(QPalette::Light);
    light.setAlpha(160);
    drawBorder(painter, frame.translated(1, 1), light);
    drawBorder(painter, frame, box->palette.color(QPalette::Window).darker(140));
    painter->restore();

    QStyleOptionGroupBox rest = *box;
    rest.subControls &= ~SC_GroupBoxFrame;
    QProxyStyle::drawComplexControl(control, &rest, painter, widget);
}
