// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lets the menu's shortcuts win over a text box's own keys: a focused text box
// claims Ctrl+A, Ctrl+C, Ctrl+X and the like before any menu sees them, so the
// guard refuses that claim for every key a menu item answers to.

#include <QObject>

class QMenuBar;

class MenuShortcutGuard : public QObject {
    Q_OBJECT
public:
    explicit MenuShortcutGuard(QMenuBar* menus, QObject* parent = nullptr);
    void guard(QObject* textBox) { textBox->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenuBar* m_menus;
};
