// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A settings file the program cannot read back whole (far too large, bytes
// that are not UTF-8 text, lines that are not settings) would be replaced at
// exit, and the reader's keys with it. Such a file is moved aside under a
// dated name, and what can be read of it is carried over into a new file.

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace SettingsRescue {

// The largest settings file that is read: far above what the program
// writes (nine bookmark descriptions of the 32767 characters a box takes,
// each up to a few bytes in the file).
constexpr qint64 kLargestFile = 4 * 1024 * 1024;

// Why the bytes of a settings file cannot be kept as they are; empty when they can.
QString problemOf(const QByteArray& bytes);

// The lines worth keeping, as a settings file: every section header and
// key=value line that is whole text; a line in another code page is taken
// as Latin-1, what the program's ancestors wrote. Blank lines and the rest
// are left out, and the result stays within the size a settings file may have.
QByteArray carriedOver(const QByteArray& bytes);

struct Outcome {
    QString message; // for the reader; empty when the file was sound or absent
    bool keepOff = false; // the file could not be moved: it must not be written over
};

// Looks at the file at `path`; if it cannot be kept, renames it to
// path + ".unreadable-YYYYMMDD-HHMMSS" (now, local time) and writes what is
// carried over in its place.
Outcome rescue(const QString& path, const QDateTime& now);

}
