// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's layout in twips, computed apart from the widgets so the
// arithmetic can be checked for any window size without a screen.

#include <QRect>

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    QRect toPixels() const;
    static TwipsRect fromPixels(const QRect& pixels);
    friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

struct MainLayout {
    TwipsRect famHidden;
    TwipsRect txtMain;
    TwipsRect cmdBar;
    TwipsRect txtNote;
    TwipsRect famTextToLookFor;
    TwipsRect famMove;
    TwipsRect famQuery;
    TwipsRect famGoTo;
    friend bool operator==(const MainLayout&, const MainLayout&) = default;
};

// Where a pane that is switched off goes: out of sight, still loaded.
inline constexpr int kOutOfSight = -20000;
// The left that puts a control of that width out of sight: kOutOfSight, or
// further left for one wider than it (a wide window's note box would
// otherwise still show its right end).
constexpr int outOfSightLeft(int width)
{
    return width > -kOutOfSight ? -width : kOutOfSight;
}
inline constexpr bool isOutOfSight(const TwipsRect& r)
{
    return r.left + r.width <= 0;
}

// Lays the window out for a client area (twips) from the current layout:
// each assignment stands on its own, and one that would give a negative width
// or height is skipped, so its target keeps the value it had.
MainLayout MainFormResize(const MainLayout& current, const TwipsRect& client, bool viewNote, int noteHeight);
