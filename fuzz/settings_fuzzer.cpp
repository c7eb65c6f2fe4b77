// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the settings file: any bytes in vorlend.ini are
// either kept, or moved aside unchanged with what can be read carried over;
// every value read is in its range, and what is saved reads back the same.

#include "SettingsRescue.h"
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
// Each run writes the input as the settings file of a folder of its own, lets the store move it
// aside or leave it, then loads, saves and loads again. The outcome of each stage is held against
// the input bytes, fixed ranges or the earlier load. A mismatch ends in abort(), which libFuzzer
// reports as a crash together with the input that caused it.
[[noreturn]] void broken(const char* promise)
{
    std::fprintf(stderr, "settings store broke a promise: %s\n", promise);
    std::abort();
}

QTemporaryDir* g_dir = nullptr;

// A file that cannot be opened gives the same empty array as an empty file, so the comparisons
// below cannot tell the two apart.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compares field by field, so a setting added to the store is checked on its way through a save
// only once it is listed here.
bool sameSettings(const StoredSettings& a, const StoredSettings& b)
{
    const DisplaySettings& x = a.display;
    const DisplaySettings& y = b.display;
    if (x.FontName != y.FontName || x.FontSize != y.FontSize || x.FontBold != y.FontBold
        || x.FontItalic != y.FontItalic || x.ParagraphsPerPage != y.ParagraphsPerPage
        || x.ForeColor != y.ForeColor || x.BackColor != y.BackColor || x.NoteHeight != y.NoteHeight
        || x.ViewNote != y.ViewNote || a.communityName != b.communityName)
        return false;
    for (int n = 0; n < kBookmarkSlots; ++n) {
        const BookmarkSlot& s = a.bookmarks[n];
        const BookmarkSlot& t = b.bookmarks[n];
        if (s.Text != t.Text || s.Section != t.Section || s.Page != t.Page || s.ID != t.ID)
            return false;
    }
    return true;
}
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Static because the application object must outlive this call and serve every later input.
    static QCoreApplication app(*argc, *argv);
    g_dir = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A new folder each time: QSettings caches what it read by file name.
    static int run = 0;
    const QString folder = g_dir->filePath(QString::number(++run));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/vorlend.ini");
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        // The inner block closes the file, so every byte is flushed before the store opens the
        // same path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size())
            broken("(the fuzzer's own file could be written)");
    }

    SettingsStore store(path);
    const bool unsound = !SettingsRescue::problemOf(input).isEmpty();
    const QString message = store.setAsideIfUnreadable();
    const QStringList aside
        = QDir(folder).entryList({ QStringLiteral("vorlend.ini.unreadable-*") }, QDir::Files);
    // One way only: a message about input that problemOf() accepts is allowed, but must still pass
    // the checks below.
    if (unsound && message.isEmpty())
        broken("a file with a problem is never kept in silence");
    if (!message.isEmpty()) {
        // The count is tested first, so aside[0] exists here and in the message check.
        if (aside.size() != 1 || bytesOf(folder + QLatin1Char('/') + aside[0]) != input)
            broken("a file moved aside keeps every byte");
        if (!message.contains(path) || !message.contains(aside[0]))
            broken("the message names both files");
        if (!SettingsRescue::problemOf(bytesOf(path)).isEmpty())
            broken("what is carried over is itself a sound settings file");
    } else if (!aside.isEmpty() || bytesOf(path) != input) {
        broken("a sound file is left as it is");
    }

    StoredSettings read;
    store.LoadSettings(read);
    const DisplaySettings& d = read.display;
    // Both ends are allowed: size 512 passes, 513 does not. A font name of blanks alone fails once
    // trimmed.
    if (d.FontSize < 1 || d.FontSize > 512 || d.ParagraphsPerPage < 1 || d.ParagraphsPerPage > 10
        || d.ForeColor > 0xFFFFFF || d.BackColor > 0xFFFFFF || d.NoteHeight < 1
        || d.FontName.trimmed().isEmpty())
        broken("every value read is in its range");
    // A save that reports failure is accepted, and nothing is compared.
    if (store.SaveSettings(read)) {
        StoredSettings again;
        SettingsStore(path).LoadSettings(again);
        if (!sameSettings(read, again))
            broken("what is saved reads back the same");
    }
    // Keeps folders from piling up over many runs; after an abort this is not reached, so the
    // failing folder stays.
    QDir(folder).removeRecursively();
    return 0;
}
