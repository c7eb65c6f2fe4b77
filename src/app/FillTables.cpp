// SPDX-License-Identifier: GPL-3.0-or-later
#include "FillTables.h"

#include "AppContext.h"

// Each table is emptied before it is filled, so a second call replaces the entries instead of
// doubling them.
void FillTables(AppContext& ctx)
{
    ctx.SectionList.clear();
    ctx.SectionList.reserve(kSectionCount);
    // Numbers start at 1 and list positions at 0: "1" is at index 0 and "84" at index 83.
    for (int i = 1; i <= kSectionCount; ++i)
        ctx.SectionList.append(QString::number(i));

    // Name and first day of each feast, in calendar order from March 21; the order here is the
    // order in FeastCalendar.
    static const char* const feasts[kFeastCount][2]
        = { { "Splendor", "March 21" }, { "Glory", "April 9" }, { "Beauty", "April 28" },
              { "Grandeur", "May 17" }, { "Light", "June 5" }, { "Mercy", "June 24" }, { "Words", "July 13" },
              { "Perfection", "August 1" }, { "Names", "August 20" }, { "Might", "September 8" },
              { "Will", "September 27" }, { "Knowledge", "October 16" }, { "Power", "November 4" },
              { "Speech", "November 23" }, { "Questions", "December 12" }, { "Honour", "December 31" },
              { "Sovereignty", "January 19" }, { "Dominion", "February 7" }, { "Loftiness", "March 2" } };
    ctx.FeastCalendar.clear();
    ctx.FeastCalendar.reserve(kFeastCount);
    for (const auto& feast : feasts)
        ctx.FeastCalendar.append({ QString::fromLatin1(feast[0]), QString::fromLatin1(feast[1]) });

    ctx.flags.gSuppressSectionClick = false;
    ctx.flags.gSilentFind = false;
}
