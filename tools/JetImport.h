// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the book table of an Access (Jet) database as CSV through Debian's
// mdbtools, run as child processes with argument lists (never a shell).

#include <QByteArray>
#include <QString>

namespace JetImport {
// The table tblMain (its name matched without regard to case) as mdb-export
// writes it: a header line, text in quotes, a Null as an empty field.
// Throws BookError, naming the package when the programs are missing.
QByteArray exportTable(const QString& path);
}
