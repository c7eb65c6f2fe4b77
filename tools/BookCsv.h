// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole book as CSV: one record per section under a header that names the
// columns of tblMain (ID, page, body, note, roman). A text left empty is a
// Null; "" is an empty text. This is also the form mdb-export gives a table.

#include "BookRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <vector>

class BookCsv {
public:
    static constexpr int MaxId = 32767; // record IDs are 16-bit in the program
    static constexpr int MaxPage = 32767;

    struct Import {
        std::vector<BookRecord> records; // in reading order (by ID)
        QStringList warnings; // columns left out, and the like
    };

    // Header names compare without regard to case; page and body are needed,
    // ID, note and roman may be left out (IDs then count 1, 2, 3 … in file
    // order, notes and labels are Null). Throws BookFormatError.
    static Import read(QByteArrayView csv);

    // Every record and every field, Nulls kept apart from empty texts.
    static QByteArray write(const std::vector<BookRecord>& records);
};
