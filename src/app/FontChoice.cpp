// SPDX-License-Identifier: GPL-3.0-or-later
#include "FontChoice.h"

QFont fontOrFallback(const QString& family, qreal pointSize, QFont::StyleHint kind)
{
    QFont font(family);
    // Used by the font system only when the family is missing: a metric twin
    // where the desktop has one, else its own font of the same kind.
    font.setStyleHint(kind);
    font.setPointSizeF(pointSize);
    return font;
}
