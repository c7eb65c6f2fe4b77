// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageSearch.h"

#include "AppContext.h"
#include "RecordCursor.h"

// Finds the first section at or after a page by asking the cursor for one page number at a time
// and reading the outcome from a flag that its reposition handler writes. begin() goes first,
// because finish() carries on from m_landed.
PageSearch::PageSearch(AppFlags& flags, RecordCursor& cursor)
    : m_flags(flags)
    , m_cursor(cursor)
{
}

QString PageSearch::criterion(int page)
{
    return QStringLiteral("page =") + QString::number(page);
}

bool PageSearch::tryPage(int page)
{
    // The reposition handler clears the flag again when a silent find misses.
    m_flags.gRepositioned = false;
    m_cursor.findFirst(criterion(page));
    return m_flags.gRepositioned;
}

bool PageSearch::run(int page)
{
    begin(page);
    return finish(page);
}

bool PageSearch::begin(int page)
{
    m_flags.gSilentFind = true;
    try {
        m_landed = tryPage(page);
    } catch (...) {
        m_flags.gSilentFind = false;
        throw;
    }
    return m_landed;
}

bool PageSearch::finish(int page)
{
    m_flags.gSilentFind = true;
    try {
        // When page 40 misses, this tries 41 to 50 and stops at the first hit.
        for (int further = 1; !m_landed && further <= kFurtherPages; ++further)
            m_landed = tryPage(page + further);
    } catch (...) {
        m_flags.gSilentFind = false;
        throw;
    }
    m_flags.gSilentFind = false;
    return m_landed;
}
