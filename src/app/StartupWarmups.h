// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work the way to the first page would otherwise do on the main thread, done
// on a thread of its own while the main thread waits on the display server.
// Each thread is joined when the returned object goes.

#include <thread>

// Qt's list of the desktop's fonts, made from the font configuration (its
// many files) as the first font is asked for. Begun once the application
// object is made, so that it is ready by the time the splash's title asks;
// the font database guards itself, so a font asked for sooner waits for it.
// Read before the application object, it took the processor from the
// connection to the display instead.
std::jthread warmUpFontDatabase();

// The first image Qt reads, whatever its format, loads every image format
// plugin installed to ask each whether it reads it. Nothing on the way to
// the first page reads one (see DeferredIconStyle); the first message box
// does. Begun in the reader's first pause after the first page.
std::jthread warmUpImagePlugins();
