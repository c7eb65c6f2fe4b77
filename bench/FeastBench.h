// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Figures for the feast wizard on the book named.

#include <QString>

void benchFeast(const QString& book);
