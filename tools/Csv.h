// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// CSV as RFC 4180 has it: fields separated by commas, records by line ends
// (CR LF or LF), a field that holds a comma, a quote or a line break written
// in double quotes with each quote doubled. The reader keeps apart a field
// written as "" (an empty text) and one left empty (no value, a Null).

#include "BookFormatError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <optional>

struct CsvField {
    QByteArray text;
    bool quoted = false;
    bool isNull() const { return !quoted && text.isEmpty(); }
};

struct CsvRecord {
    QList<CsvField> fields;
    int line = 0; // the input line the record begins on
};

class CsvReader {
public:
    // The whole input, a UTF-8 byte order mark at its start skipped. Lines
    // that are entirely empty are skipped. Throws BookFormatError with the
    // line of the fault.
    static QList<CsvRecord> parse(QByteArrayView text);
};

namespace Csv {
// A field written always in quotes (so an empty text stays apart from a Null).
QByteArray quoted(QByteArrayView text);
// A text field, or nothing at all for a Null.
QByteArray field(const std::optional<QByteArray>& text);
inline constexpr char lineEnd[] = "\r\n";
}
