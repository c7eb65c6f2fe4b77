// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayLoss.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <cstdlib>

namespace {
std::function<void()> g_save;

extern "C" void saveOnExit()
{
    if (!g_save)
        return;
    std::function<void()> save = std::move(g_save);
    g_save = nullptr;
    // The note and the cursor belong to the main thread; an exit from any
    // other thread would race it, so only the main thread saves.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        std::fputs("corvessa: ended from another thread; nothing could be saved\n", stderr);
        return;
    }
    save();
}
}

DisplayLoss::DisplayLoss(std::function<void()> save)
{
    static const bool registered = std::atexit(saveOnExit) == 0;
    if (registered)
        g_save = std::move(save);
}

DisplayLoss::~DisplayLoss()
{
    g_save = nullptr;
}
