#pragma once
// The book's one table, held in memory: the whole book is a few megabytes, so
// it is read once in one pass and every find scans memory. The note column is
// the only one written; an edited note stays pending until its write succeeds.

#include "CriteriaTable.h"
#include "FoldedColumn.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class Database;

class BookTable final : public CriteriaTable {
public:
    // Throws BookError naming the file when it cannot be opened or is not a book.
    static std::shared_ptr<BookTable> open(const QString& path);
    ~BookTable() override;

    QString path() const { return m_path; }

    int rowCount() const override { return int(m_ids.size()); }
    int intValue(BookField field, int row) const override;
    QString textValue(BookField field, int row) const override;
    const FoldedColumn& folded(BookField field) const override;

    int id(int row) const { return m_ids[size_t(row)]; }
    int page(int row) const { return m_pages[size_t(row)]; }
    QString body(int row) const;
    QString roman(int row) const;
    QString note(int row) const { return m_notes[size_t(row)]; }

    // Changes the note in memory and holds it for writing.
    void setNote(int row, const QString& text);
    bool hasPending() const { return !m_pending.empty(); }
    bool isPending(int row) const { return m_pending.count(row) != 0; }
    // Writes each pending note in its own transaction; a note whose write
    // fails stays pending. Returns false with the first error in *error.
    bool flushPending(QString* error);

private:
    BookTable() = default;
    void load();

    QString m_path;
    std::unique_ptr<Database> m_db;
    std::vector<int> m_ids;
    std::vector<int> m_pages;
    // Bodies and labels are read-only: kept as UTF-8 in one buffer each.
    QByteArray m_bodyText;
    std::vector<qsizetype> m_bodyStart; // rowCount() + 1 offsets
    std::vector<char> m_bodyNull;
    QByteArray m_romanText;
    std::vector<qsizetype> m_romanStart;
    std::vector<char> m_romanNull;
    std::vector<QString> m_notes; // a null QString for a Null note
    FoldedColumn m_foldedBodies;
    mutable FoldedColumn m_foldedNotes;
    mutable bool m_notesFolded = false;
    std::map<int, QString> m_pending; // row -> text
};
