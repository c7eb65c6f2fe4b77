// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The look of the main window's frames: the border runs through the middle of
// the caption, as on the classic desktop the layout was drawn for, so that
// controls placed just under the caption sit inside the border.

#include <QProxyStyle>

class FrameStyle : public QProxyStyle {
    Q_OBJECT
public:
    FrameStyle();
    static constexpr int kCaptionIndent = 6;
    static constexpr qreal kRadius = 2;

    // The border of a frame: a rounded outline of a 1-pixel pen, antialiased,
    // through pixel centres (outline's edges at half pixels).
    static void drawBorder(QPainter* painter, const QRectF& outline, const QColor& colour);

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
        const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
};
