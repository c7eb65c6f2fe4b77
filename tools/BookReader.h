// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads every record of a book file, for the commands that take a book in.
// The file is opened read-only and never created.

#include "BookRecord.h"

#include <QString>
#include <vector>

class Database;

namespace BookReader {
// Throws BookError with a message for the reader: a missing file, a Jet
// database (naming the command that converts it), a file that is not a book,
// or a book whose ID or page is not a whole number (check lists those).
std::vector<BookRecord> read(const QString& path);

// Opens the file read-only after the same checks of what it is, leaving no
// file beside it that was not there; throws BookError.
Database open(const QString& path);

// The file is an SQLite database in WAL mode (journal_mode=WAL).
bool isWalMode(const QString& path);
}
