// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The prompter of start-up: a message that comes while the splash is up
// (a book that cannot be read) closes the splash first, so the splash never
// stands over the message. While no main window is up, the message is the
// program's only window: nothing quits until the reader has answered it.

#include "Prompter.h"

#include <QGuiApplication>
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
        const bool quitOnLast = QGuiApplication::quitOnLastWindowClosed();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        const MsgAnswer answer = m_inner.message(text, icon, buttons, title);
        QGuiApplication::setQuitOnLastWindowClosed(quitOnLast);
        return answer;
    }
    void beep() override { m_inner.beep(); }

private:
    Prompter& m_inner;
    QPointer<QWidget> m_splash;
};
