// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record cursor (the data control's record set): one record set over the
// book table, "tblMain" or a query over it, and one current record. Every
// change of current record, every refresh and every find, a failed one too,
// emits reposition() before the call returns.

#include "BookField.h"
#include "Criteria.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

class BookTable;

// An opaque saved position, valid within the set it was taken from.
struct CursorBookmark {
    int position = -1;
    quint64 generation = 0;
};

// One record of the set as a page shows it.
struct SectionText {
    QString body;
    int page = 0;
    int id = 0;
};

class RecordCursor : public QObject {
    Q_OBJECT
public:
    explicit RecordCursor(QObject* parent = nullptr);
    ~RecordCursor() override; // writes a pending note

    // Shares the loaded table of another cursor over the same file (datFeast
    // takes the book's), so notes edited in one are seen by the other. The
    // notes are written by the cursor that opened the table, whose signals
    // the note box hears, and never by this one: its moves and refreshes
    // would write the reader's note, and a merge with another program's
    // text or a failed write would be told to no one.
    void shareTable(const RecordCursor& other);

    void setDatabaseName(const QString& path);
    QString databaseName() const { return m_databaseName; }
    void setRecordSource(const QString& source); // read back exactly as set
    QString recordSource() const { return m_recordSource; }
    bool sourceIsTable() const; // the whole table, not a query

    // Opens the file on first use (throws BookError), applies the record
    // source (throws CriteriaError) and stands on the first record.
    void refresh();
    bool isOpen() const;
    void close(); // writes a pending note; the set becomes empty

    // Finds the records of a record source ahead of its refresh (the query
    // dialog does so in the reader's pause before OK): the refresh that
    // applies the same source to the same book takes them. Kept only for a
    // source that reads no note (the other fields never change while a book
    // is open) and a book read to its end (this never waits); a source that
    // does not parse is left for its refresh to report. Throws nothing.
    void prepareRecordSource(const QString& source);
    // How long a dialog's terms stay unchanged before it finds their records
    // ahead (the query dialog's, the feast wizard's topic).
    static constexpr int kPauseBeforeFindingAheadMs = 50;
    bool isPrepared(const QString& source) const;

    void findFirst(const QString& criteria); // all throw CriteriaError
    void findNext(const QString& criteria);
    void findPrevious(const QString& criteria);
    void findLast(const QString& criteria);
    bool noMatch() const { return m_noMatch; }
    // Whether the latest find matched. noMatch() is cleared by the moves that
    // follow a find (the page composed from it); this stays until the next find.
    bool lastFindMatched() const { return m_lastFindMatched; }

    void moveFirst();
    void moveLast();
    void moveNext(); // to EOF after the last record
    void movePrevious(); // to BOF before the first
    bool eof() const;
    bool bof() const;
    bool hasCurrent() const { return !eof() && !bof(); }

    CursorBookmark bookmark() const;
    void setBookmark(const CursorBookmark& mark); // throws std::invalid_argument for a stale mark

    int recordCount() const; // waits for the whole book
    // Whether the set holds a record at this position; waits for the book
    // only when the position lies beyond the rows read so far.
    bool hasRecordAt(int position) const { return inSet(position); }
    bool isEmpty() const; // never waits beyond the first row
    int absolutePosition() const { return m_position; }
    void setAbsolutePosition(int position); // clamped to the set; throws nothing

    // Values of the current record; a null QVariant without one.
    QVariant field(QStringView name) const; // case-insensitive name; throws std::invalid_argument
    int id() const;
    int page() const;
    QString body() const;
    QString note() const;
    QString roman() const; // null for a Null label

    // The records from `position` on, at most `count`, read without moving
    // the cursor (so without a reposition and without leaving a record).
    std::vector<SectionText> sectionsFrom(int position, int count) const;

    // The note box bound to field `note`: an edit is held pending and written
    // in its own transaction when the cursor leaves the record, refreshes or
    // closes. A failed write emits noteWriteFailed and stays pending.
    void editNote(const QString& text);
    // An edit begun over base rather than over the note as it stands (see
    // BookTable::setNote).
    void editNote(const QString& text, const QString& base);
    bool hasPendingNote() const;
    // How many notes wait to be written (a refused note stays pending).
    int pendingNoteCount() const;
    bool flushNote(QString* error = nullptr); // true when nothing is left pending

    const BookTable* table() const { return m_table.get(); }

Q_SIGNALS:
    void reposition();
    void noteWriteFailed(const QString& message);
    // Another program had changed the note of this record since it was
    // read; the note now keeps both texts (BookTable::flushPending).
    void noteMerged(int id, const QString& section, int page);
    // The rest of the book, read after opening, could not be read: the set
    // holds the rows read before. The message names the file.
    void loadFailed(const QString& message);

private:
    bool inSet(int position) const; // waits for the book only beyond its rows read so far
    int setSize() const; // waits for the whole book
    int rowAt(int position) const;
    void moveTo(int position);
    void leaveRecord();
    void writePending(bool report);
    void find(const QString& criteria, int from, int step);
    // Writes what is pending and keeps when and why a write last failed.
    bool flushTable(QString* error);
    const Criteria& findCriteria(const QString& text);
    int scan(const Criteria& criteria, int from, int step) const; // the position found, or -1
    std::vector<int> rowsMatching(const Criteria& criteria) const;

    QString m_findText; // the latest find's criteria, kept parsed
    std::optional<Criteria> m_findCriteria;
    QString m_databaseName;
    QString m_recordSource = QStringLiteral("tblMain");
    std::shared_ptr<BookTable> m_table;
    std::vector<int> m_rows; // a query's table rows, in reading order
    struct Prepared {
        QString source;
        std::weak_ptr<const BookTable> table;
        std::vector<int> rows;
    };
    std::optional<Prepared> m_prepared;
    bool m_wholeTable = false; // the set is the whole table, its rows in order
    int m_position = -1; // -1 BOF, size() EOF
    bool m_noMatch = false;
    bool m_lastFindMatched = false;
    quint64 m_generation = 0;
    bool m_failureReported = false;
    bool m_writesNotes = true; // false for a cursor that shares another's table
    QElapsedTimer m_sinceFailure; // valid while a write is failing
    QString m_lastFailure; // why, as the last try said
};
