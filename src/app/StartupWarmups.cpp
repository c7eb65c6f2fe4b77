// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartupWarmups.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QImageReader>

std::jthread warmUpFontDatabase()
{
    return std::jthread([] { QFontDatabase::families(); });
}

std::jthread warmUpImagePlugins()
{
    return std::jthread([] {
        // A PNG signature and no more: asking who reads it is what loads the plugins.
        QByteArray signature("\x89PNG\r\n\x1a\n", 8);
        QBuffer device(&signature);
        device.open(QIODevice::ReadOnly);
        QImageReader(&device, "png").canRead();
    });
}
