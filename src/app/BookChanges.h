// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Says that another book is now open (File, Open Book), on its first
// section with the whole book as the record source, so that what held the
// last book's state follows: windows listing its sections or walking a
// cursor of their own close, the section list and scroll bar start again.

#include <QObject>

class BookChanges : public QObject {
    Q_OBJECT
public:
    void opened() { Q_EMIT bookOpened(); }

Q_SIGNALS:
    void bookOpened();
};
