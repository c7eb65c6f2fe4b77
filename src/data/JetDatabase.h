// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Books of the older desktop-database format: an Access (Jet) file rather
// than SQLite. Told by the file's header, so the reader hears what the file is
// and how to convert it instead of "not a database".

#include <QByteArrayView>
#include <QString>

// The first bytes of a Jet 3/4 (.mdb) or ACE (.accdb) database.
bool isJetHeader(QByteArrayView header);

// Reads the header of the file; false when it cannot be read.
bool isJetDatabase(const QString& path);

// The command that converts the book at path, with the name it suggests for
// the converted file beside it.
QString jetConvertCommand(const QString& path);

// What the program says when asked to open such a book.
QString jetBookMessage(const QString& path);
