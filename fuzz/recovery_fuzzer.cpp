// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the recovery file of unsaved notes: whatever its
// bytes, the notes read for a book are whole notes, keeping them again reads
// back the same, and the notes kept for other books are left alone.

#include "NoteRecovery.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
[[noreturn]] void broken(const char* promise)
{
    std::fprintf(stderr, "note recovery broke a promise: %s\n", promise);
    std::abort();
}

// The notes as the reader wrote them: which run kept them is the file's own
// business (each keep takes the notes it reads over as its own).
QList<RecoveredNote> asWritten(QList<RecoveredNote> notes)
{
    for (RecoveredNote& note : notes)
        note.copy.clear();
    return notes;
}

QTemporaryDir* g_dir = nullptr;
// Books as the seeds name them, by content and by the path older files
// keyed them by; no such files exist, and none need to.
const RecoveryBook kBook { QStringLiteral("sha256:0a"), QStringLiteral("/nonexistent/vorlend.mdb") };
const RecoveryBook kOther { QStringLiteral("sha256:0b"), QStringLiteral("/nonexistent/other/vorlend.mdb") };
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    g_dir = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = g_dir->filePath(QStringLiteral("vorlend-unsaved-notes.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            broken("(the fuzzer's own file could be written)");
    }
    NoteRecovery recovery(path, {});
    const QList<RecoveredNote> notes = recovery.notesFor(kBook);
    const QList<RecoveredNote> others = recovery.notesFor(kOther);
    for (const RecoveredNote& note : notes)
        if (note.text.isNull())
            broken("a note read back has a text");

    QList<RecoveredNote> changed = notes;
    changed.append(RecoveredNote {
        7, QStringLiteral("7"), 3, QStringLiteral("typed \"meanwhile\"\n"), std::nullopt, QString() });
    if (!recovery.keep(kBook, changed))
        broken("a note is kept in a folder that can be written");
    if (asWritten(recovery.notesFor(kBook)) != asWritten(changed))
        broken("what is kept reads back the same");
    if (recovery.notesFor(kOther) != others)
        broken("the notes of another book are left alone");
    if (!recovery.keep(kBook, {}) || !recovery.notesFor(kBook).isEmpty())
        broken("notes forgotten are gone");
    if (recovery.notesFor(kOther) != others)
        broken("forgetting one book's notes keeps another's");
    QFile::remove(path);
    return 0;
}
