// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Books made from scripture: OSIS XML, USFM (one book's file or a folder of
// them) and the modules of an installed SWORD library. Each verse is one
// section, labelled by its book and chapter ("Genesis 1"); pages by running
// length. Notes, titles, Strong's numbers and other markup are left out.

#include "BookRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace ScriptureImport {
std::vector<BookRecord> osis(const QByteArray& bytes, const QString& name);
std::vector<BookRecord> usfm(const QByteArray& bytes, const QString& name);
// Every .usfm and .sfm file of the folder, in the canon's order of books.
std::vector<BookRecord> usfmFolder(const QString& folder);
// The module as its configuration names it (letter case aside), from the
// SWORD library the system or SWORD_PATH points to. A module with more verses
// than a book holds (one with the deuterocanon) is cut to the 66 books of the
// Protestant canon, which `warnings` then says.
std::vector<BookRecord> sword(const QString& module, QStringList* warnings = nullptr);

// The English name of a book given by its USFM or OSIS code, or the code itself.
QString bookName(const QString& code);
}
