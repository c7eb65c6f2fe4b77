// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An X server of the test's own (Xvfb on a display it picks itself), for what
// only a real window system shows: how windows close and what happens when
// the display goes away. Killed, at the latest, when the object goes.

#include <QProcess>
#include <QString>

class PrivateXServer {
public:
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // False where Xvfb is missing or did not start; why() says which.
    bool running() const { return !m_display.isEmpty(); }
    QString why() const { return m_why; }
    QString display() const { return m_display; } // ":N"
    // Ends the server at once, as a crash of the display would.
    void kill();

private:
    QProcess m_server;
    QString m_display;
    QString m_why;
};
