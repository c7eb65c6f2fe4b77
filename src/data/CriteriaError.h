// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A criteria string or statement that does not parse, or a malformed pattern.

#include <QString>
#include <stdexcept>

class CriteriaError : public std::runtime_error {
public:
    explicit CriteriaError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};
