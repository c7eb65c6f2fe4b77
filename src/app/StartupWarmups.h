// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work the way to the first page would otherwise do on the main thread, done
// on a thread of its own while the main thread waits on the display server.
// Each thread is joined when the returned object goes.

#include <thread>

// The desktop's font configuration (its many files), read while the
// application object connects to the display; joined before the first font
// is used, Qt then finds it read.
std::jthread warmUpFontConfig();

// The first image Qt reads, whatever its format, loads every image format
// plugin installed to ask each whether it reads it. Nothing on the way to
// the first page reads one (see DeferredIconStyle); the first message box
// does. Begun in the reader's first pause after the first page.
std::jthread warmUpImagePlugins();
