// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuShortcutGuard.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace {
// The menu tree is searched for an item that answers to a pressed key, and a guarded text box is
// kept from claiming such a key.
bool answers(const QList<QAction*>& actions, const QKeySequence& key)
{
    for (const QAction* action : actions) {
        // An action with a submenu is judged by the submenu's items alone.
        if (QMenu* sub = action->menu()) {
            if (answers(sub->actions(), key))
                return true;
        } else if (action->isEnabled() && action->isVisible() && action->shortcuts().contains(key)) {
            return true;
        }
    }
    return false;
}
}

MenuShortcutGuard::MenuShortcutGuard(QMenuBar* menus, QObject* parent)
    : QObject(parent)
    , m_menus(menus)
{
}

bool MenuShortcutGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Without the keypad flag, Ctrl with a keypad digit matches a shortcut written with the
        // plain digit.
        const QKeySequence pressed(
            QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
        if (answers(m_menus->actions(), pressed)) {
            // Refused: the shortcut map gets the key and the menu item fires.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
