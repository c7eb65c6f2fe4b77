#pragma once
// Fills the fixed tables of a run (the section list) and clears the two flags
// that guard them; calling it again gives the same tables.

struct AppContext;

inline constexpr int kSectionCount = 84;

void FillTables(AppContext& ctx);
