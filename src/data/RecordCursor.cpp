// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordCursor.h"

#include "BookError.h"
#include "BookTable.h"
#include "Criteria.h"

#include <QPointer>
#include <algorithm>
#include <cstring>
#include <stdexcept>

RecordCursor::RecordCursor(QObject* parent)
    : QObject(parent)
{
}

RecordCursor::~RecordCursor()
{
    if (m_table)
        writePending(false);
}

void RecordCursor::shareTable(const RecordCursor& other)
{
    m_databaseName = other.m_databaseName;
    m_table = other.m_table;
    m_writesNotes = false;
}

void RecordCursor::setDatabaseName(const QString& path)
{
    if (path == m_databaseName)
        return;
    close();
    m_table.reset();
    // A write that failed on the old file says nothing about the new one.
    m_failureReported = false;
    m_sinceFailure.invalidate();
    m_lastFailure.clear();
    m_databaseName = path;
    m_writesNotes = true; // a table of its own
}

void RecordCursor::setRecordSource(const QString& source)
{
    m_recordSource = source;
}

bool RecordCursor::sourceIsTable() const
{
    return m_recordSource.trimmed().compare(QLatin1String("tblMain"), Qt::CaseInsensitive) == 0;
}

void RecordCursor::refresh()
{
    if (m_table)
        writePending(true);
    if (!m_table) {
        m_table = BookTable::open(m_databaseName);
        const QPointer<RecordCursor> self(this);
        m_table->setLoadFailedHandler([self](const QString& message) {
            if (self)
                Q_EMIT self->loadFailed(message);
        });
    }

    // Parse before touching the set, so a bad statement leaves it as it was.
    const std::optional<Criteria> criteria = Criteria::parseRecordSource(m_recordSource);
    // The whole table is its rows in order: nothing to list, and nothing to
    // wait for while the rest of the book is still being read.
    std::vector<int> rows;
    if (criteria) {
        rows = isPrepared(m_recordSource) ? std::move(m_prepared->rows) : rowsMatching(*criteria);
    }
    m_prepared.reset();
    m_rows = std::move(rows);
    m_wholeTable = !criteria;
    ++m_generation;
    m_noMatch = false;
    m_position = 0; // on the first record, or EOF and BOF at once for an empty set
    Q_EMIT reposition();
}

std::vector<int> RecordCursor::rowsMatching(const Criteria& criteria) const
{
    std::vector<char> marks;
    criteria.evaluate(*m_table, marks);
    std::vector<int> rows;
    for (int row = 0; row < int(marks.size()); ++row)
        if (marks[size_t(row)])
            rows.push_back(row);
    return rows;
}

void RecordCursor::prepareRecordSource(const QString& source)
{
    if (isPrepared(source))
        return;
    m_prepared.reset();
    if (!m_table || !m_table->isComplete())
        return;
    try {
        const std::optional<Criteria> criteria = Criteria::parseRecordSource(source);
        if (!criteria || criteria->reads(BookField::Note))
            return;
        m_prepared = Prepared { source, m_table, rowsMatching(*criteria) };
    } catch (const std::exception&) {
        // Its refresh meets the same fault, and reports it then.
        m_prepared.reset();
    }
}

bool RecordCursor::isPrepared(const QString& source) const
{
    return m_prepared && m_prepared->source == source && m_prepared->table.lock() == m_table;
}

bool RecordCursor::isOpen() const
{
    return m_table != nullptr;
}

void RecordCursor::close()
{
    if (m_table)
        writePending(true);
    m_prepared.reset();
    m_rows.clear();
    m_wholeTable = false;
    m_position = -1;
    ++m_generation;
}

bool RecordCursor::inSet(int position) const
{
    if (position < 0)
        return false;
    if (m_wholeTable)
        return m_table && m_table->hasRow(position);
    return position < int(m_rows.size());
}

bool RecordCursor::isEmpty() const
{
    return !inSet(0);
}

int RecordCursor::setSize() const
{
    if (m_wholeTable)
        return m_table ? m_table->rowCount() : 0;
    return int(m_rows.size());
}

int RecordCursor::rowAt(int position) const
{
    if (!inSet(position))
        return -1;
    return m_wholeTable ? position : m_rows[size_t(position)];
}

