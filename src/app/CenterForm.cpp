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
    const QMargins frame = expectedFrame(window);
    QPoint origin = centredFrameOrigin(screen->geometry(), window->size(), frame);
    // A window's move() places its frame's top left corner, except on a
    // window built ahead (its native window made, never shown, no frame
    // known yet): there it places the client area, and the frame is taken
    // to be as the other windows'.
    if (window->testAttribute(Qt::WA_WState_Created) && !window->isVisible()
        && window->frameGeometry() == window->geometry())
        origin += QPoint(frame.left(), frame.top());
    window->move(origin);
}

void CentredAhead::prepare(QWidget* window)
{
    window->ensurePolished();
    CenterForm(window);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_screen = screen->geometry();
    window->winId();
    // winId() marks the window native; kept so, it would make every child
    // widget native too. The native window stays.
    window->setAttribute(Qt::WA_NativeWindow, false);
}

void CentredAhead::centreForShowing(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (m_screen.isNull() || !screen || screen->geometry() != m_screen)
        CenterForm(window);
    m_screen = QRect();
}
