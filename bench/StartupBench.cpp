// SPDX-License-Identifier: GPL-3.0-or-later
// Each program prints "painted" and its main thread's CPU time once its
// first page is painted, and its peak memory before it ends.

#include "StartupBench.h"

#include "BenchUtil.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <sqlite3.h>

namespace {
struct Run {
    double ms = -1; // start to the "painted" line
    double peakMib = -1;
    double cpuMs = -1; // the main thread's CPU time to the first page
};

// Starts a program that prints "painted" once its first page is painted
// and "peak-kib N" before it ends.
Run runOnce(const QString& program, const QStringList& arguments)
{
    Run run;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    QByteArray out;
    while (!out.contains("painted\n") && process.waitForReadyRead(30000))
        out += process.readAllStandardOutput();
    if (out.contains("painted\n"))
        run.ms = double(timer.nsecsElapsed()) / 1e6;
    process.waitForFinished(60000);
    out += process.readAllStandardOutput();
    const qsizetype at = out.indexOf("peak-kib ");
    if (at >= 0)
        run.peakMib = out.mid(at + 9).split('\n').first().toDouble() / 1024.0;
    const qsizetype cpu = out.indexOf("cpu-ms ");
    if (cpu >= 0)
        run.cpuMs = out.mid(cpu + 7).split('\n').first().toDouble();
    return run;
}

double textMib(const QString& book)
{
    sqlite3* db = nullptr;
    double bytes = 0;
    if (sqlite3_open_v2(book.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* sum = nullptr;
        sqlite3_prepare_v2(db, "SELECT total(length(CAST(body AS BLOB))) FROM tblMain", -1, &sum, nullptr);
        if (sqlite3_step(sum) == SQLITE_ROW)
            bytes = sqlite3_column_double(sum, 0);
        sqlite3_finalize(sum);
    }
    sqlite3_close(db);
    return bytes / (1024.0 * 1024.0);
}
}

void runStartupBench(const QString& book, bool large)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::printf("start-up: skipped, it needs a real X server (QT_QPA_PLATFORM=xcb and DISPLAY)\n");
        return;
    }
    const QStringList programArguments { QStringLiteral("--book"), book,
        QStringLiteral("--quit-after-first-page") };
    std::vector<double> ours, bare, oursPeak, barePeak, oursCpu, bareCpu, ratios, cpuRatios;
    constexpr int kRuns = 15;
    for (int i = 0; i < kRuns; ++i) {
        // Alternating which goes first, so both see the same machine.
        Run a, b;
        if (i % 2 == 0) {
            a = runOnce(QStringLiteral(CORVESSA_BINARY), programArguments);
            b = runOnce(QStringLiteral(CORVESSA_BARE_WINDOW), { book });
        } else {
            b = runOnce(QStringLiteral(CORVESSA_BARE_WINDOW), { book });
            a = runOnce(QStringLiteral(CORVESSA_BINARY), programArguments);
        }
        if (a.ms < 0 || b.ms < 0) {
            std::printf("start-up: a program did not paint its page\n");
            return;
        }
        ours.push_back(a.ms);
        bare.push_back(b.ms);
        oursPeak.push_back(a.peakMib);
        barePeak.push_back(b.peakMib);
        oursCpu.push_back(a.cpuMs);
        bareCpu.push_back(b.cpuMs);
        ratios.push_back(a.ms / b.ms);
        if (a.cpuMs > 0 && b.cpuMs > 0)
            cpuRatios.push_back(a.cpuMs / b.cpuMs);
    }
    // The ratio is the median of the pairs' own: a pair shares the machine's
    // moment, which the medians of each side do not.
    const Paired start { medianOfValues(ours), medianOfValues(bare), medianOfValues(ratios) };
    reportPair("process start to first page painted", start, "bare Qt window, one page", 1.15);
    // The same start in CPU time of the main thread: steadier than the clock
    // on a busy machine.
    reportPair("  main thread's CPU time to it",
        Paired { medianOfValues(oursCpu), medianOfValues(bareCpu),
            cpuRatios.empty() ? -1 : medianOfValues(cpuRatios) },
        "bare Qt window, one page");
    const Paired peak { medianOfValues(oursPeak), medianOfValues(barePeak) };
    if (large) {
        reportPair("peak memory, whole book read", peak, "bare Qt window, one page", 1.3, "MiB");
    } else {
        const double text = textMib(book);
        const double allowed = peak.anchor + 1.0 * text;
        reportPair("peak memory, whole book read", peak, "bare Qt window, one page", 0, "MiB");
        std::printf("%-40s %10.1f MiB of text: budget bare + 1.0 x text = %.1f MiB: %s\n", "", text, allowed,
            peak.figure <= allowed ? "holds" : "MISSED");
    }
}
