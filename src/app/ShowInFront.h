// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shows a window the reader opened from another window of the program: in
// front, the keyboard on one of its controls, and painted as the active
// window from its first frame, not first inactive and again a moment later.

class QWidget;

// from: the window it was opened from; focus: the control that takes the keyboard.
void showInFront(QWidget* window, const QWidget* from, QWidget* focus);
