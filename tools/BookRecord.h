// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One record of a book's table with every field as stored: what the import,
// the export and the note commands carry. An empty optional is a Null.

#include <QByteArray>
#include <optional>

struct BookRecord {
    qint64 id = 0;
    qint64 page = 0;
    std::optional<QByteArray> body; // UTF-8
    std::optional<QByteArray> note;
    std::optional<QByteArray> roman; // the section label
};

// A note that holds more than blanks: the program gives an emptied note box a
// single blank, which is no note to carry anywhere.
inline bool carriesNote(const BookRecord& record)
{
    if (!record.note)
        return false;
    for (char c : *record.note)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return true;
    return false;
}

// A text with LF line ends: the program ends a typed note's lines with CR LF,
// older copies and other tools with LF, old Macs with CR.
inline QByteArray withLfLines(QByteArray text)
{
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    return text;
}
