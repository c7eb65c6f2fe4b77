#include "BookTable.h"

#include "BookDiagnosis.h"
#include "BookError.h"
#include "Database.h"

#include <QFileInfo>
#include <limits>
#include <sqlite3.h>

namespace {
QString textAt(
    const QByteArray& text, const std::vector<qsizetype>& start, const std::vector<char>& isNull, int row)
{
    if (isNull[size_t(row)])
        return QString();
    const qsizetype from = start[size_t(row)];
    const qsizetype length = start[size_t(row) + 1] - from;
    if (length == 0)
        return QString(QLatin1String(""));
    return QString::fromUtf8(text.constData() + from, length);
}
}

std::shared_ptr<BookTable> BookTable::open(const QString& path)
{
    std::shared_ptr<BookTable> table(new BookTable);
    table->m_path = path;
    try {
        table->m_db = std::make_unique<Database>(path, Database::Mode::ReadWrite);
        // A note the reader typed must survive a power cut once written.
        table->m_db->exec("PRAGMA synchronous = FULL");
        table->load();
    } catch (const BookError& error) {
        throw BookError(bookOpenFailure(path, error.message()));
    }
    return table;
}

BookTable::~BookTable() = default;

void BookTable::load()
{
    // Names the columns the program relies on, so a file without them is
    // refused here, before anything is shown or written.
    Statement read = m_db->prepare("SELECT ID, page, body, note, roman FROM tblMain ORDER BY ID");
    std::vector<QByteArray> bodies;
    m_bodyStart.push_back(0);
    m_romanStart.push_back(0);
    while (read.step()) {
        // Notes are written back by ID: one cut down to fit would name another record.
        const qint64 id = read.columnInt64(0);
        if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max())
            throw BookError(QStringLiteral("The record ID %1 is too large for a section.").arg(id));
        m_ids.push_back(int(id));
        m_pages.push_back(read.columnInt(1));

        const QByteArrayView body = read.columnText(2);
        m_bodyNull.push_back(read.columnIsNull(2));
        m_bodyText.append(body);
        m_bodyStart.push_back(m_bodyText.size());

        if (read.columnIsNull(3))
            m_notes.emplace_back();
        else
            m_notes.push_back(QString::fromUtf8(read.columnText(3)));

        const QByteArrayView roman = read.columnText(4);
        m_romanNull.push_back(read.columnIsNull(4));
        m_romanText.append(roman);
        m_romanStart.push_back(m_romanText.size());
    }
    bodies.reserve(m_ids.size());
    for (size_t row = 0; row < m_ids.size(); ++row)
        bodies.push_back(QByteArray::fromRawData(
            m_bodyText.constData() + m_bodyStart[row], m_bodyStart[row + 1] - m_bodyStart[row]));
    m_foldedBodies.build(bodies);
}

int BookTable::intValue(BookField field, int row) const
{
    switch (field) {
    case BookField::ID:
        return id(row);
    case BookField::Page:
        return page(row);
    default:
        return 0;
    }
}

QString BookTable::textValue(BookField field, int row) const
{
    switch (field) {
    case BookField::Body:
        return body(row);
    case BookField::Note:
        return note(row);
    case BookField::Roman:
        return roman(row);
    case BookField::ID:
        return QString::number(id(row));
    case BookField::Page:
        return QString::number(page(row));
    }
    return QString();
}

const FoldedColumn& BookTable::folded(BookField field) const
{
    if (field != BookField::Note)
        return m_foldedBodies;
    if (!m_notesFolded) {
        std::vector<QByteArray> notes;
        notes.reserve(m_notes.size());
        for (const QString& note : m_notes)
            notes.push_back(note.toUtf8());
        m_foldedNotes.build(notes);
        m_notesFolded = true;
    }
    return m_foldedNotes;
}

QString BookTable::body(int row) const
{
    return textAt(m_bodyText, m_bodyStart, m_bodyNull, row);
}

QString BookTable::roman(int row) const
{
    return textAt(m_romanText, m_romanStart, m_romanNull, row);
}

void BookTable::setNote(int row, const QString& text)
{
    m_notes[size_t(row)] = text;
    m_pending[row] = text;
    if (m_notesFolded)
        m_foldedNotes.setRow(row, text.toUtf8());
}

bool BookTable::flushPending(QString* error)
{
    bool allWritten = true;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        try {
            m_db->exec("BEGIN IMMEDIATE");
            try {
                Statement write = m_db->prepare("UPDATE tblMain SET note = ?1 WHERE ID = ?2");
                write.bind(1, it->second);
                write.bind(2, qint64(m_ids[size_t(it->first)]));
                write.step();
                // A record deleted by another program, or an ID that several
                // records share, would lose the note or overwrite others.
                const int changed = sqlite3_changes(m_db->handle());
                if (changed != 1)
                    throw BookError(changed == 0
                            ? QStringLiteral("The section with the record ID %1 is no longer in the book.")
                                  .arg(m_ids[size_t(it->first)])
                            : QStringLiteral("Several sections of the book share the record ID %1.")
                                  .arg(m_ids[size_t(it->first)]));
                m_db->exec("COMMIT");
            } catch (const BookError&) {
                try {
                    m_db->exec("ROLLBACK");
                } catch (const BookError&) {
                }
                throw;
            }
            it = m_pending.erase(it);
        } catch (const BookError& failure) {
            if (allWritten && error)
                *error = failure.message();
            allWritten = false;
            ++it;
        }
    }
    return allWritten;
}
