// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShowInFront.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {
// The display tells of the new focus only after it has shown the window,
// and Qt would paint the window twice meanwhile: inactive when it is first
// exposed, active a moment later (the selected line and the scroll bar
// change). Opened from the window that holds the focus, it gets the focus
// in any case: it is made the active window as it is exposed, so its first
// frame is the one that stays, and the window it was opened from repaints
// itself inactive after it. When the display's word comes, nothing changes;
// should the display give the focus elsewhere, Qt follows it as always.
class ActiveWhenExposed final : public QObject {
public:
    ActiveWhenExposed(QWidget* window, const QWindow* from)
        : QObject(window->windowHandle())
        , m_window(window)
        , m_from(from)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Expose || !m_window || !m_window->windowHandle()->isExposed())
            return QObject::eventFilter(watched, event);
        const QWindow* focused = QGuiApplication::focusWindow();
        if (focused && (focused == m_from || focused == m_window->windowHandle()))
            QApplication::setActiveWindow(m_window);
        m_window = nullptr;
        deleteLater();
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QPointer<const QWindow> m_from;
};
}

void showInFront(QWidget* window, const QWidget* from, QWidget* focus)
{
    const QWindow* focused = QGuiApplication::focusWindow();
    const bool fromInFront = from && focused && from->window()->windowHandle() == focused;
    window->show();
    window->raise();
    window->activateWindow();
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    if (fromInFront && window->windowHandle() && !window->windowHandle()->isExposed())
        window->windowHandle()->installEventFilter(new ActiveWhenExposed(window, focused));
}
