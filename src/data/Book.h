// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The book a run reads: its file, the record cursor over its table (the one
// every reading tool moves), and the page composed from the cursor's current
// record. It has no window; the windows and their controllers are handed it.

#include "RecordCursor.h"

#include <QString>

// A page as composed from the book, before it is cut to fit the page box.
struct ComposedPage {
    QString text; // each section's body followed by an empty line, CR LF
    int fromPage = 0; // the page of the first section
    int toPage = 0; // the page that the caption's range ends with
};

class Book {
public:
    Book() = default;
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    RecordCursor& cursor() { return m_cursor; }
    const RecordCursor& cursor() const { return m_cursor; }

    void setPath(const QString& path) { m_cursor.setDatabaseName(path); }
    QString path() const { return m_cursor.databaseName(); }

    // The whole table on its first record. Throws BookError when the file is
    // not a readable book.
    void open();

    // `sections` sections from the current record on, read without moving
    // the cursor. The range ends with the page of the section after the
    // last one shown, where there is one (the page that section begins on is
    // where the shown text ends), else with the last section's page.
    // Empty without a current record.
    ComposedPage composePage(int sections) const;

private:
    RecordCursor m_cursor;
};
