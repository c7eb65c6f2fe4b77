// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Validates a book file the way the program relies on it: the table and its
// columns, the kind of each value, record IDs unique and in range, pages in
// reading order. Each problem is one line of text.

#include <QString>
#include <QStringList>

namespace BookCheck {

struct Result {
    QStringList problems; // empty: a sound book
    int sections = 0;
    qint64 firstPage = 0;
    qint64 lastPage = 0;
};

// Never writes to the file. At most `most` lines of each kind are listed,
// then one line says how many more there are.
Result check(const QString& path, int most = 20);

}
