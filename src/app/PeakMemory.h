// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process's peak resident memory so far, as the kernel counts it
// (VmHWM), in KiB; -1 where it cannot be read. And the CPU time of the
// calling thread.

#include <cstdio>
#include <cstdlib>
#include <cstring>

inline long peakMemoryKib()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            kib = std::strtol(line + 6, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return kib;
}

#include <ctime>

// The CPU time the calling thread has used so far, in ms.
inline double threadCpuMs()
{
    timespec spent {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    return double(spent.tv_sec) * 1e3 + double(spent.tv_nsec) / 1e6;
}
