// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Says in plain words why a file could not be opened as a book: a folder, an
// empty or cut-short file, something other than an SQLite database, a
// database without the book's table or columns, a damaged one. Only reads.

#include <QString>

// The whole message: the file named, then the reason. engineMessage is what
// the database engine said, used where the file itself tells no more.
QString bookOpenFailure(const QString& path, const QString& engineMessage);
