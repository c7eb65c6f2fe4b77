// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fonts named by the program's windows ("MS Sans Serif", "Times New Roman")
// are not on every desktop; a missing one gives way to the desktop's own font
// of the same kind rather than to whatever the font system picks.

#include <QFont>

QFont fontOrFallback(const QString& family, qreal pointSize, QFont::StyleHint kind);
