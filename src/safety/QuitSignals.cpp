// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuitSignals.h"

#include "DisplayLoss.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Turns a termination signal into one call of onQuit on the event loop. The handler can do little,
// so it writes the signal's number to one end of a socket pair; the notifier on the other end
// wakes drain(), which records a signal and calls quit(). The pair and the previous handlers are
// process-wide, so the constructor and destructor must set them up and undo them in order.
constexpr std::array<int, 3> kSignals { SIGTERM, SIGINT, SIGHUP };
int g_pipe[2] = { -1, -1 }; // [0] written by the handler, [1] read by the notifier
struct sigaction g_previous[kSignals.size()];

extern "C" void onSignal(int signal)
{
    // Only async-signal-safe calls here; a full socket just drops the byte,
    // since one already waiting is enough.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
    errno = saved;
}
}

QuitSignals::QuitSignals(std::function<void()> onQuit, std::function<void()> onSessionSave, QObject* parent)
    : QObject(parent)
    , m_onQuit(std::move(onQuit))
    , m_onSessionSave(std::move(onSessionSave))
{
    if (g_pipe[0] >= 0)
        throw std::logic_error("QuitSignals is installed already");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        throw std::runtime_error("socketpair failed");
    // The pair and its reader exist before the handlers go in, so even the first signal has a
    // descriptor to write to.
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::drain);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);

    m_displayLoss = std::make_unique<DisplayLoss>([this] {
        if (m_onSessionSave)
            m_onSessionSave();
    });

#ifndef QT_NO_SESSIONMANAGER
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Nobody may be there to answer a question: none is asked.
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
            if (m_onSessionSave)
                m_onSessionSave();
        });
    }
#endif
}

QuitSignals::~QuitSignals()
{
    // Handlers go back first, so a later signal no longer writes to the pair; the notifier goes
    // before the descriptor it watches is closed.
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void QuitSignals::drain()
{
    unsigned char bytes[64];
    ssize_t got;
    int last = 0;
    // The sockets don't block, so read() returns -1 once the pair is empty and the loop ends.
    while ((got = ::read(g_pipe[1], bytes, sizeof bytes)) > 0)
        last = bytes[got - 1];
    if (last == 0)
        return;
    // Bytes 15 and 2 drained together record 2; a 15 arriving later leaves it.
    if (m_received == 0)
        m_received = last;
    quit();
}

void QuitSignals::quit()
{
    if (m_done)
        return;
    // Set before the call, so a signal drained while m_onQuit runs an event loop can't start it
    // again.
    m_done = true;
    if (m_onQuit)
        m_onQuit();
}
