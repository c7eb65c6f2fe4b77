// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Input that is not a well-formed book text, with the line where it went
// wrong (0 when the fault is in the file as a whole, such as an empty book).

#include <QString>
#include <stdexcept>

class BookFormatError : public std::runtime_error {
public:
    BookFormatError(int line, const QString& message)
        : std::runtime_error(message.toStdString())
        , m_line(line)
    {
    }
    int line() const { return m_line; }
    QString message() const { return QString::fromStdString(what()); }

private:
    int m_line;
};
