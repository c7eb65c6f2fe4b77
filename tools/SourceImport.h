// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What `import` makes a book from, told by the input's content (its name only
// where content cannot tell, as between Markdown and plain text): a document,
// scripture, or an input for the CSV path (CSV itself, and the Access book).

#include "BookRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace SourceImport {

struct Book {
    QString kind; // "EPUB", "OpenDocument Text", … as the summary names it
    std::vector<BookRecord> records;
    QStringList warnings;
};

// "sword:NAME" names an installed SWORD module.
bool isSwordName(const QString& input);

// The book of a document or scripture source; no value for input that is
// CSV (or what the CSV path refuses). `bytes` is the input read whole (empty
// for a folder or a module). Throws BookError, or BookFormatError with a line.
std::optional<Book> read(const QString& input, const QByteArray& bytes);

// What a zip container holds, "EPUB", "OpenDocument Text" or "Word"; empty
// for input that is no zip container. Throws BookError for another archive.
QString containerKind(const QByteArray& bytes);

// Reads a file whole, refusing one beyond the import limit before reading
// it; throws BookError.
QByteArray readFile(const QString& path);
}
