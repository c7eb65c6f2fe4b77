// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputPause.h"

#include <QCoreApplication>
#include <QEvent>

// A single-shot timer and an application-wide event filter work together: start() arms both, input
// restarts the timer, and its timeout reaches runNow(), which disarms both before it calls the
// callback.
InputPause::InputPause(std::chrono::milliseconds pause, std::function<void()> then, QObject* parent)
    : QObject(parent)
    , m_then(std::move(then))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(pause);
    connect(&m_timer, &QTimer::timeout, this, &InputPause::runNow);
}

void InputPause::start()
{
    if (m_done || m_timer.isActive())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_timer.start();
}

void InputPause::runNow()
{
    if (m_done)
        return;
    // Set before the callback runs, so a callback that calls start() or runNow() again finds the
    // work done and returns at once.
    m_done = true;
    m_timer.stop();
    QCoreApplication::instance()->removeEventFilter(this);
    if (m_then)
        m_then();
}

bool InputPause::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        // The answer to this input is still to come (its paint): the pause
        // begins after it.
        if (m_timer.isActive())
            m_timer.start();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
