// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's message boxes and beep on the desktop: a QMessageBox over
// the active window, answering the way the reader expects a system box to.

#include "Prompter.h"

#include <QTimer>
#include <memory>

class QMessageBox;

class QtPrompter final : public Prompter {
public:
    QtPrompter();
    ~QtPrompter() override;
    MsgAnswer message(const QString& text, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok,
        const QString& title = kTitle) override;
    void beep() override;

    // From now on a box is kept built, its native window made, for the next
    // message, so showing one costs only its text, the map and the paint
    // (building one takes a third of a frame, the first of the run most of
    // one). Each is built at idle time: a while after this call, and after
    // each message has closed. Called once the first page is on screen.
    void keepBoxReady();
    // Builds the box kept for the next message now, if there is none.
    void readyBox();
    bool hasReadyBox() const { return m_ready != nullptr; }

private:
    // Builds the ready box a step at a time, each on a turn of its own, so
    // the first of the run (whose steps load the style's icons and buttons)
    // never holds up the reader's input for long.
    void buildStep();

    std::unique_ptr<QMessageBox> m_building;
    std::unique_ptr<QMessageBox> m_ready;
    int m_step = 0;
    bool m_keepReady = false;
    QTimer m_idle;
};
