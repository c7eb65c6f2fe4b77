// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

// Reads the desktop's font configuration on a thread of its own while the
// application object connects to the display. The connection mostly waits on
// the display server, and the reading (its many configuration files) would
// otherwise come after it, on the way to the first page. Destroyed (which
// waits for the reading) before the first font is used; Qt then finds the
// configuration read.
class FontConfigWarmup {
public:
    FontConfigWarmup();
    ~FontConfigWarmup();
    FontConfigWarmup(const FontConfigWarmup&) = delete;
    FontConfigWarmup& operator=(const FontConfigWarmup&) = delete;

private:
    std::thread m_thread;
};
