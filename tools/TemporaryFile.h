// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A hidden file beside an output (the same folder, so the final rename stays
// on one file system) that becomes the output only once it is complete. It is
// locked while it lives, so a later run for the same output can tell the
// leftover of a killed run from a run still at work, and removes the former.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

enum class Existing {
    Refuse, // an existing output is kept: a book may hold a reader's notes
    Replace,
};

class TemporaryFile {
public:
    // Throws BookError when the file cannot be made.
    explicit TemporaryFile(const QString& outputPath);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile(); // removes the file unless it was published

    QString path() const { return QString::fromLocal8Bit(m_path); }
    void setMode(unsigned mode); // permission bits, such as those of the file replaced
    void write(QByteArrayView bytes); // appends; throws BookError
    void sync(); // throws BookError
    // Renames the file to the output; throws BookError (Refuse meeting an
    // existing output included), and the file is removed then.
    void publish(Existing existing);

    // Removes the file of the run in progress; safe in a signal handler.
    static void removeCurrent() noexcept;
    // Removes the leftovers of killed runs for this output; returns how many.
    static int removeStale(const QString& outputPath) noexcept;

private:
    QString m_output;
    QByteArray m_path;
    int m_fd = -1;
    bool m_published = false;
};

QString systemError(int error);
