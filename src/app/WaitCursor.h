// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hourglass, for as long as one of these lives.

class QWidget;

class WaitCursor {
public:
    WaitCursor();
    // Only over a window on screen: before the window is shown there is
    // nothing for it to stand over (and its first use reads the cursor theme
    // from disk, on the way to the first page).
    explicit WaitCursor(const QWidget* window);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Shows the hourglass while the book table waits for the rest of the
    // book to be read.
    static void installForBook();

    // The first hourglass shown reads its images from the cursor theme on
    // disk (a millisecond or more). Given to a window that is about to go
    // (the splash, as the first page is painted), it is read then, not on
    // the reader's first page move.
    static void readAhead(QWidget& leaving);

private:
    bool m_shown;
};
