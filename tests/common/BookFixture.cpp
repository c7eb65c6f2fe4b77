// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookFixture.h"

#include "Database.h"
#include "Unwritable.h"

// Writes a book with one tblMain row per given section, then lets a test block writes to it and
// check what was stored. The connection here is local, so storedNote opens its own and reads what
// has been committed to the file.
BookFixture::BookFixture(const std::vector<FixtureSection>& sections)
    : m_path(m_dir.filePath(QStringLiteral("vorlend.mdb")))
{
    Database db(m_path, Database::Mode::Create);
    db.exec("CREATE TABLE tblMain (ID INTEGER PRIMARY KEY, page INTEGER NOT NULL, body TEXT, note TEXT, "
            "roman TEXT)");
    // One transaction covers all the rows, sparing a commit for each insert.
    db.exec("BEGIN");
    Statement insert
        = db.prepare("INSERT INTO tblMain (ID, page, body, note, roman) VALUES (?1, ?2, ?3, ?4, ?5)");
    int id = 0;
    for (const FixtureSection& section : sections) {
        insert.reset();
        // IDs follow the vector's order from 1, so the third section is row 3.
        insert.bind(1, qint64(++id));
        insert.bind(2, qint64(section.page));
        insert.bind(3, section.body);
        insert.bind(4, section.note);
        insert.bind(5, section.roman);
        insert.step();
    }
    db.exec("COMMIT");
}

BookFixture::~BookFixture()
{
    // Members are destroyed after this body, so the folder is writable again by then.
    if (m_readOnly)
        setReadOnly(false);
}

bool BookFixture::setReadOnly(bool readOnly)
{
    // A connection opened before the file turned read-only may still write
    // to it; a folder that takes no new file stops that too, as SQLite cannot
    // make its journal there.
    bool done = setUnwritable(m_path, readOnly);
    if (done && !setUnwritable(m_dir.path(), readOnly)) {
        // Both change or neither: the file goes back, and m_readOnly keeps its old value.
        setUnwritable(m_path, !readOnly);
        done = false;
    }
    if (done)
        m_readOnly = readOnly;
    return done;
}

std::vector<FixtureSection> BookFixture::numbered(int count)
{
    std::vector<FixtureSection> sections;
    // Integer division groups the sections: number 6 gets page 3 and the string "2".
    for (int i = 1; i <= count; ++i)
        sections.push_back({ (i + 1) / 2, QStringLiteral("Section %1 text.").arg(i),
            QString::number((i + 4) / 5), QString() });
    return sections;
}

QString BookFixture::storedNote(int id) const
{
    Database db(m_path, Database::Mode::ReadOnly);
    Statement read = db.prepare("SELECT note FROM tblMain WHERE ID = ?1");
    read.bind(1, qint64(id));
    // A missing row and a NULL note both give a null string.
    if (!read.step() || read.columnIsNull(0))
        return QString();
    return QString::fromUtf8(read.columnText(0));
}
