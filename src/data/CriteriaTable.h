// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What evaluating a criteria reads: the rows of the book table. BookTable
// implements it; tests use small tables of their own.

#include "BookField.h"
#include "FoldedColumn.h"

#include <QString>

class CriteriaTable {
public:
    virtual ~CriteriaTable() = default;
    virtual int rowCount() const = 0;
    virtual int intValue(BookField field, int row) const = 0; // ID, Page
    // Body, Note, Roman; a null QString stands for a Null value.
    virtual QString textValue(BookField field, int row) const = 0;
    // Body and Note: the column case-folded for fast substring search.
    virtual const FoldedColumn& folded(BookField field) const = 0;
};
