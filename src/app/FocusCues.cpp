// SPDX-License-Identifier: GPL-3.0-or-later
#include "FocusCues.h"

#include <QFocusEvent>
#include <QWidget>

namespace {
// The focus moved by a key, or by the program answering one (a wizard's
// next step); not by the window coming to the front, which a click on its
// title bar does too, and the application never sees that click.
bool movedByKeyOrProgram(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
}
}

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
        // The mouse has taken over this window: no frame until a key again.
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            QWidget* window = widget->window();
            if (window->testAttribute(Qt::WA_KeyboardFocusChange)) {
                window->setAttribute(Qt::WA_KeyboardFocusChange, false);
                if (QWidget* focus = window->focusWidget())
                    focus->update();
            }
        }
        break;
    case QEvent::Show: {
        // A window opened by a key (Ctrl+O) shows its focus as it comes.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (m_keyboard && widget && widget->isWindow())
            widget->setAttribute(Qt::WA_KeyboardFocusChange);
        break;
    }
    case QEvent::FocusIn: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (m_keyboard && widget && movedByKeyOrProgram(static_cast<QFocusEvent*>(event)->reason()))
            widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        break;
    }
    default:
        break;
    }
    return false;
}
