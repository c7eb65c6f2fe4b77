// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImmediateMnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QShortcutEvent>

namespace {
// The menu of the window's menu bar whose title has the key as its mnemonic.
QAction* menuWithKey(const QWidget* control, const QKeySequence& key)
{
    const auto* window = qobject_cast<const QMainWindow*>(control->window());
    QMenuBar* bar = window ? qobject_cast<QMenuBar*>(window->menuWidget()) : nullptr;
    if (!bar || !bar->isVisible())
        return nullptr;
    for (QAction* title : bar->actions()) {
        if (title->isVisible() && title->isEnabled() && title->menu()
            && QKeySequence::mnemonic(title->text()) == key)
            return title;
    }
    return nullptr;
}
}

bool ImmediateMnemonics::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Shortcut)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    const auto* shortcut = static_cast<QShortcutEvent*>(event);
    if (!button || shortcut->key() != button->shortcut())
        return false;
    if (shortcut->isAmbiguous()) {
        if (QAction* menu = menuWithKey(button, shortcut->key())) {
            auto* bar = static_cast<QMenuBar*>(static_cast<QMainWindow*>(button->window())->menuWidget());
            bar->setActiveAction(menu);
            return true;
        }
        // Where two controls share the key, Qt moves the focus between them
        // rather than pressing either: that stays as it is.
        return false;
    }
    if (!button->isEnabled())
        return false;
    button->click();
    return true;
}
