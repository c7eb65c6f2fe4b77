#include "RecordCursor.h"

#include "BookError.h"
#include "BookTable.h"
#include "Criteria.h"

#include <QPointer>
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
    m_databaseName = path;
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
        std::vector<char> marks;
        criteria->evaluate(*m_table, marks);
        for (int row = 0; row < int(marks.size()); ++row)
            if (marks[size_t(row)])
                rows.push_back(row);
    }
    m_rows = std::move(rows);
    m_wholeTable = !criteria;
    ++m_generation;
    m_noMatch = false;
    m_position = 0; // on the first record, or EOF and BOF at once for an empty set
    Q_EMIT reposition();
}

bool RecordCursor::isOpen() const
{
    return m_table != nullptr;
}

void RecordCursor::close()
{
    if (m_table)
        writePending(true);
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
    if (m_sinceFailure.isValid() && m_sinceFailure.elapsed() < kRetryPauseMs)
        return;
    writePending(true);
}

bool RecordCursor::flushTable(QString* error)
{
    const bool written = m_table->flushPending(error);
    for (const BookTable::MergedNote& merged : m_table->takeMerged())
        Q_EMIT noteMerged(m_table->id(merged.row), m_table->roman(merged.row), m_table->page(merged.row));
    return written;
}

void RecordCursor::writePending(bool report)
{
    QString error;
    if (flushTable(&error)) {
        m_failureReported = false;
        m_sinceFailure.invalidate();
        return;
    }
    m_sinceFailure.start();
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

void RecordCursor::find(const QString& criteriaText, int from, int step)
{
    const Criteria criteria = Criteria::parse(criteriaText);
    int found = -1;
    if (m_table && !isEmpty()) {
        std::vector<char> marks;
        criteria.evaluate(*m_table, marks);
        const int size = setSize();
        // Over the whole table a position is its row: the marks are read as
        // they stand, a scan the compiler makes wide.
        const char* marked = marks.data();
        if (m_wholeTable && step > 0 && from >= 0 && from < size) {
            const void* hit = std::memchr(marked + from, 1, size_t(size - from));
            found = hit ? int(static_cast<const char*>(hit) - marked) : -1;
        } else {
            for (int position = from; position >= 0 && position < size; position += step) {
                if (marked[m_wholeTable ? position : m_rows[size_t(position)]]) {
                    found = position;
                    break;
                }
            }
        }
    }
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

bool RecordCursor::hasPendingNote() const
{
    return m_table && m_table->hasPending();
}

bool RecordCursor::flushNote(QString* error)
{
    if (!m_table || !m_table->hasPending())
        return true;
    const bool written = flushTable(error);
    if (written)
        m_sinceFailure.invalidate();
    else
        m_sinceFailure.start();
    return written;
}
