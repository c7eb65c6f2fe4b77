#include "FillTables.h"

#include "AppContext.h"

void FillTables(AppContext& ctx)
{
    ctx.SectionList.clear();
    ctx.SectionList.reserve(kSectionCount);
    for (int i = 1; i <= kSectionCount; ++i)
        ctx.SectionList.append(QString::number(i));
    ctx.flags.gSuppressSectionClick = false;
    ctx.flags.gSilentFind = false;
}
