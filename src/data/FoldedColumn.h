#pragma once
// One text column of the book, case-folded into a single UTF-8 buffer with a
// NUL after each row, so that a plain substring can be found in every row with
// one pass of a substring search and a hit never spans two rows.

#include <QByteArray>
#include <vector>

class FoldedColumn {
public:
    FoldedColumn() = default;
    // Takes each row's raw UTF-8 text.
    void build(const std::vector<QByteArray>& rows);
    // Replaces one row's text (an edited note); the buffer is updated in place,
    // so searches and row() see the new text at once. A row out of range is
    // ignored.
    void setRow(int row, QByteArrayView utf8);
    int rowCount() const;
    // Marks (sets to 1) each row whose folded text contains foldedNeedle,
    // leaving the other marks as they are; marks grows to rowCount() if it is
    // shorter. An empty needle marks every row.
    void markRowsContaining(QByteArrayView foldedNeedle, std::vector<char>& marks) const;
    QByteArrayView row(int row) const; // the folded text of one row; empty out of range

private:
    std::vector<char> m_text; // every row folded, each followed by a NUL
    std::vector<qsizetype> m_starts; // where each row begins, then the end of m_text
};
