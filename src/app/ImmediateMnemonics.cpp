// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImmediateMnemonics.h"

#include <QAbstractButton>
#include <QShortcutEvent>

bool ImmediateMnemonics::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Shortcut)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    const auto* shortcut = static_cast<QShortcutEvent*>(event);
    // Where two controls share the key, Qt moves the focus between them
    // rather than pressing either: that stays as it is.
    if (!button || shortcut->isAmbiguous() || shortcut->key() != button->shortcut() || !button->isEnabled())
        return false;
    button->click();
    return true;
}
