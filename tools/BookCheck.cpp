// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookCheck.h"

#include "BookCsv.h"
#include "BookError.h"
#include "BookReader.h"
#include "Database.h"
#include "Utf8.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <sqlite3.h>

namespace {

// Problems of one kind, counted past the number listed.
class Problems {
public:
    // The limit holds for each kind separately, so many faults of one kind do not crowd out
    // another.
    explicit Problems(int most)
        : m_most(most)
    {
    }
    void add(const QString& kind, const QString& line)
    {
        // A kind seen for the first time starts at 0. With a limit of 2, the third and later lines
        // are counted but not kept.
        int& count = m_count[kind];
        if (++count <= m_most)
            m_lines << line;
    }
    // Gives the kept lines in the order they were found, then one closing line for each kind that
    // ran over, sorted by kind. Five of a kind with a limit of 2 give two lines and "and 3 more".
    QStringList lines() const
    {
        QStringList result = m_lines;
        for (auto it = m_count.constBegin(); it != m_count.constEnd(); ++it)
            if (it.value() > m_most)
                result << QStringLiteral("… and %1 more: %2").arg(it.value() - m_most).arg(it.key());
        return result;
    }

private:
    int m_most;
    QStringList m_lines;
    QMap<QString, int> m_count;
};

// SQLite's integrity check reports one fault as many findings: each cell of
// a broken page, each byte on it used twice. They are gathered here by the
// page they concern, one line for each, the first finding in SQLite's words
// and a count of the rest.
class Damage {
public:
    // Sorts one finding into the list: blank lines and SQLite's heading are dropped, the general
    // corruption message only sets a flag, and the rest is merged by its key.
    void add(const QString& finding)
    {
        static const QRegularExpression header(QStringLiteral("^\\*\\*\\* in database \\S+ \\*\\*\\*$"));
        static const QRegularExpression page(QStringLiteral("\\b[Pp]age (\\d+)\\b"));
        static const QRegularExpression pagePrefix(QStringLiteral("^(On tree page|On page|Page) \\d+:? *"));
        if (finding.isEmpty() || header.match(finding).hasMatch())
            return;
        if (isSqliteCorrupt(finding)) {
            m_malformed = true;
            return;
        }
        QString key;
        QString said = finding;
        if (const QRegularExpressionMatch match = page.match(finding); match.hasMatch()) {
            // The first page number named is the key. "On tree page 7 cell 3: ..." is filed under
            // "page 7" and keeps "cell 3: ..." as its words, since lines() names the page itself.
            key = QStringLiteral("page ") + match.captured(1);
            said.remove(pagePrefix);
        } else {
            // Without a page number the whole finding is the key, so only identical ones are
            // merged.
            key = finding;
        }
        // A plain search through the vector keeps the faults in the order SQLite reported them.
        auto found
            = std::find_if(m_faults.begin(), m_faults.end(), [&](const Fault& f) { return f.key == key; });
        if (found == m_faults.end())
            m_faults.push_back({ key, said, 1 });
        else
            ++found->count;
    }

    // True for the general message alone as well, so that check() can tell that the damage is
    // already reported.
    bool any() const { return m_malformed || !m_faults.empty(); }

    QStringList lines() const
    {
        QStringList result;
        for (const Fault& fault : m_faults) {
            // The first finding is quoted, so three on one page read "and 2 more faults". A
            // finding without a page shows its full count instead: "(3 times)".
            const int more = fault.count - 1;
            if (fault.key.startsWith(QLatin1String("page ")))
                result << QStringLiteral("the file is damaged at %1: %2").arg(fault.key, fault.said)
                        + (more ? QStringLiteral(" (and %1 more fault%2 SQLite found on that page)")
                                      .arg(more)
                                      .arg(more == 1 ? "" : "s")
                                : QString());
            else
                result << QStringLiteral("the file is damaged: %1").arg(fault.said)
                        + (more ? QStringLiteral(" (%1 times)").arg(fault.count) : QString());
        }
        // SQLite's own summary says only what the findings say already.
        if (result.isEmpty() && m_malformed)
            result << QStringLiteral("the file is damaged: ")
                    + QString::fromUtf8(sqlite3_errstr(SQLITE_CORRUPT));
        return result;
    }

