// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands of corvessa-book, each given the arguments after its name.
// Each returns the program's exit status (see ExitStatus).

#include <QStringList>

enum ExitStatus {
    Done = 0,
    Failed = 1, // the input or the output failed; nothing was written
    UsageError = 2,
    ProblemsFound = 3, // check found problems; merge-notes left a note out
};

namespace Commands {
int build(const QStringList& arguments);
int import(const QStringList& arguments);
int exportBook(const QStringList& arguments);
int notes(const QStringList& arguments);
int mergeNotes(const QStringList& arguments);
int check(const QStringList& arguments);

// The help of one command, or of the program when the name is empty; null
// for a name that is no command.
QString help(const QString& command);
}
