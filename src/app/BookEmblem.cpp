// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookEmblem.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>

void paintBookEmblem(QPainter& painter, const QRectF& box, const QColor& ink)
{
    // The book is 2 wide to 1 high; everything below is in that unit.
    const qreal unit = std::min(box.width() / 2.0, box.height());
    if (unit <= 0)
        return;
    const QPointF c = box.center();
    const qreal w = unit, h = unit * 0.5;
    const qreal sag = h * 0.16; // how far the page edges dip towards the spine

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor paper = ink;
    paper.setAlphaF(0.12);
    QPen pen(ink, std::max<qreal>(1.0, unit / 36.0));
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);

    for (const int side : { -1, 1 }) {
        const qreal outer = c.x() + side * w * 0.96;
        QPainterPath page;
        page.moveTo(c.x(), c.y() - h + sag);
        page.quadTo(c.x() + side * w * 0.45, c.y() - h - sag, outer, c.y() - h + sag * 0.5);
        page.lineTo(outer, c.y() + h - sag * 0.5);
        page.quadTo(c.x() + side * w * 0.45, c.y() + h - sag * 2.0, c.x(), c.y() + h);
        page.closeSubpath();
        painter.setBrush(paper);
        painter.drawPath(page);

        // Lines of text, shorter towards the foot of the page.
        QPen line(ink, pen.widthF() * 0.7);
        line.setCapStyle(Qt::RoundCap);
        painter.setPen(line);
        for (int i = 0; i < 4; ++i) {
            const qreal y = c.y() - h * 0.45 + i * h * 0.3;
            const qreal from = c.x() + side * w * 0.18;
            const qreal to = c.x() + side * w * (i == 3 ? 0.55 : 0.78);
            painter.drawLine(QPointF(from, y), QPointF(to, y));
        }
        painter.setPen(pen);
    }
    painter.drawLine(QPointF(c.x(), c.y() - h + sag), QPointF(c.x(), c.y() + h));
    painter.restore();
}

QIcon bookEmblemIcon()
{
    QIcon icon;
    // Sizes a desktop shows in title bars, task bars and switchers. Every
    // window hands all of them to the desktop as it opens, so none larger.
    for (const int size : { 16, 24, 32, 48, 64 }) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintBookEmblem(painter, QRectF(0, 0, size, size).adjusted(1, 1, -1, -1), QColor(200, 60, 60));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
