// SPDX-License-Identifier: GPL-3.0-or-later
#include "FocusCues.h"

#include <QFocusEvent>
#include <QWidget>

bool FocusCues::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        m_keyboard = true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        m_keyboard = false;
        break;
    case QEvent::FocusIn: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!m_keyboard || !widget || static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
            break;
        QWidget* window = widget->window();
        if (!window->testAttribute(Qt::WA_KeyboardFocusChange))
            window->setAttribute(Qt::WA_KeyboardFocusChange);
        break;
    }
    default:
        break;
    }
    return false;
}
