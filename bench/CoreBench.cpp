// SPDX-License-Identifier: GPL-3.0-or-later
// The book table, the record cursor and page composition, each figure paired
// with what the machine can do at the least: stepping SQLite over the same
// rows, memmem over a case-folded copy of the text and SQLite's LIKE, and a
// bare setPlainText of the same page.

#include "CoreBench.h"
#include "Book.h"

#include "AppContext.h"
#include "BenchUtil.h"
#include "CaseFold.h"
#include "PageView.h"
#include "RecordCursor.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <cstring>
#include <random>
#include <sqlite3.h>
#include <string.h>

namespace {
struct Sqlite {
    explicit Sqlite(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~Sqlite() { sqlite3_close(db); }
    sqlite3* db = nullptr;
};

// Steps over every row as the book table reads it, touching each text.
size_t stepAllRows(const QString& path)
{
    Sqlite sql(path);
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(
        sql.db, "SELECT ID, page, body, note, roman FROM tblMain ORDER BY ID", -1, &read, nullptr);
    size_t bytes = 0;
    while (sqlite3_step(read) == SQLITE_ROW) {
        bytes += size_t(sqlite3_column_int64(read, 0) + sqlite3_column_int(read, 1));
        for (int column = 2; column <= 4; ++column) {
            sqlite3_column_text(read, column);
            bytes += size_t(sqlite3_column_bytes(read, column));
        }
    }
    sqlite3_finalize(read);
    return bytes;
}

// Every body folded, each followed by a NUL: what memmem searches.
QByteArray foldedCopy(const QString& path)
{
    Sqlite sql(path);
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(sql.db, "SELECT body FROM tblMain ORDER BY ID", -1, &read, nullptr);
    QByteArray text;
    while (sqlite3_step(read) == SQLITE_ROW) {
        text += CaseFold::foldUtf8(QByteArrayView(
            reinterpret_cast<const char*>(sqlite3_column_text(read, 0)), sqlite3_column_bytes(read, 0)));
        text += '\0';
    }
    sqlite3_finalize(read);
    return text;
}

// The rows holding the needle: one memmem pass, going on after each hit.
int memmemRows(const QByteArray& text, const QByteArray& needle)
{
    int rows = 0;
    const char* from = text.constData();
    const char* end = from + text.size();
    while (const char* hit = static_cast<const char*>(
               memmem(from, size_t(end - from), needle.constData(), size_t(needle.size())))) {
        ++rows;
        const char* rowEnd = static_cast<const char*>(std::memchr(hit, '\0', size_t(end - hit)));
        if (!rowEnd)
            break;
        from = rowEnd + 1;
    }
    return rows;
}

int sqliteLikeRows(sqlite3* db, const QByteArray& pattern)
{
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID FROM tblMain WHERE body LIKE ?1", -1, &read, nullptr);
    sqlite3_bind_text(read, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
    int rows = 0;
    while (sqlite3_step(read) == SQLITE_ROW)
        ++rows;
    sqlite3_finalize(read);
    return rows;
}

volatile size_t g_sink; // keeps the anchors' work from being optimized away
}

void runCoreBench(const QString& book)
{
    const Paired load = pairedMedian(
        7,
        [&] {
            RecordCursor cursor;
            cursor.setDatabaseName(book);
            cursor.refresh();
            g_sink = size_t(cursor.recordCount()); // waits for the whole book
        },
        [&] { g_sink = stepAllRows(book); });
    reportPair("open and load the whole record set", load, "raw SQLite stepping, same rows");

    RecordCursor cursor;
    cursor.setDatabaseName(book);
    cursor.refresh();
    cursor.recordCount();
    const QByteArray folded = foldedCopy(book);
    Sqlite sql(book);

    // Finds that match nothing, set beside one memmem pass over a folded
    // copy. A text with a pair of letters the book never has side by side
    // ("zq") is told from the summary of the book's pairs; one whose every
    // pair is in the book ("moses said unto jesus") still reads it all.
    const struct {
        const char* needle;
        const char* forward;
        const char* backward;
        bool withSqlite;
    } nowheres[] = {
        { "zzqx nowhere", "find next, no match (whole book)", "find previous, no match (whole book)", true },
        { "moses said unto jesus", "find next, no match, common pairs",
            "find previous, no match, common pairs", false },
    };
    for (const auto& nowhere : nowheres) {
        const QByteArray needle(nowhere.needle);
        const QString criteria = QStringLiteral("body LIKE '*%1*'").arg(QLatin1String(needle));
        for (const bool backward : { false, true }) {
            auto ours = [&] {
                if (backward) {
                    cursor.moveLast();
                    cursor.findPrevious(criteria);
                } else {
                    cursor.moveFirst();
                    cursor.findNext(criteria);
                }
            };
            const Paired floor = pairedMedian(21, ours, [&] { g_sink = size_t(memmemRows(folded, needle)); });
            reportPair(backward ? nowhere.backward : nowhere.forward, floor,
                "one memmem pass over a folded copy", 0.3);
            if (nowhere.withSqlite) {
                const QByteArray like = "%" + needle + "%";
                const Paired sqlite
                    = pairedMedian(5, ours, [&] { g_sink = size_t(sqliteLikeRows(sql.db, like)); });
                reportPair("", sqlite, "SQLite LIKE '%...%'");
            }
        }
    }

    // A common word from a random section: the anchor is memmem over the
    // folded copy from the same place to the same hit (going back, over the
    // same stretch between the hit and the place).
    std::vector<qsizetype> rowStarts { 0 };
    for (qsizetype at = 0; (at = folded.indexOf('\0', at)) >= 0; ++at)
        rowStarts.push_back(at + 1);
    const int rows = int(rowStarts.size()) - 1;
    std::mt19937 random(20);
    for (const bool backward : { false, true }) {
        const QString criteria = QStringLiteral("body LIKE '*lord*'");
        const QByteArray needle("lord");
        int from = 0;
        qsizetype anchorFrom = 0, anchorTo = 0;
        auto setup = [&] {
            // A place, and outside the clock the hit the find will land on.
            do {
                from = std::uniform_int_distribution<int>(1, rows - 2)(random);
                cursor.setAbsolutePosition(from);
                if (backward)
                    cursor.findPrevious(criteria);
                else
                    cursor.findNext(criteria);
            } while (cursor.noMatch());
            const int hit = cursor.absolutePosition();
            anchorFrom = backward ? rowStarts[size_t(hit)] : rowStarts[size_t(from + 1)];
            anchorTo = backward ? rowStarts[size_t(from)] : rowStarts[size_t(hit + 1)];
            cursor.setAbsolutePosition(from);
        };
        auto ours = [&] {
            if (backward)
                cursor.findPrevious(criteria);
            else
                cursor.findNext(criteria);
        };
        auto anchor = [&] {
            const char* at = folded.constData() + anchorFrom;
            const char* end = folded.constData() + anchorTo;
            size_t hits = 0;
            while (const char* hit = static_cast<const char*>(
                       memmem(at, size_t(end - at), needle.constData(), size_t(needle.size())))) {
                ++hits;
                at = hit + 1;
                if (!backward)
                    break;
            }
            g_sink = hits;
        };
        const Paired near = pairedRounds(201, setup, ours, anchor);
        reportPair(backward ? "find previous of a common word, random" : "find next of a common word, random",
            Paired { near.figure * 1000, near.anchor * 1000, near.pairRatio },
            "memmem, same place to same hit", 3, "us");
    }

    AppContext ctx;
    SilentPrompter prompter;
    ctx.prompter = &prompter;
    ctx.display().ParagraphsPerPage = 10;
    QWidget window;
    window.resize(1200, 800);
    auto* txtMain = new QPlainTextEdit(&window);
    auto* txtFind = new QLineEdit(&window);
    auto* bare = new QPlainTextEdit(&window);
    txtMain->resize(1100, 600);
    bare->resize(1100, 600);
    Book pageBook;
    RecordCursor& pageCursor = pageBook.cursor();
    pageCursor.setDatabaseName(book);
    PageView view(ctx, pageBook, PageWidgets { &window, txtMain, txtFind, {} });
    view.open();
    // Two pages in turn: the same page again is not laid out anew, which is
    // not what this figure is about.
    const int middle = pageCursor.recordCount() / 2;
    QString pages[2];
    for (int i = 0; i < 2; ++i) {
        pageCursor.setAbsolutePosition(middle + 10 * i);
        pages[i] = view.pageText();
        pages[i].replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }
    int ourTurn = 0, bareTurn = 0;
    const Paired compose = pairedMedian(
        51, [&] { pageCursor.setAbsolutePosition(middle + 10 * (ourTurn++ % 2)); },
        [&] { bare->setPlainText(pages[bareTurn++ % 2]); });
    reportPair("compose a page of 10 sections", compose, "bare setPlainText, same text", 1.5);
}
