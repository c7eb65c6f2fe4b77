// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a test reads of a book file from outside the program: a note as the
// file holds it, and whether another copy of the program holds the book.

#include "Database.h"
#include "NoteKeeper.h"

#include <QLockFile>
#include <QString>

inline QString noteIn(const QString& path, int id)
{
    Database db(path, Database::Mode::ReadOnly);
    Statement read = db.prepare("SELECT note FROM tblMain WHERE ID = ?1");
    read.bind(1, qint64(id));
    return read.step() && !read.columnIsNull(0) ? QString::fromUtf8(read.columnText(0)) : QString();
}

// True when the lock another copy of the program would meet on this book is
// taken.
inline bool lockedElsewhere(const QString& book)
{
    QLockFile other(NoteKeeper::lockPathFor(book));
    if (other.tryLock(0)) {
        other.unlock();
        return false;
    }
    return true;
}
