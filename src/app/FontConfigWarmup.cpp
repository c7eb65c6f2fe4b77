// SPDX-License-Identifier: GPL-3.0-or-later
#include "FontConfigWarmup.h"

#include <fontconfig/fontconfig.h>

// The constructor starts FcInit() on a thread; the destructor joins it.
FontConfigWarmup::FontConfigWarmup()
    : m_thread([] { FcInit(); })
{
}

FontConfigWarmup::~FontConfigWarmup()
{
    m_thread.join();
}
