// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's own picture, an open book, drawn as vectors so it is sharp at
// any screen scale: on the splash, in the About box and as the window icon.

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// The colour of the title on the splash: red 255, green 128, blue 128.
inline const QColor kRose(255, 128, 128);

// Draws the book centred in the box, as large as fits.
void paintBookEmblem(QPainter& painter, const QRectF& box, const QColor& ink = kRose);

QIcon bookEmblemIcon();