    // What SQLite says of any read that meets the damage.
    static bool isSqliteCorrupt(const QString& message)
    {
        // The whole message has to match, so a path in front of it must be taken off first, as
        // check() does in its outer handler.
        return message == QLatin1String(sqlite3_errstr(SQLITE_CORRUPT))
            || message == QLatin1String(sqlite3_errstr(SQLITE_NOTADB));
    }

private:
    struct Fault {
        QString key;
        QString said;
        int count;
    };
    std::vector<Fault> m_faults;
    bool m_malformed = false;
};

// A path as a shell reads it, for a command the reader may copy.
QString shellWord(const QString& path)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+:,@%=-]+$"));
    if (plain.match(path).hasMatch())
        return path;
    // Inside single quotes the shell takes everything literally except the quote itself, which is
    // closed, escaped and opened again: it's.mdb becomes 'it'\''s.mdb'.
    return QLatin1Char('\'') + QString(path).replace(QLatin1Char('\''), QStringLiteral("'\\''"))
        + QLatin1Char('\'');
}

// The order counts: check() picks the names of the three text fields from index 2 on, in step with
// the columns of its select.
constexpr std::array<const char*, 5> kColumns = { "ID", "page", "body", "note", "roman" };

// One kind for triggers, views, virtual tables, computed columns and indexes, so they share one
// limit and one closing count.
const QString kCode = QStringLiteral("code in the book");

// Decodes into a string of its own, which stays valid after the statement steps on, unlike the
// view columnText() gives.
QString text(const Statement& row, int column)
{
    return QString::fromUtf8(row.columnText(column));
}

// Everything in the schema that would run on a read or a write if the
// program let it: a book holds sections, never statements. Module tables are
// not asked for their columns, since asking runs the module.
void listCode(Database& db, Problems& problems)
{
    // The fourth column is 1 for a virtual table, told by the SQL that made it. The type is
    // "table" for both sorts, so this is what keeps virtual tables out of the column queries
    // below.
    Statement objects = db.prepare("SELECT type, name, tbl_name, sql LIKE 'CREATE VIRTUAL TABLE%' "
                                   "FROM sqlite_master ORDER BY rowid");
    QStringList plainTables;
    QStringList indexes;
    while (objects.step()) {
        const QByteArrayView type = objects.columnText(0);
        const QString name = text(objects, 1);
        if (type == "trigger")
            problems.add(kCode,
                QStringLiteral("the trigger %1 on %2 would run statements when the book is written")
                    .arg(name, text(objects, 2)));
        else if (type == "view")
            problems.add(kCode, QStringLiteral("the view %1 would run a query when it is read").arg(name));
        else if (type == "table" && objects.columnInt(3))
            problems.add(kCode,
                QStringLiteral("the virtual table %1 would run a module's code when it is read").arg(name));
        else if (type == "table")
            plainTables << name;
        else if (type == "index")
            indexes << name;
    }
    for (const QString& table : plainTables) {
        // table_xinfo is used because table_info leaves generated columns out. Its hidden value is
        // 2 for a virtual generated column and 3 for a stored one.
        Statement columns = db.prepare("SELECT name, hidden, dflt_value FROM pragma_table_xinfo(?1)");
        columns.bind(1, table);
        while (columns.step()) {
            const int hidden = columns.columnInt(1);
            if (hidden == 2 || hidden == 3)
                problems.add(kCode,
                    QStringLiteral("the column %1 of %2 is computed by an expression")
                        .arg(text(columns, 0), table));
            else if (!columns.columnIsNull(2) && text(columns, 2).contains(QLatin1Char('(')))
                problems.add(kCode,
                    QStringLiteral("the column %1 of %2 has a default computed by a function")
                        .arg(text(columns, 0), table));
        }
    }
    for (const QString& index : indexes) {
        // SQLite gives the column number -2 to an index key that is an expression. One such key is
        // enough, so an index is named once however many it has.
        Statement keys = db.prepare("SELECT 1 FROM pragma_index_xinfo(?1) WHERE cid = -2 LIMIT 1");
        keys.bind(1, index);
        if (keys.step())
            problems.add(kCode, QStringLiteral("the index %1 computes an expression").arg(index));
    }
}
}

