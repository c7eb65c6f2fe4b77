// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts of the query: the statement built from the seven terms and their
// connectors, and the count message. Kept apart from the dialog so each rule
// can be checked on its own.

#include <QString>
#include <array>

namespace QueryStatement {
inline constexpr int kTerms = 7;
using Terms = std::array<QString, kTerms>;
using Connectors = std::array<QString, kTerms - 1>; // connector k joins term k + 1

// SELECT * FROM tblMain WHERE body LIKE "*term*" [AND|OR body LIKE "*term*"]...
// in box order, without parentheses: empty terms are left out with their
// connector, each double quote of a term is doubled so the term stays one
// literal, and a connector is AND unless it reads OR. The first term is
// always put in, empty or not (the dialog refuses an empty one before).
QString build(const Terms& terms, const Connectors& connectors);

// The count message: "Query Results:", the count, and where the list of headers is.
QString numberFoundMessage(int count);

// The message of a failed run: the lead-in, two line feeds, the reason.
QString errorMessage(const QString& reason);
}
