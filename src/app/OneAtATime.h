// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windows shown one at a time (the About box, Go to page, the bookmark
// dialogs, the note search, the Options dialog, the feast wizard): the one of
// its kind that the owner has open is brought to the front; only when there
// is none is a new one made.

#include <QWidget>

// `make` builds and shows a new window (null when it could not be shown);
// either way the window is raised and activated, and returned.
template <typename Window, typename Make> Window* showOneAtATime(QWidget* owner, Make make)
{
    Window* window = nullptr;
    if (owner) {
        // One that is closing waits for its deletion; it does not count.
        for (Window* candidate : owner->findChildren<Window*>(Qt::FindDirectChildrenOnly)) {
            if (candidate->isVisible())
                window = candidate;
        }
    }
    if (!window)
        window = make();
    if (!window)
        return nullptr;
    window->raise();
    window->activateWindow();
    return window;
}
