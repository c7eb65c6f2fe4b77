// SPDX-License-Identifier: GPL-3.0-or-later
// Measures what the reader feels, on each book named: the program's start to
// its first painted page and its memory, opening the book, finds that scan
// the whole book, composing a page. Each figure stands beside its anchor,
// measured in the same run, and the ratio between them. Figures only; nothing
// here passes or fails a build.
//
//   corvessa-bench LARGE-BOOK [HUGE-BOOK]
//
// The first book gets the large book's budgets, any other the 8x book's.

#include "BenchUtil.h"
#include "CoreBench.h"
#include "FeastBench.h"
#include "NotesBench.h"
#include "SearchBench.h"
#include "StartupBench.h"

#include <QApplication>
#include <QThread>
#include <cstdio>
#include <sqlite3.h>

namespace {
double describe(const QString& book)
{
    sqlite3* db = nullptr;
    long long sections = 0;
    double bytes = 0;
    if (sqlite3_open_v2(book.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* read = nullptr;
        sqlite3_prepare_v2(
            db, "SELECT count(*), total(length(CAST(body AS BLOB))) FROM tblMain", -1, &read, nullptr);
        if (sqlite3_step(read) == SQLITE_ROW) {
            sections = sqlite3_column_int64(read, 0);
            bytes = sqlite3_column_double(read, 1);
        }
        sqlite3_finalize(read);
    }
    sqlite3_close(db);
    std::printf("\n== %s: %lld sections, %.1f MiB of text ==\n", book.toLocal8Bit().constData(), sections,
        bytes / (1024.0 * 1024.0));
    std::printf("%-40s %14s | %-34s %14s | %7s\n", "figure", "ours", "anchor", "anchor", "ratio");
    return bytes / (1024.0 * 1024.0);
}
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // --only PART runs one part (startup, core, search, feast, notes), for
    // looking at one figure without waiting for the rest.
    QString only;
    if (argc >= 3 && QByteArray(argv[1]) == "--only") {
        only = QString::fromLocal8Bit(argv[2]);
        argv += 2;
        argc -= 2;
    }
    auto runs = [&only](const char* part) { return only.isEmpty() || only == QLatin1String(part); };
    if (argc < 2) {
        std::fprintf(stderr, "usage: corvessa-bench [--only PART] LARGE-BOOK [HUGE-BOOK]\n");
        return 2;
    }
    std::printf("Corvessa benchmark: %d cores, platform %s\n", QThread::idealThreadCount(),
        QGuiApplication::platformName().toLocal8Bit().constData());
    // Every start-up first: a child started from a parent that has grown by
    // the other figures counts the parent's pages in its peak memory.
    for (int i = 1; i < argc; ++i) {
        const QString book = QString::fromLocal8Bit(argv[i]);
        if (!runs("startup"))
            break;
        describe(book);
        runStartupBench(book, i == 1);
    }
    for (int i = 1; i < argc; ++i) {
        const QString book = QString::fromLocal8Bit(argv[i]);
        Growth& growth = Growth::instance();
        growth.textMib = describe(book);
        growth.measuringFirst = i == 1;
        if (i == 1)
            growth.firstTextMib = growth.textMib;
        if (runs("core"))
            runCoreBench(book);
        if (runs("search"))
            benchSearch(book);
        if (runs("feast"))
            benchFeast(book);
        if (runs("notes") && !runNotesBench(book))
            return 1;
    }
    return 0;
}
