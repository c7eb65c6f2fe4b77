// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImagePluginWarmup.h"

#include <QBuffer>
#include <QImageReader>

ImagePluginWarmup::ImagePluginWarmup()
    : m_thread([] {
        // A PNG signature and no more: asking who reads it is what loads the plugins.
        QByteArray signature("\x89PNG\r\n\x1a\n", 8);
        QBuffer device(&signature);
        device.open(QIODevice::ReadOnly);
        QImageReader(&device, "png").canRead();
    })
{
}

ImagePluginWarmup::~ImagePluginWarmup()
{
    m_thread.join();
}