// Goes from the file inwards: damage, code in the schema, journal mode, the shape of tblMain, then
// every record. A missing table, a view in its place or a missing column ends the check early, but
// with the problems found so far. A BookError also ends up as a line in the result, and sections,
// firstPage and lastPage then cover the records read up to there.
BookCheck::Result BookCheck::check(const QString& path, int most)
{
    Result result;
    Problems problems(most);
    Damage damage;
    const QString damaged = QStringLiteral("damage in the file");
    try {
        Database db = BookReader::open(path);

        // Its own handler lets the schema and the records still be examined when the integrity
        // check breaks off.
        try {
            // quick_check leaves out comparing indexes with their tables. An undamaged file gives
            // the single row "ok"; otherwise one row may hold several findings on separate lines.
            Statement integrity = db.prepare("PRAGMA quick_check");
            while (integrity.step()) {
                const QByteArrayView row = integrity.columnText(0);
                if (row != "ok")
                    for (const QString& finding : QString::fromUtf8(row).split(QLatin1Char('\n')))
                        damage.add(finding.trimmed());
            }
        } catch (const BookError& error) {
            // The check itself may stop where the damage is worst.
            damage.add(error.message());
        }
        // Passed on only after the check is over, when the findings are merged by page, so the
        // limit counts damaged pages and not single findings.
        for (const QString& line : damage.lines())
            problems.add(damaged, line);

        listCode(db, problems);

        // The reader's choice, perhaps, so it is named with the way back
        // rather than changed here.
        if (BookReader::isWalMode(path))
            problems.add(QStringLiteral("journal"),
                QStringLiteral(
                    "the book is in WAL mode (journal_mode=WAL), where Corvessa writes books with a "
                    "rollback journal, and a program that reads it may leave -wal and -shm files "
                    "beside it; with no program using the book, this turns it back: "
                    "sqlite3 %1 'PRAGMA journal_mode=DELETE'")
                    .arg(shellWord(path)));

        // SQLite ignores the case of table names, so TBLMAIN is found too. Views are asked for as
        // well, so that a view of this name gets its own message rather than "no table".
        Statement table = db.prepare("SELECT type FROM sqlite_master WHERE name = 'tblMain' COLLATE NOCASE "
                                     "AND type IN ('table', 'view')");
        if (!table.step()) {
            result.problems << problems.lines()
                            << QStringLiteral(
                                   "no table tblMain: the book's sections are held in a table of that name");
            return result;
        }
        if (table.columnText(0) == "view") {
            result.problems << problems.lines()
                            << QStringLiteral("tblMain is a view, not a table: a book's sections are data");
            return result;
        }
        Statement columns = db.prepare("SELECT name FROM pragma_table_info('tblMain')");
        QStringList present;
        // Column names are compared in lower case on both sides, as SQLite does not tell their
        // case apart.
        while (columns.step())
            present << QString::fromUtf8(columns.columnText(0)).toLower();
        // The loop goes on after a missing column so that all of them are named. The check must
        // then stop, because the select below names all five and could not be prepared.
        bool complete = true;
        for (const char* column : kColumns)
            if (!present.contains(QString::fromLatin1(column).toLower())) {
                result.problems << QStringLiteral("tblMain has no column %1").arg(column);
                complete = false;
            }
        if (!complete) {
            // Puts the damage and code found earlier ahead of the missing columns.
            result.problems = problems.lines() + result.problems;
            return result;
        }

        // SQLite can store a value of another type than the column declares, and reading it as a
        // number converts it silently, so each value comes with its typeof(). Rows run in ID
        // order, which the page comparison relies on, and rowid settles ties.
        Statement select
            = db.prepare("SELECT rowid, ID, typeof(ID), page, typeof(page), body, typeof(body), "
                         "note, typeof(note), roman, typeof(roman) FROM tblMain ORDER BY ID, rowid");
        QHash<qint64, int> seen;
        bool havePage = false;
        qint64 lastPage = 0;
        qint64 lastId = 0;
        while (select.step()) {
            // Counts every record, faulty ones included.
            ++result.sections;
            const QByteArrayView idType = select.columnText(2);
            const qint64 id = select.columnInt64(1);
            // Without a whole-number ID the record is named by its rowid, so that it can still be
            // found.
            const QString where = idType == "integer"
                ? QStringLiteral("ID %1").arg(id)
                : QStringLiteral("record %1").arg(select.columnInt64(0));
            if (idType == "null")
                problems.add(QStringLiteral("IDs missing"), QStringLiteral("%1: has no ID").arg(where));
            else if (idType != "integer")
                problems.add(QStringLiteral("IDs not whole numbers"),
                    QStringLiteral("%1: the ID %2 is not a whole number")
                        .arg(where, QString::fromUtf8(select.columnText(1))));
            else if (id < 1 || id > BookCsv::MaxId)
                problems.add(QStringLiteral("IDs out of range"),
                    QStringLiteral("%1: the ID is outside 1 to %2").arg(where).arg(BookCsv::MaxId));
            // Reports on the second use alone: an ID held by three records gives one line, not
            // two. The type is tested first, so other values never enter the table of IDs.
            if (idType == "integer" && ++seen[id] == 2)
                problems.add(QStringLiteral("IDs used twice"),
                    QStringLiteral("%1: the ID is used by more than one record").arg(where));

            const QByteArrayView pageType = select.columnText(4);
            const qint64 page = select.columnInt64(3);
            if (pageType != "integer") {
                problems.add(QStringLiteral("pages not whole numbers"),
                    pageType == "null" ? QStringLiteral("%1: has no page").arg(where)
                                       : QStringLiteral("%1: the page %2 is not a whole number")
                                             .arg(where, QString::fromUtf8(select.columnText(3))));
            } else {
                if (page < 1 || page > BookCsv::MaxPage)
                    problems.add(QStringLiteral("pages out of range"),
                        QStringLiteral("%1: the page %2 is outside 1 to %3")
                            .arg(where)
                            .arg(page)
                            .arg(BookCsv::MaxPage));
                // Compares with the last whole-number page, not the highest: for 3, 5, 4, 4 only
                // the first 4 is reported. Equal pages are fine, as several sections may share
                // one.
                if (havePage && page < lastPage)
                    problems.add(QStringLiteral("pages out of order"),
                        QStringLiteral("%1: page %2 comes after page %3 of ID %4: pages never go back")
                            .arg(where)
                            .arg(page)
                            .arg(lastPage)
                            .arg(lastId));
                // The first whole-number page in ID order, which need not be the lowest; lastPage
                // is likewise the last one read. Pages out of range count here too.
                if (result.sections == 1 || !havePage)
                    result.firstPage = page;
                result.lastPage = page;
                havePage = true;
                lastPage = page;
                lastId = id;
            }

            for (int field = 0; field < 3; ++field) {
                // Each field is a value followed by its type: body at 5 and 6, note at 7 and 8,
                // roman at 9 and 10.
                const int column = 5 + 2 * field;
                const char* name = kColumns[size_t(2 + field)];
                const QByteArrayView type = select.columnText(column + 1);
                // An absent body, note or label is allowed.
                if (type == "null")
                    continue;
                if (type != "text")
                    problems.add(QStringLiteral("%1 not text").arg(name),
                        QStringLiteral("%1: the %2 is stored as %3, not as text")
                            .arg(where, name, QString::fromUtf8(type)));
                else if (invalidUtf8At(select.columnText(column)) >= 0)
                    problems.add(QStringLiteral("%1 not UTF-8").arg(name),
                        QStringLiteral("%1: the %2 is not valid UTF-8").arg(where, name));
            }
        }
        if (result.sections == 0)
            problems.add(
                QStringLiteral("empty"), QStringLiteral("tblMain holds no sections: the book is empty"));
    } catch (const BookError& error) {
        QString message = error.message();
        // The path and the two characters after it are cut off, which also lets the message match
        // SQLite's corruption text exactly.
        if (message.startsWith(path + QStringLiteral(": ")))
            message = message.mid(path.size() + 2);
        // What was found before the failure is kept, and the failure itself is added last.
        result.problems = problems.lines();
        // A read that fails on the damage reported already adds nothing.
        if (!(damage.any() && Damage::isSqliteCorrupt(message)))
            result.problems << (Damage::isSqliteCorrupt(message)
                    ? QStringLiteral("the file is damaged: ") + message
                    : message);
        return result;
    }
    result.problems << problems.lines();
    return result;
}
