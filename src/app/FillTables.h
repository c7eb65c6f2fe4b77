// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fills the fixed tables of a run (the section list, the feast calendar) and clears the two flags
// that guard them; calling it again gives the same tables.

struct AppContext;

inline constexpr int kSectionCount = 84;
inline constexpr int kFeastCount = 19;

void FillTables(AppContext& ctx);
