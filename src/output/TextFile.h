// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text files for the reader's own editor and word processor: the page export
// and the feast programme. Lines end with CR LF, and the text is written in
// the encoding the reader's desktop uses.

#include "TextFileError.h"

#include <QByteArray>
#include <QString>

// Writes text to path, replacing the file whole or not at all: a failure
// throws TextFileError and leaves an existing file as it was. Every line end
// (LF, CR or CR LF) is written as CR LF.
void writeTextFile(const QString& path, const QString& text);

// The bytes writeTextFile writes for text under a locale whose character set
// is codeset (as nl_langinfo names it; empty means this process's locale).
// UTF-8 for a UTF-8 locale, and for the plain C locale too, whose ASCII could
// not hold the book's letters; a legacy 8-bit set where the locale has one and
// it holds every character of the text, else UTF-8, so nothing is lost.
QByteArray encodeTextFile(const QString& text, const QByteArray& codeset = QByteArray());
