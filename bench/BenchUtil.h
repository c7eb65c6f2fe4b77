// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every benchmark file shares: a prompter that answers nothing, the
// median of repeated runs, and one line of figures.

#include "Prompter.h"

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class SilentPrompter final : public Prompter {
public:
    MsgAnswer message(const QString&, MsgIcon, MsgButtons, const QString&) override { return MsgAnswer::Ok; }
    void beep() override { }
};

// The median of several runs, in milliseconds.
inline double median(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Medians of paired runs: each round runs the figure and its anchor one
// after the other (alternating which goes first), so both see the same
// machine at the same moment.
struct Paired {
    double figure = 0;
    double anchor = 0;
    double pairRatio = -1; // the median of the per-pair ratios, where known
    double ratio() const { return pairRatio >= 0 ? pairRatio : anchor > 0 ? figure / anchor : 0; }
};

inline double medianOfValues(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Paired runs where each round first sets up a case of its own (a random
// place in the book, say) outside the clock, then times the figure and its
// anchor on that same case, alternating which goes first. The ratio is the
// median of the rounds' own ratios.
inline Paired pairedRounds(int runs, const std::function<void()>& setup, const std::function<void()>& figure,
    const std::function<void()>& anchor)
{
    std::vector<double> ours, floors, ratios;
    auto timed = [](const std::function<void()>& work) {
        QElapsedTimer timer;
        timer.start();
        work();
        return double(timer.nsecsElapsed()) / 1e6;
    };
    for (int i = 0; i < runs; ++i) {
        setup();
        double a, b;
        if (i % 2 == 0) {
            a = timed(figure);
            b = timed(anchor);
        } else {
            b = timed(anchor);
            a = timed(figure);
        }
        ours.push_back(a);
        floors.push_back(b);
        if (b > 0)
            ratios.push_back(a / b);
    }
    return Paired { medianOfValues(ours), medianOfValues(floors), medianOfValues(ratios) };
}

// The length of one frame at 60 Hz: the anchor of every reader action.
constexpr double kFrameMs = 16.0;

// The figures of the first book, kept so that the next book's can say how
// much they grew beside how much the text grew.
struct Growth {
    static Growth& instance()
    {
        static Growth growth;
        return growth;
    }
    std::vector<std::pair<std::string, double>> firstBook;
    double firstTextMib = 0;
    double textMib = 0;
    bool measuringFirst = true;
};

// Paired runs without a case of their own; the ratio is that of the two medians.
inline Paired pairedMedian(int runs, const std::function<void()>& figure, const std::function<void()>& anchor)
{
    const Paired rounds = pairedRounds(
        runs, [] {}, figure, anchor);
    return Paired { rounds.figure, rounds.anchor };
}

// One figure beside its anchor: the ratio, and against the budget (a ratio
// the figure must stay within; 0 for none) whether it holds.
inline void reportPair(
    const char* what, const Paired& pair, const char* anchor, double budget = 0, const char* unit = "ms")
{
    std::printf("%-40s %10.3f %-3s | %-34s %10.3f %-3s | %6.2fx", what, pair.figure, unit, anchor,
        pair.anchor, unit, pair.ratio());
    if (budget > 0)
        std::printf("  (budget <= %.2fx: %s)", budget, pair.ratio() <= budget ? "holds" : "MISSED");
    std::printf("\n");
}

// A figure with a goal of its own, printed as the other lines: the goal as
// its anchor, a ratio of 1 its budget.
inline void report(const char* what, double ms, double limit)
{
    reportPair(what, Paired { ms, limit }, "goal", 1.0);
}

// A search figure that must grow no faster than the text: kept on the first
// book, and on a later one (the 8x book) printed against the first book's,
// within 8.5 times it.
inline void reportGrowth(const char* what, double ms)
{
    Growth& growth = Growth::instance();
    if (growth.measuringFirst) {
        growth.firstBook.emplace_back(what, ms);
        return;
    }
    for (const auto& [name, first] : growth.firstBook) {
        if (name != what)
            continue;
        const double textGrowth = growth.firstTextMib > 0 ? growth.textMib / growth.firstTextMib : 8;
        char label[96];
        std::snprintf(label, sizeof label, "  growth: %s", what);
        char anchor[64];
        std::snprintf(anchor, sizeof anchor, "the same on the 1x book (text x%.2f)", textGrowth);
        reportPair(label, Paired { ms, first }, anchor, 8.5);
    }
}
