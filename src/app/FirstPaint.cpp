// SPDX-License-Identifier: GPL-3.0-or-later
#include "FirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

// Watches the widget through an event filter until its first paint event, then drops the filter
// and queues the callback.
FirstPaint::FirstPaint(QWidget* widget, std::function<void()> then, QObject* parent)
    : QObject(parent)
    , m_then(std::move(then))
{
    widget->installEventFilter(this);
}

bool FirstPaint::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !m_done) {
        m_done = true;
        watched->removeEventFilter(this);
        // With this object as context, destroying it before the timer fires cancels the callback.
        QTimer::singleShot(0, this, [this] {
            if (m_then)
                m_then();
        });
    }
    return QObject::eventFilter(watched, event);
}
