// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Builds a book database from book text or from records, all or nothing: the
// book is written to a temporary file beside the target and renamed into
// place only once it is complete, so a failure never leaves a half-written
// book behind and never touches the book it would replace.

#include "BookRecord.h"
#include "TemporaryFile.h"

#include <QByteArrayView>
#include <QString>
#include <vector>

class BookWriter {
public:
    using Existing = ::Existing;

    struct Summary {
        int sections = 0;
        int firstPage = 0;
        int lastPage = 0;
        int notes = 0;
    };

    static constexpr const char* schema = "CREATE TABLE tblMain (ID INTEGER PRIMARY KEY, page INTEGER NOT "
                                          "NULL, body TEXT, note TEXT, roman TEXT)";

    // Throws BookFormatError for bad input and BookError when the book cannot
    // be written (including an existing output under Existing::Refuse).
    static Summary write(
        QByteArrayView text, const QString& outputPath, Existing existing = Existing::Refuse);
    // The records go in as they are, in the order given; throws BookError.
    static Summary write(const std::vector<BookRecord>& records, const QString& outputPath,
        Existing existing = Existing::Refuse);

    // Removes the temporary file of a build in progress; safe to call from a
    // signal handler, so an interrupted build leaves nothing behind either.
    static void removeTemporaryFile() noexcept;
};
