// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When the connection to the display breaks (the X server dies, a remote
// session drops), Qt's xcb platform ends the process itself with exit(),
// from inside the event loop: no window is closed and main() never returns.
// An exit handler is the one place left to run, so this saves there what a
// logout saves. Armed while the object lives; an orderly end disarms it
// before any exit handler runs.

#include <functional>

class DisplayLoss {
public:
    explicit DisplayLoss(std::function<void()> save);
    ~DisplayLoss();
    DisplayLoss(const DisplayLoss&) = delete;
    DisplayLoss& operator=(const DisplayLoss&) = delete;
};