void RecordCursor::leaveRecord()
{
    if (!m_table || !m_table->hasPending())
        return;
    // Each try may wait on another program's lock (the busy timeout), and a
    // reader paging on through a locked book would wait at every step: after
    // a failure, moving on retries only now and then. Refresh, close and an
    // explicit flush always try.
    constexpr qint64 kRetryPauseMs = 5000;
    if (m_sinceFailure.isValid() && m_sinceFailure.elapsed() < kRetryPauseMs) {
        // A failure an autosave found is still told as the reader leaves
        // the section, with what that try said.
        if (!m_failureReported && !m_lastFailure.isEmpty()) {
            m_failureReported = true;
            Q_EMIT noteWriteFailed(m_lastFailure);
        }
        return;
    }
    writePending(true);
}

bool RecordCursor::flushTable(QString* error)
{
    if (!m_writesNotes)
        return true;
    QString failure;
    const bool written = m_table->flushPending(&failure, rowAt(m_position));
    for (const BookTable::MergedNote& merged : m_table->takeMerged())
        Q_EMIT noteMerged(m_table->id(merged.row), m_table->roman(merged.row), m_table->page(merged.row));
    if (written) {
        m_sinceFailure.invalidate();
    } else {
        m_sinceFailure.start();
        m_lastFailure = failure;
    }
    if (error)
        *error = failure;
    return written;
}

void RecordCursor::writePending(bool report)
{
    QString error;
    if (flushTable(&error)) {
        m_failureReported = false;
        return;
    }
    // One message per failing edit, however many moves retry the write.
    if (report && !m_failureReported) {
        m_failureReported = true;
        Q_EMIT noteWriteFailed(error);
    }
}

void RecordCursor::moveTo(int position)
{
    if (rowAt(position) != rowAt(m_position))
        leaveRecord();
    m_position = position;
    m_noMatch = false;
    Q_EMIT reposition();
}

void RecordCursor::moveFirst()
{
    moveTo(0);
}

void RecordCursor::moveLast()
{
    moveTo(isEmpty() ? 0 : setSize() - 1);
}

void RecordCursor::moveNext()
{
    if (eof())
        return;
    moveTo(m_position + 1);
}

void RecordCursor::movePrevious()
{
    if (m_position < 0 || isEmpty())
        return;
    moveTo(m_position - 1);
}

void RecordCursor::setAbsolutePosition(int position)
{
    if (isEmpty())
        return;
    moveTo(position < 0 ? 0 : inSet(position) ? position : setSize() - 1);
}

bool RecordCursor::eof() const
{
    return isEmpty() || (m_position >= 0 && !inSet(m_position));
}

bool RecordCursor::bof() const
{
    return isEmpty() || m_position < 0;
}

CursorBookmark RecordCursor::bookmark() const
{
    return CursorBookmark { m_position, m_generation };
}

void RecordCursor::setBookmark(const CursorBookmark& mark)
{
    if (mark.generation != m_generation || rowAt(mark.position) < 0)
        throw std::invalid_argument("The bookmark is not valid for this record set.");
    moveTo(mark.position);
}

int RecordCursor::recordCount() const
{
    return setSize();
}

const Criteria& RecordCursor::findCriteria(const QString& text)
{
    // A find is clicked again and again with the same text; parsing it, and
    // setting up its patterns, costs more than a near hit does.
    if (!m_findCriteria || text != m_findText) {
        m_findCriteria.reset();
        m_findCriteria.emplace(Criteria::parse(text));
        m_findText = text;
    }
    return *m_findCriteria;
}

int RecordCursor::scan(const Criteria& criteria, int from, int step) const
{
    const int size = setSize();
    if (from < 0 || from >= size)
        return -1;
    // The criteria is evaluated a stretch at a time going out from the
    // current record, each stretch twice the last, so a find costs about what
    // the distance to its hit costs, and a find that matches nothing about
    // one pass over the set.
    constexpr int kFirstStretch = 8;
    std::vector<char> marks;
    std::vector<char> wanted;
    int stretch = kFirstStretch;
    int near = from; // the next position to look at
    while (step > 0 ? near < size : near >= 0) {
        const int first = step > 0 ? near : std::max(0, near - stretch + 1);
        const int end = step > 0 ? std::min(size, near + stretch) : near + 1;
        if (m_wholeTable) {
            // Over the whole table a position is its row.
            const int found = criteria.findRow(*m_table, first, end, step > 0);
            if (found >= 0)
                return found;
        } else {
            // A query's positions stand for rows that may lie far apart: only
            // the set's own rows are looked at.
            const int rowFirst = m_rows[size_t(first)];
            const int rowEnd = m_rows[size_t(end - 1)] + 1;
            wanted.assign(size_t(rowEnd - rowFirst), 0);
            for (int position = first; position < end; ++position)
                wanted[size_t(m_rows[size_t(position)] - rowFirst)] = 1;
            criteria.evaluateRows(*m_table, rowFirst, rowEnd, marks, wanted.data());
            auto marked
                = [&](int position) { return marks[size_t(m_rows[size_t(position)] - rowFirst)] != 0; };
            if (step > 0) {
                for (int position = first; position < end; ++position)
                    if (marked(position))
                        return position;
            } else {
                for (int position = end - 1; position >= first; --position)
                    if (marked(position))
                        return position;
            }
        }
        near = step > 0 ? end : first - 1;
        stretch = stretch < size / 2 ? stretch * 2 : size;
    }
    return -1;
}

