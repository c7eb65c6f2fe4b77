// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The prompter of start-up: a message that comes while the splash is up
// (a book that cannot be read) closes the splash first, so the splash never
// stands over the message.

#include "Prompter.h"

#include <QPointer>
#include <QWidget>

class SplashAwarePrompter final : public Prompter {
public:
    explicit SplashAwarePrompter(Prompter& inner)
        : m_inner(inner)
    {
    }
    void setSplash(QWidget* splash) { m_splash = splash; }

    MsgAnswer message(const QString& text, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok,
        const QString& title = kTitle) override
    {
        if (m_splash)
            m_splash->close();
        return m_inner.message(text, icon, buttons, title);
    }
    void beep() override { m_inner.beep(); }

private:
    Prompter& m_inner;
    QPointer<QWidget> m_splash;
};
