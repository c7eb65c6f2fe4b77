// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintSink.h"

#include <QPainter>

bool PrintSink::printPage(const PrintJob& job, const PrintedPage& page)
{
    // Twice the screen's pixels keeps small print legible on paper.
    constexpr qreal scale = 2;
    QImage image((page.size * scale).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    if (page.draw) {
        QPainter painter(&image);
        page.draw(painter);
    }
    return printImage(job, image);
}
