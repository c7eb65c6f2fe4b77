// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Takes the notes of one book into another, record by record by ID: for a
// reader who moves to a new edition of the book or to another machine. A note
// the target holds already is never replaced unless asked, and each such
// conflict is reported.

#include <QString>
#include <QStringList>

namespace NoteMerge {

struct Options {
    bool overwrite = false; // a differing note in the target gives way
    bool dryRun = false; // report only; the target is not written
};

struct Result {
    int taken = 0; // notes written where the target had none
    int replaced = 0; // differing notes overwritten (only with overwrite)
    int same = 0; // the target held the same note already
    int conflicts = 0; // differing notes kept as the target has them
    int missing = 0; // notes of sections the target does not have
    QStringList report; // one line per conflict, replacement and missing section
};

// Throws BookError when either book cannot be read or the target cannot be
// written; then the target is as it was.
Result merge(const QString& fromPath, const QString& intoPath, const Options& options);

}
