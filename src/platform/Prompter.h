// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every message box and beep of the program goes through here, so tests can
// script the reader's answer instead of running a modal loop.

#include <QString>

enum class MsgIcon { None, Information, Exclamation, Question, Critical };
enum class MsgButtons { Ok, YesNo };
// None: a question closed without an answer, as every open box is when the
// program is told to end (a logout's SIGTERM) while it is up.
enum class MsgAnswer { Ok, Yes, No, None };

// The title every message box carries.
inline const QString kTitle = QStringLiteral("Corvessa");

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual MsgAnswer message(
        const QString& text, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok, const QString& title = kTitle)
        = 0;
    virtual void beep() = 0;
};
