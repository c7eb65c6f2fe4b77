// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The figures of finding, the query and the headers index.

#include <QString>

void benchSearch(const QString& book);