void RecordCursor::find(const QString& criteriaText, int from, int step)
{
    const Criteria& criteria = findCriteria(criteriaText);
    const int found = m_table && !isEmpty() ? scan(criteria, from, step) : -1;
    m_lastFindMatched = found >= 0;
    if (found < 0) {
        m_noMatch = true;
        Q_EMIT reposition();
        return;
    }
    if (rowAt(found) != rowAt(m_position))
        leaveRecord();
    m_position = found;
    m_noMatch = false;
    Q_EMIT reposition();
}

void RecordCursor::findFirst(const QString& criteria)
{
    find(criteria, 0, 1);
}

void RecordCursor::findLast(const QString& criteria)
{
    find(criteria, setSize() - 1, -1);
}

void RecordCursor::findNext(const QString& criteria)
{
    find(criteria, m_position < 0 ? 0 : m_position + 1, 1);
}

void RecordCursor::findPrevious(const QString& criteria)
{
    find(criteria, std::min(m_position, setSize()) - 1, -1);
}

QVariant RecordCursor::field(QStringView name) const
{
    const std::optional<BookField> which = bookFieldFromName(name);
    if (!which)
        throw std::invalid_argument("No field of that name in tblMain: " + name.toString().toStdString());
    if (!hasCurrent())
        return QVariant();
    switch (*which) {
    case BookField::ID:
        return id();
    case BookField::Page:
        return page();
    case BookField::Body:
        return body().isNull() ? QVariant() : QVariant(body());
    case BookField::Note:
        return note().isNull() ? QVariant() : QVariant(note());
    case BookField::Roman:
        return roman().isNull() ? QVariant() : QVariant(roman());
    }
    return QVariant();
}

int RecordCursor::id() const
{
    return hasCurrent() ? m_table->id(rowAt(m_position)) : 0;
}

int RecordCursor::page() const
{
    return hasCurrent() ? m_table->page(rowAt(m_position)) : 0;
}

QString RecordCursor::body() const
{
    return hasCurrent() ? m_table->body(rowAt(m_position)) : QString();
}

QString RecordCursor::note() const
{
    return hasCurrent() ? m_table->note(rowAt(m_position)) : QString();
}

QString RecordCursor::roman() const
{
    return hasCurrent() ? m_table->roman(rowAt(m_position)) : QString();
}

std::vector<SectionText> RecordCursor::sectionsFrom(int position, int count) const
{
    std::vector<SectionText> sections;
    for (int at = position; int(sections.size()) < count; ++at) {
        const int row = rowAt(at);
        if (row < 0)
            break;
        sections.push_back(SectionText { m_table->body(row), m_table->page(row), m_table->id(row) });
    }
    return sections;
}

void RecordCursor::editNote(const QString& text)
{
    if (!hasCurrent())
        return;
    const int row = rowAt(m_position);
    const QString current = m_table->note(row);
    if (text == current && (text.isNull() == current.isNull()))
        return;
    m_failureReported = false;
    m_table->setNote(row, text);
}

void RecordCursor::editNote(const QString& text, const QString& base)
{
    if (!hasCurrent())
        return;
    m_failureReported = false;
    m_table->setNote(rowAt(m_position), text, base);
}

bool RecordCursor::hasPendingNote() const
{
    return m_table && m_table->hasPending();
}

int RecordCursor::pendingNoteCount() const
{
    return m_table ? m_table->pendingCount() : 0;
}

bool RecordCursor::flushNote(QString* error)
{
    if (!m_table || !m_table->hasPending())
        return true;
    return flushTable(error);
}
