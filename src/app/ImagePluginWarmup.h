// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

// The first image Qt reads, whatever its format, loads every image format
// plugin installed to ask each whether it reads it; the main window's menu
// bar reads one (its extension button's icon). Made on another thread while
// the splash is shown, that first read finds the plugins loaded.
class ImagePluginWarmup {
public:
    // After the application object is made.
    ImagePluginWarmup();
    ~ImagePluginWarmup();
    ImagePluginWarmup(const ImagePluginWarmup&) = delete;
    ImagePluginWarmup& operator=(const ImagePluginWarmup&) = delete;

private:
    std::thread m_thread;
};
