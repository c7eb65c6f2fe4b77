// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayLook.h"

#include "CommonDialog.h"
#include "DisplaySettings.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

// The font is built from a base plus the settings, then put on the box, with the colours following
// only when asked for.
QFont displayFont(const QFont& base, const DisplaySettings& display)
{
    QFont font = base;
    if (!display.FontName.isEmpty())
        font.setFamily(display.FontName);
    if (display.FontSize > 0)
        font.setPointSize(display.FontSize);
    font.setBold(display.FontBold);
    font.setItalic(display.FontItalic);
    return font;
}

void applyDisplayLook(QWidget* box, const DisplaySettings& display, bool colours)
{
    // The base is the box's current font, so an empty family keeps the one an earlier call set.
    box->setFont(displayFont(box->font(), display));
    if (!colours)
        return;
    // Starting from the box's own palette leaves its other roles alone.
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, colorFromBgr(display.ForeColor));
    palette.setColor(QPalette::Base, colorFromBgr(display.BackColor));
    box->setPalette(palette);
}
