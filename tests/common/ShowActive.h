#pragma once
// Shows a window and waits until it is the active one and laid out, as the
// tests of real windows need before they click or type.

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
