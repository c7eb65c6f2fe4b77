// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

class QWidget;

// A large window's first paint spends much of its time faulting in the pages
// of its frame (an image the size of the window, shared with the display
// server). Made at the window's final size before it is shown, the frame's
// pages are mapped on another core while the window is readied, and the
// paint finds them in place. The pages are only mapped, never written, so the
// paint may begin while this still runs.
class FramePrefault {
public:
    // The window has the size it will be shown at; on X11 its native window is
    // made now, elsewhere nothing is done.
    explicit FramePrefault(QWidget& window);
    ~FramePrefault();
    FramePrefault(const FramePrefault&) = delete;
    FramePrefault& operator=(const FramePrefault&) = delete;

    // Waits for the mapping to end; whether the frame's pages were mapped
    // (not where the platform has no such frame, or the kernel no such call).
    bool finish();

private:
    std::thread m_thread;
    bool m_mapped = false;
};
