// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a callback once a widget has been painted for the first time, after
// the paint is through (from the event loop), so what it shows is on screen.

#include <QObject>
#include <functional>

class QWidget;

class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* widget, std::function<void()> then, QObject* parent = nullptr);
    bool done() const { return m_done; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_then;
    bool m_done = false;
};
