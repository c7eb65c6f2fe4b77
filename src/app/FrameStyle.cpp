#include "FrameStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

// The base style is a fresh copy of the application's, which this style owns.
FrameStyle::FrameStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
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
    painter->setPen(QPen(light, 1.0));
    painter->drawRoundedRect(frame.translated(1, 1), 2, 2);
    painter->setPen(QPen(box->palette.color(QPalette::Window).darker(140), 1.0));
    painter->drawRoundedRect(frame, 2, 2);
    painter->restore();

    QStyleOptionGroupBox rest = *box;
    rest.subControls &= ~SC_GroupBoxFrame;
    QProxyStyle::drawComplexControl(control, &rest, painter, widget);
}
