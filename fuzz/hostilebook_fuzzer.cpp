// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for a book file that is damaged or made to do harm: any
// bytes are refused as not a book, or read through the cursor from the first
// section to the last, and a note written to one section changes that
// section's note and nothing else in the file.

#include "BookError.h"
#include "Database.h"
#include "RecordCursor.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {
[[noreturn]] void broken(const char* promise)
{
    std::fprintf(stderr, "book reading broke a promise: %s\n", promise);
    std::abort();
}

QTemporaryDir* g_dir = nullptr;
const QString kNote = QStringLiteral("a note typed by the fuzzer");

// Every row as the file holds it, the one with the given ID left out; none
// when the file cannot be read whole.
std::optional<QStringList> rowsBut(const QString& path, qint64 id)
{
    try {
        Database db(path, Database::Mode::ReadOnly);
        Statement select
            = db.prepare("SELECT rowid, ID, page, body, note, roman FROM tblMain ORDER BY rowid");
        QStringList rows;
        while (select.step()) {
            if (!select.columnIsNull(1) && select.columnInt64(1) == id)
                continue;
            QString row;
            for (int column = 0; column < 6; ++column)
                row += (select.columnIsNull(column)
                               ? QStringLiteral("NULL")
                               : QString::fromUtf8(select.columnText(column).toByteArray()))
                    + QLatin1Char('|');
            rows << row;
        }
        return rows;
    } catch (const BookError&) {
        return std::nullopt;
    }
}
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    g_dir = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = g_dir->filePath(QStringLiteral("vorlend.mdb"));
    QFile::remove(path + QStringLiteral("-journal"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            broken("(the fuzzer's own file could be written)");
    }

    RecordCursor cursor;
    cursor.setDatabaseName(path);
    try {
        cursor.refresh();
    } catch (const BookError& error) {
        if (error.message().isEmpty())
            broken("a refusal says why");
        return 0;
    }
    const int count = cursor.recordCount();
    int seen = 0;
    for (cursor.moveFirst(); !cursor.eof(); cursor.moveNext()) {
        if (++seen > count)
            broken("the walk from first to last meets each record once");
        (void)cursor.id();
        (void)cursor.page();
        (void)cursor.body();
        (void)cursor.note();
        (void)cursor.roman();
    }
    if (seen != count)
        broken("the walk from first to last meets each record once");
    if (count == 0)
        return 0;

    cursor.moveFirst();
    const int id = cursor.id();
    const std::optional<QStringList> before = rowsBut(path, id);
    cursor.editNote(kNote);
    QString error;
    const bool written = cursor.flushNote(&error);
    cursor.close();
    if (!written)
        return 0; // a damaged page refused it; the note stays pending, which the program reports
    const std::optional<QStringList> after = rowsBut(path, id);
    if (before && after && *before != *after)
        broken("a note written changes nothing but its own section");
    return 0;
}
