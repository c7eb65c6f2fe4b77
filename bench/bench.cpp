// Measures what the reader feels on a large book: opening it, a find that
// scans the whole book, composing a page, and the program's start to its
// first painted page. Figures only; nothing here passes or fails.

#include "AppContext.h"
#include "BenchUtil.h"
#include "FeastBench.h"
#include "BookTable.h"
#include "NotesBench.h"
#include "PageView.h"
#include "Prompter.h"
#include "RecordCursor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <vector>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: corvessa-bench BOOK\n");
        return 2;
    }
    const QString book = QString::fromLocal8Bit(argv[1]);

    report("open the book and load the record set",
        median(7,
            [&] {
                RecordCursor cursor;
                cursor.setDatabaseName(book);
                cursor.refresh();
            }),
        30);

    RecordCursor cursor;
    cursor.setDatabaseName(book);
    cursor.refresh();
    std::printf("  (%d sections)\n", cursor.recordCount());
    const QString nothing = QStringLiteral("body LIKE '*zzqx nowhere*'");
    report("find next, no match (full scan)", median(21, [&] { cursor.findNext(nothing); }), 2);
    cursor.moveLast();
    report("find previous, no match (full scan)", median(21, [&] { cursor.findPrevious(nothing); }), 2);
    report("find first of a common word",
        median(21, [&] { cursor.findFirst(QStringLiteral("body LIKE '*lord*'")); }), 2);
    report("find last of a common word",
        median(21, [&] { cursor.findLast(QStringLiteral("body LIKE '*lord*'")); }), 2);

    {
        AppContext ctx;
        SilentPrompter prompter;
        ctx.prompter = &prompter;
        ctx.display().ParagraphsPerPage = 10;
        QWidget window;
        auto* txtMain = new QPlainTextEdit(&window);
        auto* txtNote = new QPlainTextEdit(&window);
        auto* txtFind = new QLineEdit(&window);
        RecordCursor pageCursor;
        pageCursor.setDatabaseName(book);
        PageView view(ctx, PageWidgets { &window, txtMain, txtNote, txtFind, &pageCursor, {} });
        view.open();
        report("compose a page of 10 sections", median(51, [&] { view.WriteTextToScreen(); }), 1);
    }

    benchFeast(book);
    if (!runNotesBench(book))
        return 1;

    // The whole program, from process start to its first painted page.
    std::vector<double> starts;
    for (int i = 0; i < 5; ++i) {
        QProcess program;
        QElapsedTimer timer;
        timer.start();
        program.start(QStringLiteral(CORVESSA_BINARY),
            { QStringLiteral("--book"), book, QStringLiteral("--quit-after-first-page") });
        // The program prints a line once its first page is painted.
        if (!program.waitForReadyRead(30000)) {
            std::fprintf(
                stderr, "the program did not start: %s\n", program.readAllStandardError().constData());
            return 1;
        }
        starts.push_back(double(timer.nsecsElapsed()) / 1e6);
        program.waitForFinished(30000);
    }
    std::sort(starts.begin(), starts.end());
    report("process start to first page painted", starts[starts.size() / 2], 150);
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("%-52s %9.1f MB   (goal < 60 MB)\n", "peak memory of the program", usage.ru_maxrss / 1024.0);
    return 0;
}
