// SPDX-License-Identifier: GPL-3.0-or-later
#include "FramePrefault.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

FramePrefault::FramePrefault(QWidget& window)
{
#ifdef MADV_POPULATE_WRITE
    // Where the frame is one image made at its size and kept (X11, and the
    // offscreen platform of the tests). Wayland's buffers are made as a paint
    // begins, and asked for sooner its store has no image to give.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && platform != QLatin1String("offscreen"))
        return;
    window.winId();
    QBackingStore* store = window.backingStore();
    if (!store)
        return;
    // The size the first paint asks for, so the frame is not made again then.
    store->resize(window.size());
    const auto* image = dynamic_cast<const QImage*>(store->paintDevice());
    if (!image || image->isNull())
        return;
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const auto bits = reinterpret_cast<uintptr_t>(image->constBits());
    const uintptr_t start = bits & ~(page - 1);
    const size_t length = bits + size_t(image->sizeInBytes()) - start;
    // A kernel without the call says so and nothing is lost: the paint maps
    // the pages itself, as it always did.
    m_thread = std::thread([this, start, length] {
        m_mapped = madvise(reinterpret_cast<void*>(start), length, MADV_POPULATE_WRITE) == 0;
    });
#else
    Q_UNUSED(window);
#endif
}

FramePrefault::~FramePrefault()
{
    finish();
}

bool FramePrefault::finish()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_mapped;
}
