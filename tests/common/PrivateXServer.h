// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An X server of the test's own (Xvfb on a display it picks itself), for what
// only a real window system shows: how windows close and what happens when
// the display goes away. Killed, at the latest, when the object goes.

#include <QApplication>
#include <QProcess>
#include <QString>
#include <QTest>
#include <cstdio>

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

// A test program's main for tests that need a real window system: its own
// X server, the xcb platform on it, then the test's slots.
template <class Test> int runOnPrivateXServer(int argc, char** argv)
{
    PrivateXServer server;
    if (!server.running()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.why()));
        return 1;
    }
    qputenv("DISPLAY", server.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
