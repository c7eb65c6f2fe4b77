// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Says that the display settings have changed (sections per page, font,
// colours), so that what shows them follows: the page and its two boxes,
// and the check marks of the Sections-per-page menu. Whoever changes the
// settings calls changed(); nobody re-applies them by hand.

#include <QObject>

class DisplayChanges : public QObject {
    Q_OBJECT
public:
    void changed() { Q_EMIT displayChanged(); }

Q_SIGNALS:
    void displayChanged();
};
