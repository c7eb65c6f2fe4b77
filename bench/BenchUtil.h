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

inline void report(const char* what, double ms, double limit)
{
    std::printf("%-52s %9.3f ms   (goal < %g ms)\n", what, ms, limit);
}

// Medians of paired runs: each round runs the figure and its anchor one
// after the other (alternating which goes first), so both see the same
// machine at the same moment.
struct Paired {
    double figure = 0;
    double anchor = 0;
    double ratio() const { return anchor > 0 ? figure / anchor : 0; }
};

inline Paired pairedMedian(int runs, const std::function<void()>& figure, const std::function<void()>& anchor)
{
    std::vector<double> ours, floors;
    auto timed = [](const std::function<void()>& work) {
        QElapsedTimer timer;
        timer.start();
        work();
        return double(timer.nsecsElapsed()) / 1e6;
    };
    for (int i = 0; i < runs; ++i) {
        if (i % 2 == 0) {
            ours.push_back(timed(figure));
            floors.push_back(timed(anchor));
        } else {
            floors.push_back(timed(anchor));
            ours.push_back(timed(figure));
        }
    }
    std::sort(ours.begin(), ours.end());
    std::sort(floors.begin(), floors.end());
    return Paired { ours[ours.size() / 2], floors[floors.size() / 2] };
}

// One figure beside its anchor: the ratio, and against the budget (a ratio
// the figure must stay within; 0 for none) whether it holds.
inline void reportPair(const char* what, const Paired& pair, const char* anchor, double budget = 0,
    const char* unit = "ms")
{
    std::printf("%-40s %10.3f %-3s | %-34s %10.3f %-3s | %6.2fx", what, pair.figure, unit, anchor, pair.anchor,
        unit, pair.ratio());
    if (budget > 0)
        std::printf("  (budget <= %.2fx: %s)", budget, pair.ratio() <= budget ? "holds" : "MISSED");
    std::printf("\n");
}
