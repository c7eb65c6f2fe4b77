// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parsed form of a criteria: the tree the parser (CriteriaParser.cpp)
// builds and the evaluator (Criteria.cpp) walks. Private to those two files.

#include "BookField.h"
#include "Criteria.h"
#include "LikePattern.h"

#include <QString>
#include <QStringView>
#include <memory>
#include <optional>
#include <vector>

namespace CriteriaDetail {

enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge };

// A text reads as a number when it is a plain decimal (blanks around it
// allowed): "40", "-3", "2.5", "1e3".
inline std::optional<double> numericValue(QStringView text)
{
    const QStringView s = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto isDigit = [&](qsizetype at) { return at < n && s[at] >= u'0' && s[at] <= u'9'; };
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (isDigit(i))
        ++i, ++digits;
    if (i < n && s[i] == u'.') {
        ++i;
        while (isDigit(i))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        if (!isDigit(i))
            return std::nullopt;
        while (isDigit(i))
            ++i;
    }
    if (i != n)
        return std::nullopt;
    bool ok = false;
    const double value = s.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

struct Operand {
    enum class Kind { Field, Number, Text, Null };
    Kind kind = Kind::Null;
    BookField field = BookField::ID;
    double number = 0;
    QString text; // Text: as written
    QString folded; // Text: folded once, for the comparisons
    std::optional<double> numeric; // Text: its value when it reads as a number

    bool isField() const { return kind == Kind::Field; }
};

} // namespace CriteriaDetail

struct Criteria::Node {
    enum class Kind { And, Or, Not, Compare, Like, IsNull };
    Kind kind = Kind::And;
    std::vector<std::unique_ptr<Node>> children; // And, Or; Not has one
    CriteriaDetail::CompareOp op = CriteriaDetail::CompareOp::Eq;
    CriteriaDetail::Operand left; // Compare, Like, IsNull
    CriteriaDetail::Operand right; // Compare
    std::optional<LikePattern> pattern; // Like
    bool negated = false; // IsNull: IS NOT NULL
};
