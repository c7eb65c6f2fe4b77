// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a callback once, when the reader has given the program no input for
// a moment: work that would compete with the answer to a key or a click
// (on a machine with few cores) waits for a pause between them.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

class InputPause : public QObject {
public:
    InputPause(std::chrono::milliseconds pause, std::function<void()> then, QObject* parent = nullptr);

    // Begins waiting for the pause; each key, click or wheel turn
    // anywhere in the application begins it again.
    void start();
    // Runs the callback now, if it has not run.
    void runNow();
    bool done() const { return m_done; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer m_timer;
    std::function<void()> m_then;
    bool m_done = false;
};
