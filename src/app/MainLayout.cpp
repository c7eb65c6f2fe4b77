// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainLayout.h"

#include "Twips.h"

// Rectangles are converted between twips and pixels, and a window's controls are placed by plain
// arithmetic on a copy of the current layout. Later steps read what earlier ones stored, so their
// order matters: the search frame, the outer frame, the page, then the note and the bar.
QRect TwipsRect::toPixels() const
{
    return Twips::rect(left, top, width, height);
}

TwipsRect TwipsRect::fromPixels(const QRect& pixels)
{
    return { Twips::fromPixels(pixels.x()), Twips::fromPixels(pixels.y()), Twips::fromPixels(pixels.width()),
        Twips::fromPixels(pixels.height()) };
}

namespace {
// A size that a window cannot take leaves the old one in place.
void setSize(int& target, int value)
{
    if (value >= 0)
        target = value;
}
}

MainLayout MainFormResize(const MainLayout& current, const TwipsRect& client, bool viewNote, int noteHeight)
{
    MainLayout l = current;

    l.famTextToLookFor.top = client.height - l.famTextToLookFor.height - 50;
    l.famMove.top = l.famTextToLookFor.top;

    l.famHidden.left = client.left;
    l.famHidden.top = client.top;
    setSize(l.famHidden.width, client.width);
    setSize(l.famHidden.height, client.height - l.famTextToLookFor.height - 100);

    l.famQuery.top = l.famMove.top;
    l.famGoTo.top = l.famMove.top;

    // One margin at the left, two off the width, three from the top.
    l.txtMain.left = 50;
    setSize(l.txtMain.width, l.famHidden.width - 100);
    l.txtMain.top = 150;
    // One and a half times 150 is 225: 150 above the page and 75 below. In a frame 2155 high with
    // a note of 700 and a bar of 195, the page gets 2155 - 225 - 700 - 195 = 1035.
    const int belowPage = l.txtMain.top * 3 / 2;

    setSize(l.txtNote.height, noteHeight);
    if (viewNote) {
        setSize(l.txtMain.height, l.famHidden.height - belowPage - l.txtNote.height - l.cmdBar.height);
        l.txtNote.left = l.txtMain.left;
        setSize(l.txtNote.width, l.txtMain.width);
        l.txtNote.top = l.txtMain.top + l.txtMain.height + l.cmdBar.height;
        l.cmdBar.left = l.txtMain.left;
        setSize(l.cmdBar.width, l.txtMain.width);
        l.cmdBar.top = l.txtNote.top - l.cmdBar.height;
    } else {
        setSize(l.txtMain.height, l.famHidden.height - belowPage);
        l.txtNote.left = outOfSightLeft(l.txtNote.width);
        l.cmdBar.left = outOfSightLeft(l.cmdBar.width);
    }
    return l;
}
