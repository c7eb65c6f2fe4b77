// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImmediateMnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcutEvent>
#include <QTextEdit>

namespace {
// Opens the menu of the control's window's menu bar whose title has the key
// as its mnemonic; false where there is none.
bool openMenuWithKey(const QWidget* control, const QKeySequence& key)
{
    const auto* window = qobject_cast<const QMainWindow*>(control->window());
    QMenuBar* bar = window ? qobject_cast<QMenuBar*>(window->menuWidget()) : nullptr;
    if (!bar || !bar->isVisible())
        return false;
    for (QAction* title : bar->actions()) {
        if (title->isVisible() && title->isEnabled() && title->menu()
            && QKeySequence::mnemonic(title->text()) == key) {
            bar->setActiveAction(title);
            // As a menu opened by its own key: on its first item, so that
            // Enter runs it and the arrows go on from there.
            for (QAction* item : title->menu()->actions()) {
                if (item->isVisible() && item->isEnabled() && !item->isSeparator()) {
                    title->menu()->setActiveAction(item);
                    break;
                }
            }
            return true;
        }
    }
    return false;
}

// An Alt+letter that no control and no menu took comes to the text box with
// the focus as the letter itself: it would be typed into the note (which is
// saved) or the find text. Qt types it; a desktop program does nothing.
bool isStrayMnemonic(const QObject* watched, const QKeyEvent* key)
{
    const Qt::KeyboardModifiers held = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (held != Qt::AltModifier || key->text().isEmpty() || !key->text().front().isPrint())
        return false;
    return qobject_cast<const QLineEdit*>(watched) || qobject_cast<const QPlainTextEdit*>(watched)
        || qobject_cast<const QTextEdit*>(watched);
}
}

bool ImmediateMnemonics::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        return isStrayMnemonic(watched, static_cast<const QKeyEvent*>(event));
    if (event->type() != QEvent::Shortcut)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    const auto* shortcut = static_cast<QShortcutEvent*>(event);
    if (!button || shortcut->key() != button->shortcut())
        return false;
    // Where two controls share the key, Qt moves the focus between them
    // rather than pressing either: that stays as it is, but for a menu title
    // that shares it, which opens.
    if (shortcut->isAmbiguous())
        return openMenuWithKey(button, shortcut->key());
    if (!button->isEnabled())
        return false;
    button->click();
    return true;
}
