// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A text file the reader asked for could not be written; the file named is
// left as it was.

#include <QString>
#include <stdexcept>

class TextFileError : public std::runtime_error {
public:
    TextFileError(QString path, QString reason)
        : std::runtime_error((path + QStringLiteral(": ") + reason).toStdString())
        , m_path(std::move(path))
        , m_reason(std::move(reason))
    {
    }

    QString path() const { return m_path; }
    QString reason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};
