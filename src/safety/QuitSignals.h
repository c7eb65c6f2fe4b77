// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ends the run through the program's own shutdown when the system asks it
// to: SIGTERM (a logout, systemctl), SIGINT (Ctrl+C in a terminal), SIGHUP
// (the terminal went away). The signal handler only writes a byte to a socket
// pair; the close itself runs on the event loop, where the note can be
// written safely. The session manager's request to save before the session
// ends saves without ending: Qt leaves the end to the session, which may yet
// be cancelled. Losing the display saves the same way, on the way out.

#include <QObject>
#include <functional>
#include <memory>

class DisplayLoss;

class QSocketNotifier;

class QuitSignals : public QObject {
    Q_OBJECT
public:
    // One at a time: the handlers are process-wide. onQuit runs on the event
    // loop, at most once per instance; onSessionSave each time the session asks.
    QuitSignals(std::function<void()> onQuit, std::function<void()> onSessionSave, QObject* parent = nullptr);
    ~QuitSignals() override; // puts the previous handlers back

    // The signal that asked for the end, 0 for none yet.
    int received() const { return m_received; }

private:
    void drain();
    void quit();

    std::function<void()> m_onQuit;
    std::function<void()> m_onSessionSave;
    QSocketNotifier* m_notifier = nullptr;
    std::unique_ptr<DisplayLoss> m_displayLoss;
    int m_received = 0;
    bool m_done = false;
};
