// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The forward page search: puts the cursor on the first section of page n, or
// of the first of the ten pages after it on which a section begins; silent
// when none does. Shared by the page scroll bar and the Go to page dialog.

#include <QString>

struct AppFlags;
class RecordCursor;

class PageSearch {
public:
    // Pages tried after n when no section begins on n itself.
    static constexpr int kFurtherPages = 10;

    PageSearch(AppFlags& flags, RecordCursor& cursor);

    // The whole search; true when a find landed.
    bool run(int page);

    // The search in two halves, for a caller that shows the hourglass over the
    // first find only. begin() raises the silent-find flag and tries page n;
    // finish() tries the further pages (unless n already landed) and lowers
    // the flag. The flag is lowered too when a find throws.
    bool begin(int page);
    bool finish(int page);

    // "page =" and the number in plain digits, the form the cursor is asked.
    static QString criterion(int page);

private:
    bool tryPage(int page);

    AppFlags& m_flags;
    RecordCursor& m_cursor;
    bool m_landed = false;
};
