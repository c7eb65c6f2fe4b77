// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a built book back through the program's own SQLite wrapper, so the
// tests compare what a reader of the file would see.

#include "Database.h"

#include <QByteArray>
#include <QList>
#include <optional>

struct BookRow {
    int id = 0;
    int page = 0;
    QByteArray body;
    std::optional<QByteArray> note;
    std::optional<QByteArray> label;
};

inline QList<BookRow> readBook(const QString& path)
{
    Database db(path, Database::Mode::ReadOnly);
    Statement select = db.prepare("SELECT ID, page, body, note, roman FROM tblMain");
    QList<BookRow> rows;
    while (select.step()) {
        BookRow row;
        row.id = select.columnInt(0);
        row.page = select.columnInt(1);
        row.body = select.columnText(2).toByteArray();
        if (!select.columnIsNull(3))
            row.note = select.columnText(3).toByteArray();
        if (!select.columnIsNull(4))
            row.label = select.columnText(4).toByteArray();
        rows << row;
    }
    return rows;
}

// The statement each table and index of the file was created with.
inline QList<QByteArray> schemaOf(const QString& path)
{
    Database db(path, Database::Mode::ReadOnly);
    Statement select = db.prepare("SELECT sql FROM sqlite_master ORDER BY name");
    QList<QByteArray> statements;
    while (select.step())
        statements << select.columnText(0).toByteArray();
    return statements;
}

// Values of the wrong storage class (a page stored as text, say).
inline int mistypedValues(const QString& path)
{
    Database db(path, Database::Mode::ReadOnly);
    Statement select
        = db.prepare("SELECT count(*) FROM tblMain WHERE typeof(ID) <> 'integer' "
                     "OR typeof(page) <> 'integer' OR typeof(body) <> 'text' "
                     "OR typeof(note) NOT IN ('null', 'text') OR typeof(roman) NOT IN ('null', 'text')");
    select.step();
    return select.columnInt(0);
}
