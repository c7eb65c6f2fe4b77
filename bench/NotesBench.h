// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The note search and the note write on a large book.

#include <QString>

// Works on a copy of the book beside it, so the book's own notes are never
// touched. False when the copy could not be made.
bool runNotesBench(const QString& book);
