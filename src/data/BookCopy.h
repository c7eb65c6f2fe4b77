// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reader's own copy of a book that cannot be written (the one installed
// for everyone): made whole beside its place and moved into it in one step,
// never over a file already there, so a copy is the full book or nothing.
// And the book's identity by its content, so that what is kept for a book
// is found again wherever the same book turns up.

#include <QString>
#include <utility>
#include <vector>

class BookTable;

// Copies the book `from` to `to`, with the notes `from` holds and the notes
// given (record ID, text) written over them. Makes the folder of `to` as
// needed. An empty string when done, else why not (nothing is left behind).
QString copyBook(const QString& from, const QString& to, const std::vector<std::pair<int, QString>>& notes);

// "sha256:" and a digest of the record IDs and section texts in reading
// order: the same for two files of one book, whatever notes they hold.
// Waits for the whole book.
QString bookContentKey(const BookTable& table);
