// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding the book file at start-up. The ten candidate places were written for
// drive letters; on this desktop "c:\" is the user's data folder and "d:\" the
// system's (see the README), keeping the order, with tries 3 and 4 the bare
// relative name and the current folder.

#include <QString>
#include <QStringList>

inline const QString kBookFileName = QStringLiteral("vorlend.mdb");

struct BookLocations {
    QString userRoot; // stands for "c:\"
    QString systemRoot; // stands for "d:\": the installation's data folder
    static BookLocations standard();
};

// True when the path names a file that exists and is a file (a locked one
// too); never throws, never creates or changes anything.
bool FileExists(const QString& path);

// The ten candidates in the order they are tried, each the path tested and
// the database path set.
QStringList bookCandidates(const BookLocations& where);

// The first candidate that exists, or an empty string.
QString findBook(const BookLocations& where);

// The message when no place holds the book: the words kept from the first
// version of the program, then the places actually searched, so the reader
// knows where to put the file.
QString bookNotFoundMessage(const BookLocations& where);
