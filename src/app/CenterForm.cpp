// SPDX-License-Identifier: GPL-3.0-or-later
#include "CenterForm.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace {
bool frameless(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    return window->windowFlags().testFlag(Qt::FramelessWindowHint) || type == Qt::SplashScreen
        || type == Qt::Popup || type == Qt::ToolTip;
}

QMargins frameOf(const QWidget* window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
        outer.bottom() - inner.bottom());
}

// The desktop draws a frame only once a window is shown. Until then, the
// frame of a decorated window of the program on screen is the best guess:
// the desktop decorates them all alike.
QMargins expectedFrame(const QWidget* window)
{
    if (frameless(window))
        return {};
    if (window->isVisible())
        return frameOf(window);
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() && !frameless(other)) {
            const QMargins margins = frameOf(other);
            if (!margins.isNull())
                return margins;
        }
    }
    return {};
}
}

QPoint centredFrameOrigin(const QRect& screen, const QSize& clientSize, const QMargins& frame)
{
    const QSize outer = clientSize.grownBy(frame);
    return QPoint(screen.x() + (screen.width() - outer.width()) / 2,
        screen.y() + (screen.height() - outer.height()) / 2);
}

void CenterForm(QWidget* window)
{
    if (!window)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // A window's move() places its frame's top left corner.
    window->move(centredFrameOrigin(screen->geometry(), window->size(), expectedFrame(window)));
}
