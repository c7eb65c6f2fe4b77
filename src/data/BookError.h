// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A book file that cannot be opened or is not a book, or a failed note write.

#include <QString>
#include <stdexcept>

class BookError : public std::runtime_error {
public:
    explicit BookError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};
