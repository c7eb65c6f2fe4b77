// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real main window over a fixture book, with its reading view and
// navigation wired as the program wires them, for the navigation tests.

#include "ReadingHarness.h"

struct NavHarness : ReadingHarness {
    explicit NavHarness(const std::vector<FixtureSection>& sections, int perPage = 1)
        : ReadingHarness(sections, perPage)
    {
        start();
    }
};

// Sections on pages with gaps between them: pages 4 to 6 have none (the next
// is 7, three on), nor 13 to 29 (more than ten); the book ends on page 41.
// Labels "12" on three sections, the first of them section 7.
inline std::vector<FixtureSection> gappedBook()
{
    const struct {
        int page;
        const char* roman;
    } rows[] = { { 1, "1" }, { 1, "1" }, { 2, "2" }, { 3, "2" }, { 7, "3" }, { 8, "3" }, { 12, "12" },
        { 12, "12" }, { 30, "12" }, { 40, "7" }, { 41, "7" }, { 41, "8" } };
    std::vector<FixtureSection> sections;
    int id = 0;
    for (const auto& row : rows)
        sections.push_back({ row.page, QStringLiteral("Section %1 on page %2.").arg(++id).arg(row.page),
            QString::fromLatin1(row.roman), QString() });
    return sections;
}
