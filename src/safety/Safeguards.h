// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ending the run safely when nobody is there to answer: SIGTERM, SIGINT and
// SIGHUP close the main window through its normal shutdown, with no question
// asked; the session's request to save, and an application quit the window
// did not see, save the same way. (The note itself is kept by NoteKeeper,
// which the window's shutdown asks.)

#include <QObject>
#include <memory>

class frmMain;
class QuitSignals;

class Safeguards : public QObject {
    Q_OBJECT
public:
    explicit Safeguards(frmMain& window, QObject* parent = nullptr);
    ~Safeguards() override;

private:
    frmMain& m_window;
    std::unique_ptr<QuitSignals> m_signals;
};
