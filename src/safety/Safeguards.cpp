// SPDX-License-Identifier: GPL-3.0-or-later
#include "Safeguards.h"

#include "QuitSignals.h"
#include "frmMain.h"

#include <QCoreApplication>

Safeguards::Safeguards(frmMain& window, QObject* parent)
    : QObject(parent)
    , m_window(window)
{
    m_signals = std::make_unique<QuitSignals>(
        [this] { m_window.endUnattended(); }, [this] { m_window.saveUnattended(); });
    // An end the window did not see (the session's own, by quitting the
    // application) still saves what File, Exit saves.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        if (!m_window.hasEnded())
            m_window.saveUnattended();
    });
}

Safeguards::~Safeguards() = default;
