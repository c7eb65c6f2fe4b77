// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's message boxes and beep on the desktop: a QMessageBox over
// the active window, answering the way the reader expects a system box to.

#include "Prompter.h"

class QtPrompter final : public Prompter {
public:
    MsgAnswer message(const QString& text, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok,
        const QString& title = kTitle) override;
    void beep() override;
};
