// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's start to its first painted page, and its peak memory once
// the whole book is read, beside a bare Qt window that reads and paints one
// page from the same file. Needs a real X server (QT_QPA_PLATFORM=xcb).

#include <QString>

// large: the budgets of the large book (else those of the 8x book).
void runStartupBench(const QString& book, bool large);
