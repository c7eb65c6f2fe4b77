#pragma once
// Builds a book database from book text, all or nothing: the book is written
// to a temporary file beside the target and renamed into place only once it is
// complete, so a failure never leaves a half-written book behind.

#include <QByteArrayView>
#include <QString>

class BookWriter {
public:
    enum class Existing {
        Refuse, // an existing file is kept: it may hold a reader's notes
        Replace,
    };

    struct Summary {
        int sections = 0;
        int firstPage = 0;
        int lastPage = 0;
    };

    static constexpr const char* schema = "CREATE TABLE tblMain (ID INTEGER PRIMARY KEY, page INTEGER NOT "
                                          "NULL, body TEXT, note TEXT, roman TEXT)";

    // Throws BookFormatError for bad input and BookError when the book cannot
    // be written (including an existing output under Existing::Refuse).
    static Summary write(
        QByteArrayView text, const QString& outputPath, Existing existing = Existing::Refuse);

    // Removes the temporary file of a build in progress; safe to call from a
    // signal handler, so an interrupted build leaves nothing behind either.
    static void removeTemporaryFile() noexcept;
};
