// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Seeing a reader action through to its painted frame inside the process:
// the time from a mark to the first paint of a chosen window, taken once
// that paint has been done (at the next turn of the event loop, as the bare
// window takes its own), and a prompter that shows the program's real
// message box and closes it once it is painted.

#include "Prompter.h"
#include "QtPrompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class PaintWatch : public QObject {
public:
    // isTarget: whether a top-level window is the one whose paint counts.
    explicit PaintWatch(std::function<bool(QWidget*)> isTarget)
        : m_isTarget(std::move(isTarget))
    {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    void mark()
    {
        m_paintedMs = -1;
        m_queued = false;
        m_since.start();
    }
    double paintedMs() const { return m_paintedMs; }

    // Runs the event loop until the target has been painted; -1 if it is not
    // within two seconds.
    double waitPainted()
    {
        QElapsedTimer limit;
        limit.start();
        while (m_paintedMs < 0 && limit.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        return m_paintedMs;
    }

    // Called once the target is painted, to close a box that waits for the reader.
    std::function<void(QWidget*)> whenPainted;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_queued && m_since.isValid()) {
            auto* widget = qobject_cast<QWidget*>(watched);
            QWidget* window = widget ? widget->window() : nullptr;
            if (window && m_isTarget(window)) {
                m_queued = true;
                QPointer<QWidget> target(window);
                QTimer::singleShot(0, qApp, [this, target] {
                    m_paintedMs = double(m_since.nsecsElapsed()) / 1e6;
                    if (target && whenPainted)
                        whenPainted(target);
                });
            }
        }
        return false;
    }

private:
    std::function<bool(QWidget*)> m_isTarget;
    QElapsedTimer m_since;
    double m_paintedMs = -1;
    bool m_queued = false;
};

// The program's own message box (QtPrompter), answered by closing it as
// soon as it has been painted; watch() says when that was.
class PaintedPrompter final : public Prompter {
public:
    PaintedPrompter()
        : m_watch([](QWidget* window) { return qobject_cast<QMessageBox*>(window) != nullptr; })
    {
        m_watch.whenPainted = [](QWidget* window) {
            if (auto* box = qobject_cast<QMessageBox*>(window))
                box->done(0);
        };
        // The program keeps a box ready, built at idle time; the bench gives
        // it that time outside the clock, before the first box and after each.
        m_real.readyBox();
    }
    MsgAnswer message(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title) override
    {
        ++m_shown;
        const MsgAnswer answer = m_real.message(text, icon, buttons, title);
        m_real.readyBox();
        return answer;
    }
    void beep() override { }
    PaintWatch& watch() { return m_watch; }
    int shown() const { return m_shown; }

private:
    QtPrompter m_real;
    PaintWatch m_watch;
    int m_shown = 0;
};
