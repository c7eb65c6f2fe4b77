// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateXServer.h"

#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>

PrivateXServer::PrivateXServer()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        m_why = QStringLiteral("Xvfb is not installed");
        return;
    }
    // The server picks a free display and says which on its output, so tests
    // running side by side never race for one.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    // A test that dies (a sanitizer's report, a timeout) takes its server along.
    m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_server.start(xvfb,
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1280x1024x24") });
    QByteArray said;
    while (!said.contains('\n') && m_server.waitForReadyRead(20000))
        said += m_server.readAllStandardOutput();
    bool ok = false;
    const int number = said.trimmed().toInt(&ok);
    if (!ok) {
        m_why = QStringLiteral("Xvfb did not start: ")
            + QString::fromLocal8Bit(m_server.readAllStandardError());
        kill();
        return;
    }
    m_display = QStringLiteral(":%1").arg(number);
}

PrivateXServer::~PrivateXServer()
{
    kill();
}

void PrivateXServer::kill()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.kill();
        m_server.waitForFinished(10000);
    }
}
