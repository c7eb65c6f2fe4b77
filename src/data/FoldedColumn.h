#pragma once
// One text column of the book, case-folded into a single UTF-8 buffer with a
// NUL after each row, so that a plain substring can be found in every row with
// one memmem pass and a hit never spans two rows.

#include <QByteArray>
#include <vector>

class FoldedColumn {
public:
    FoldedColumn() = default;
    // Takes each row's raw UTF-8 text.
    void build(const std::vector<QByteArray>& rows);
    void setRow(int row, QByteArrayView utf8); // rebuilds lazily on next use
    int rowCount() const;
    // Marks (sets to 1) each row whose folded text contains foldedNeedle.
    // An empty needle marks every row.
    void markRowsContaining(QByteArrayView foldedNeedle, std::vector<char>& marks) const;
    QByteArrayView row(int row) const; // the folded text of one row
};
