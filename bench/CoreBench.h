// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Loading the book, finding in it and composing a page, each beside its floor.

#include <QString>

void runCoreBench(const QString& book);
