// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shows a window and waits until it is the active one and laid out, as the
// tests of real windows need before they click or type.

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>

inline bool showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return false;
    QCoreApplication::processEvents();
    return true;
}

// Activation arrives from the window system after the call that asks for it,
// and the application learns of it an event later still.
inline bool becomesActive(QWidget* window)
{
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}
