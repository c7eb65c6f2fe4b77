#include "ActivationWatch.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

ActivationWatch::ActivationWatch(QWidget* window, std::function<void()> onLost)
    : QObject(window)
    , m_window(window)
    , m_onLost(std::move(onLost))
{
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &ActivationWatch::focusWindowChanged);
}

void ActivationWatch::focusWindowChanged(QWindow* now)
{
    if (!now || !m_window->isVisible())
        return;
    // Only a window that was active can lose the activation: while it is
    // still coming up, the window that opened it (a menu closing, say) may
    // take the focus back for a moment first.
    if (now == m_window->windowHandle()) {
        m_wasActive = true;
        return;
    }
    if (!m_wasActive)
        return;
    QWidget* other = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == now) {
            other = top;
            break;
        }
    }
    if (!other || other == m_window || ownedByWatched(other))
        return;
    m_onLost();
}

bool ActivationWatch::ownedByWatched(const QWidget* other) const
{
    for (const QWidget* w = other; w; w = w->parentWidget()) {
        if (w == m_window)
            return true;
    }
    const QWindow* mine = m_window->windowHandle();
    for (const QWindow* w = other->windowHandle(); w; w = w->transientParent()) {
        if (w == mine)
            return true;
    }
    return false;
}
