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
