// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The feast programme out of the program: printed one writing at a time, or
// saved as one text file for a word processor.

#include <QStringList>

struct AppContext;

enum class FeastSave {
    Written,
    NotWritten, // the reader cancelled the dialog or kept an existing file
    Failed, // the file could not be written; the reader has been told
};

// After the printer set-up dialog, prints each writing as a print of its
// own (into a file, a page of the one file); a cancelled dialog ends it
// without a message, a refused print with one.
void printFeastWritings(AppContext& context, const QStringList& gFeastWritings);

// Asks for a file (asking again before replacing one) and writes the
// programme; a failed write leaves any file that was there whole.
FeastSave savetofile(AppContext& context, const QStringList& gFeastWritings);
