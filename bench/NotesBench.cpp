// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotesBench.h"
#include "Book.h"
#include "NoteKeeper.h"

#include "AppContext.h"
#include "BenchUtil.h"
#include "Database.h"
#include "PageView.h"
#include "RecordCursor.h"
#include "frmNoteSearch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QWidget>
#include <cstdio>

namespace {
// A reader who has kept notes for years: a note on every tenth section.
void writeNotes(const QString& path, int sections)
{
    Database db(path, Database::Mode::ReadWrite);
    db.exec("BEGIN");
    Statement write = db.prepare("UPDATE tblMain SET note = ?1 WHERE ID = ?2");
    for (int id = 1; id <= sections; id += 10) {
        write.reset();
        write.bind(
            1, QStringLiteral("My note %1: read this again with the study group, and compare it.").arg(id));
        write.bind(2, qint64(id));
        write.step();
    }
    db.exec("COMMIT");
}
}

bool runNotesBench(const QString& book)
{
    // Beside the book, on the same disk, so a durable write costs what it costs there.
    QTemporaryFile copy(QFileInfo(book).absoluteDir().filePath(QStringLiteral("notes-bench-XXXXXX.mdb")));
    if (!copy.open()) {
        std::fprintf(
            stderr, "no room for a copy of the book beside it: %s\n", qPrintable(copy.errorString()));
        return false;
    }
    copy.close();
    QFile::remove(copy.fileName());
    if (!QFile::copy(book, copy.fileName())) {
        std::fprintf(stderr, "the book could not be copied\n");
        return false;
    }

    int sections = 0;
    {
        RecordCursor count;
        count.setDatabaseName(copy.fileName());
        count.refresh();
        sections = count.recordCount();
    }
    writeNotes(copy.fileName(), sections);

    RecordCursor cursor;
    cursor.setDatabaseName(copy.fileName());
    cursor.refresh();
    // The program reads the rest of the book just after start-up; the first
    // search is timed on the book as the reader searches it, not on the read.
    cursor.recordCount();
    std::printf("  (%d sections, %d of them with a note)\n", sections, (sections + 9) / 10);
    const QString nothing = frmNoteSearch::noteCriteria(QStringLiteral("zzqx nowhere"));
    // The first note search of a run folds every note once.
    report("first note search of the run, no match", median(1, [&] { cursor.findFirst(nothing); }), 2);
    report("note search, no match (find next)", median(21, [&] { cursor.findNext(nothing); }), 2);
    cursor.moveLast();
    report("note search, no match (find previous)", median(21, [&] { cursor.findPrevious(nothing); }), 2);

    // One note, written in its own transaction with synchronous = FULL.
    cursor.moveFirst();
    int round = 0;
    report("one note written durably",
        median(21,
            [&] {
                cursor.editNote(QStringLiteral("Written by the benchmark, round %1").arg(++round));
                cursor.flushNote();
            }),
        20);

    {
        // The whole button press of the window: the failed find, its two
        // messages (answered at once here) and the two pages composed.
        AppContext ctx;
        SilentPrompter prompter;
        ctx.prompter = &prompter;
        ctx.display().ParagraphsPerPage = 4;
        QWidget window;
        auto* txtMain = new QPlainTextEdit(&window);
        auto* txtNote = new QPlainTextEdit(&window);
        auto* txtFind = new QLineEdit(&window);
        Book pageBook;
        RecordCursor& pageCursor = pageBook.cursor();
        pageCursor.setDatabaseName(copy.fileName());
        PageView view(ctx, pageBook, PageWidgets { &window, txtMain, txtFind, {} });
        NoteKeeper keeper(ctx, pageBook, view, NoteWidgets { txtNote });
        view.open();
        frmNoteSearch search(ctx, pageCursor, txtNote, &window);
        search.txtNoteSearch->setText(QStringLiteral("zzqx nowhere"));
        search.cmdNoteSearchClick(frmNoteSearch::FindNext);
        report("Find Next pressed, no match, pages recomposed",
            median(21, [&] { search.cmdNoteSearchClick(frmNoteSearch::FindNext); }), 10);
    }
    return true;
}
