// SPDX-License-Identifier: GPL-3.0-or-later
#include "ActivationWatch.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

const char* const ActivationWatch::kKeepsFrontProperty = "keepsFront";

namespace {
// The watches of windows that keep the front, the one most recently active last.
std::vector<ActivationWatch*>& frontOrder()
{
    static std::vector<ActivationWatch*> order;
    return order;
}

QWidget* topLevelOf(const QWindow* window)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window)
            return top;
    }
    return nullptr;
}
}

ActivationWatch::ActivationWatch(QWidget* window, std::function<void()> onLost)
    : ActivationWatch(window, Rule::Notify, std::move(onLost))
{
}

ActivationWatch::ActivationWatch(QWidget* window, Rule rule, std::function<void()> onLost)
    : QObject(window)
    , m_window(window)
    , m_rule(rule)
    , m_onLost(std::move(onLost))
{
    if (m_rule == Rule::KeepsFront) {
        m_window->setProperty(kKeepsFrontProperty, true);
        frontOrder().push_back(this);
    }
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &ActivationWatch::focusWindowChanged);
}

ActivationWatch::~ActivationWatch()
{
    auto& order = frontOrder();
    order.erase(std::remove(order.begin(), order.end(), this), order.end());
}

bool ActivationWatch::keepsFront(const QWidget* window)
{
    return window && window->property(kKeepsFrontProperty).toBool();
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
        if (m_rule == Rule::KeepsFront) {
            auto& order = frontOrder();
            order.erase(std::remove(order.begin(), order.end(), this), order.end());
            order.push_back(this);
        }
        return;
    }
    if (!m_wasActive || m_suspended)
        return;
    const QWidget* other = topLevelOf(now);
    if (!other || other == m_window || ownedByWatched(other))
        return;
    if (m_rule == Rule::KeepsFront) {
        // Another window that wants the front has it: let it. A modal box
        // must be answered before anything else. Of several windows that
        // want the front, the one last in front takes it back.
        if (keepsFront(other) || other->isModal() || other->windowModality() != Qt::NonModal)
            return;
        if (!mostRecentlyInFront())
            return;
    }
    m_onLost();
}

bool ActivationWatch::mostRecentlyInFront() const
{
    const auto& order = frontOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const ActivationWatch* watch = *it;
        if (watch->m_wasActive && watch->m_window->isVisible())
            return watch == this;
    }
    return true;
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
