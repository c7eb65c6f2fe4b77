// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Centres a window on the primary screen; the splash and most dialogs call it
// as they open. What is centred is the window's outer frame, as the desktop
// shows it, title bar and borders included.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

void CenterForm(QWidget* window);

// Where a window's frame goes so that the frame is centred on screen: a
// client area of clientSize inside a frame of the given margins.
QPoint centredFrameOrigin(const QRect& screen, const QSize& clientSize, const QMargins& frame);

// A window built ahead of its showing (the headers index, the feast list):
// centred and its native window made while it waits, so the desktop places
// its frame there as it does for a window made as it is shown; centred again
// as it is shown only if the screen has changed meanwhile.
class CentredAhead {
public:
    void prepare(QWidget* window);
    // Every showing after the first centres anew, as a new window would be.
    void centreForShowing(QWidget* window);

private:
    QRect m_screen; // the screen it was centred on ahead, if it was
};
