// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The criteria dialect of the record cursor: comparisons of the book's fields
// with '=' (and <>, <, <=, >, >=), LIKE with the classic desktop-database
// wildcards, IS [NOT] NULL, AND, OR, NOT and parentheses. Parsed and evaluated
// by our own code: nothing of a criteria ever reaches SQLite.

#include "CriteriaTable.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class Criteria {
public:
    // Parses a criteria such as "page = 40" or "body LIKE '*unity*'".
    // Throws CriteriaError when it is malformed.
    static Criteria parse(const QString& text);

    // A record source: "tblMain" gives no criteria (the whole table);
    // "SELECT * FROM tblMain WHERE <criteria>" gives its criteria.
    // Throws CriteriaError for anything else.
    static std::optional<Criteria> parseRecordSource(const QString& source);

    // Sets marks[row] to 1 for each matching row and 0 for the others;
    // marks is resized to table.rowCount().
    void evaluate(const CriteriaTable& table, std::vector<char>& marks) const;
    // The same over the rows [first, end) only: marks[0] stands for row
    // first. With only (indexed the same way), just the rows set in it are
    // looked at; the others are left out.
    void evaluateRows(const CriteriaTable& table, int first, int end, std::vector<char>& marks,
        const char* only = nullptr) const;
    // The first row of [first, end) that matches (the last, going back), or
    // -1: the first (last) that evaluateRows marks. A find of plain text
    // ("body LIKE '*lord*'") looks no further than its hit.
    int findRow(const CriteriaTable& table, int first, int end, bool forward) const;
    bool matchesRow(const CriteriaTable& table, int row) const;
    // Whether any comparison names the field.
    bool reads(BookField field) const;

    Criteria(Criteria&&) noexcept;
    Criteria& operator=(Criteria&&) noexcept;
    ~Criteria();

    struct Node;

private:
    explicit Criteria(std::unique_ptr<Node> root);
    std::unique_ptr<Node> m_root;
};
