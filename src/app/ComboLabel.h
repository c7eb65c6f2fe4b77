// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// On Linux, Qt names a drop-down list to a screen reader by the entry it
// shows and takes what it is for from the label whose buddy it is. Where the
// layout has no label beside a list, this gives it one that is never drawn,
// so a screen reader still hears what the list is for.

class QLabel;
class QString;
class QWidget;

// A hidden label with this text beside combo (in the same parent), its buddy.
QLabel* labelForScreenReaders(QWidget* combo, const QString& text);
