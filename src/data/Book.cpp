// SPDX-License-Identifier: GPL-3.0-or-later
#include "Book.h"

#include <algorithm>

// Points the cursor at the book's table and joins sections from its current record into one text;
// open() needs the path set first.
void Book::open()
{
    m_cursor.setRecordSource(QStringLiteral("tblMain"));
    m_cursor.refresh();
}

ComposedPage Book::composePage(int sections) const
{
    ComposedPage page;
    if (!m_cursor.hasCurrent())
        return page;
    sections = std::max(1, sections);
    // One more than is shown: its page ends the range.
    const std::vector<SectionText> read = m_cursor.sectionsFrom(m_cursor.absolutePosition(), sections + 1);
    // Asked for 3 with 5 left, 4 are read and 3 shown; with 2 left, both are shown.
    const size_t shown = std::min(read.size(), size_t(sections));
    for (size_t i = 0; i < shown; ++i) {
        page.text += read[i].body;
        page.text += QLatin1String("\r\n\r\n");
    }
    page.fromPage = read.front().page;
    page.toPage = read.back().page;
    return page;
}
