// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The display settings as a text box shows them: the page and note boxes,
// the text window and the options dialog's sample all dress a box the same way.

struct DisplaySettings;
class QFont;
class QWidget;

// `base` with the settings' family, size, bold and italic; an empty family or
// a size of 0 keeps the base's.
QFont displayFont(const QFont& base, const DisplaySettings& display);

// The settings' font onto the box, and, when `colours`, its text and background colours.
void applyDisplayLook(QWidget* box, const DisplaySettings& display, bool colours = true);
