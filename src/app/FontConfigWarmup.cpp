#include "FontConfigWarmup.h"

#include <fontconfig/fontconfig.h>

FontConfigWarmup::FontConfigWarmup()
    : m_thread([] { FcInit(); })
{
}

FontConfigWarmup::~FontConfigWarmup()
{
    finish();
}

void FontConfigWarmup::finish()
{
    if (m_thread.joinable())
        m_thread.join();
}
