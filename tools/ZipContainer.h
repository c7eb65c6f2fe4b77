// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The zip container of an EPUB, ODT or DOCX file, read through libzip. Parts
// are found by their path inside the container; a path that would lead out of
// it is refused, and no part is expanded beyond the import limits, however
// small it claims to be.

#include <QByteArray>
#include <QString>
#include <memory>

class ZipContainer {
public:
    // Throws BookError when the bytes are not a readable zip archive.
    explicit ZipContainer(const QByteArray& bytes);
    ~ZipContainer();
    ZipContainer(const ZipContainer&) = delete;
    ZipContainer& operator=(const ZipContainer&) = delete;

    bool contains(const QString& path) const;
    // The part's bytes; throws BookError when it is missing, damaged or too large.
    QByteArray read(const QString& path);

    // A reference inside the container (as an OPF or a rels file writes it,
    // percent-encoded, relative to the folder of the part that names it) made a
    // part's path. Throws BookError for a path that leaves the container.
    static QString resolve(const QString& baseFolder, const QString& reference);
    // The folder part of a part's path, with its trailing slash ("" at the root).
    static QString folderOf(const QString& path);

private:
    struct Archive;
    std::unique_ptr<Archive> m_archive;
    qint64 m_expanded = 0;
};
