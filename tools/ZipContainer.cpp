// SPDX-License-Identifier: GPL-3.0-or-later
#include "ZipContainer.h"

#include "BookError.h"
#include "ImportedText.h"

#include <QUrl>
#include <zip.h>

// Opens a zip archive held in memory and hands out its parts as bytes, with limits on the number
// of parts and on what they expand to. Archive keeps the buffer together with the libzip handles
// reading from it; its destructor body runs before the buffer is released. Callers turn a
// reference into a part's path with folderOf and resolve, then pass that to read. The expanded
// total runs over the container's whole life, so reading a part twice counts it twice.
struct ZipContainer::Archive {
    QByteArray bytes; // libzip reads from it in place
    zip_source_t* source = nullptr;
    zip_t* zip = nullptr;
    ~Archive()
    {
        // An open archive owns its source, and zip_discard releases both. The source is freed
        // separately only when opening the archive failed.
        if (zip)
            zip_discard(zip);
        else if (source)
            zip_source_free(source);
    }
};

ZipContainer::ZipContainer(const QByteArray& bytes)
    : m_archive(std::make_unique<Archive>())
{
    m_archive->bytes = bytes;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which stays owned by the QByteArray.
    m_archive->source = zip_source_buffer_create(
        m_archive->bytes.constData(), zip_uint64_t(m_archive->bytes.size()), 0, &error);
    if (m_archive->source)
        m_archive->zip = zip_open_from_source(m_archive->source, ZIP_RDONLY, &error);
    // Also reached when the source could not be made, since zip is still null then. The reason is
    // copied before zip_error_fini releases it, and m_archive cleans up the handles when the
    // exception leaves.
    if (!m_archive->zip) {
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw BookError(QStringLiteral("not a readable zip container: %1").arg(reason));
    }
    zip_error_fini(&error);
    if (zip_get_num_entries(m_archive->zip, 0) > ImportLimits::MaxContainerEntries)
        throw BookError(QStringLiteral("the container holds more than %1 parts, more than any book has")
                            .arg(ImportLimits::MaxContainerEntries));
}

// Defined here because unique_ptr needs the complete Archive type to delete it.
ZipContainer::~ZipContainer() = default;

bool ZipContainer::contains(const QString& path) const
{
    return zip_name_locate(m_archive->zip, path.toUtf8().constData(), 0) >= 0;
}

QByteArray ZipContainer::read(const QString& path)
{
    const zip_int64_t index = zip_name_locate(m_archive->zip, path.toUtf8().constData(), 0);
    if (index < 0)
        throw BookError(QStringLiteral("the container lacks its part %1").arg(path));
    zip_file_t* file = zip_fopen_index(m_archive->zip, zip_uint64_t(index), 0);
    if (!file)
        throw BookError(QStringLiteral("the part %1 cannot be read: %2")
                            .arg(path, QString::fromUtf8(zip_strerror(m_archive->zip))));
    // The sizes an archive states can lie, so the limit is kept on the bytes
    // the part really expands to.
    QByteArray out;
    char buffer[1 << 16];
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            const QString reason = QString::fromUtf8(zip_file_strerror(file));
            zip_fclose(file);
            throw BookError(QStringLiteral("the part %1 is damaged: %2").arg(path, reason));
        }
        if (got == 0)
            break;
        // Counted before appending, so the block that crosses a limit is never added to the
        // result.
        m_expanded += got;
        if (out.size() + got > ImportLimits::MaxInputBytes || m_expanded > ImportLimits::MaxExpandedBytes) {
            zip_fclose(file);
            throw BookError(
                QStringLiteral("the part %1 expands beyond %2 MB: a zip bomb, not a book")
                    .arg(path)
                    .arg((out.size() + got > ImportLimits::MaxInputBytes ? ImportLimits::MaxInputBytes
                                                                         : ImportLimits::MaxExpandedBytes)
                        >> 20));
        }
        out.append(buffer, qsizetype(got));
    }
    zip_fclose(file);
    return out;
}

// "OEBPS/text/a.xhtml" gives "OEBPS/text/", the form resolve takes as its base folder.
QString ZipContainer::folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

// With the base "OEBPS/text/", the reference "../images/a%20b.png#x" becomes "OEBPS/images/a
// b.png". A bare "#x" names no part and yields the base folder without its slash, "OEBPS/text".
QString ZipContainer::resolve(const QString& baseFolder, const QString& reference)
{
    QString target = reference;
    const qsizetype hash = target.indexOf(u'#');
    if (hash >= 0)
        target.truncate(hash);
    // The fragment is cut off before decoding, so an encoded %23 stays in the name. Decoding comes
    // before the checks and the split, so an encoded ".." or slash is treated like a plain one.
    target = QUrl::fromPercentEncoding(target.toUtf8());
    if (target.contains(u'\\') || target.contains(QChar(0)))
        throw BookError(QStringLiteral("the path \"%1\" is not a path inside the container").arg(reference));
    const bool absolute = target.startsWith(u'/');
    QStringList parts;
    if (!absolute)
        parts = baseFolder.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : target.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // Going up may use up the base's folders; only a step above the container's root is
            // refused.
            if (parts.isEmpty())
                throw BookError(QStringLiteral("the path \"%1\" leads outside the container").arg(reference));
            parts.removeLast();
            continue;
        }
        parts << part;
    }
    // Refuses references with a URL scheme, such as "http:". A scheme of one letter passes, so
    // "c:x" is taken as a part's name.
    if (target.contains(u':') && QUrl(reference).isValid() && !QUrl(reference).scheme().isEmpty()
        && QUrl(reference).scheme().size() > 1)
        throw BookError(QStringLiteral("the path \"%1\" leads outside the container").arg(reference));
    return parts.join(u'/');
}
