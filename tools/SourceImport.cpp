// SPDX-License-Identifier: GPL-3.0-or-later
#include "SourceImport.h"

#include "BookError.h"
#include "DocumentImport.h"
#include "ImportedText.h"
#include "ScriptureImport.h"
#include "ZipContainer.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Gives the markup and USFM tests in read() a short, lower-cased copy, so "<HTML" and "<html"
// match alike. Whatever lies past the first 4096 bytes is not seen by those tests.
QByteArray lowerHead(const QByteArray& bytes)
{
    QByteArray head = bytes.left(4096).toLower();
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.mid(3);
    return head;
}

// A CSV book's header names page and body among its fields (or, written by a
// spreadsheet with semicolons or tabs, holds them in one field, which the
// CSV reader names as such).
bool looksLikeCsv(const QByteArray& bytes)
{
    // Only the first line counts, and at most 4096 bytes of it, so page and body further down the
    // file do not make it a CSV book. Trimming the line also drops the carriage return of a
    // Windows line end.
    QByteArray first = bytes.left(4096);
    if (first.startsWith("\xEF\xBB\xBF"))
        first = first.mid(3);
    const qsizetype end = first.indexOf('\n');
    if (end >= 0)
        first.truncate(end);
    first = first.trimmed().toLower();
    bool page = false;
    bool body = false;
    static const QRegularExpression separators(QStringLiteral("[,;\\t]"));
    for (QString field : QString::fromUtf8(first).split(separators)) {
        field = field.trimmed();
        // A lone quote both starts and ends with a quote, so the length check keeps it from being
        // taken for a pair. A header of "Page";"Body" in quotes yields page and body here.
        if (field.size() >= 2 && field.startsWith(u'"') && field.endsWith(u'"'))
            field = field.mid(1, field.size() - 2);
        page = page || field == QLatin1String("page");
        body = body || field == QLatin1String("body");
    }
    return page && body;
}

// One mark in the first 64 KB is enough: a heading such as "# One", a code fence, or a line made
// only of equals signs or of three or more hyphens. "#One" and "--" do not count.
bool looksLikeMarkdown(const QByteArray& bytes)
{
    static const QRegularExpression marks(QStringLiteral("(?m)^(#{1,6} \\S|```|~~~|(?:=+|-{3,})[ \\t]*$)"));
    return marks.match(QString::fromUtf8(bytes.left(65536))).hasMatch();
}

// Names the kind by the archive's entries, the declared mimetype coming first. It returns one of
// three names or throws, and read() relies on that when it takes what is neither EPUB nor Word for
// OpenDocument.
QString zipKind(ZipContainer& zip)
{
    QByteArray mimetype;
    if (zip.contains(QStringLiteral("mimetype")))
        mimetype = zip.read(QStringLiteral("mimetype")).trimmed();
    if (mimetype == "application/epub+zip" || zip.contains(QStringLiteral("META-INF/container.xml")))
        return QStringLiteral("EPUB");
    // content.xml decides only when no mimetype is given. An OpenDocument spreadsheet that
    // declares its type thus falls through to the error below that names it.
    if (mimetype == "application/vnd.oasis.opendocument.text"
        || (mimetype.isEmpty() && zip.contains(QStringLiteral("content.xml"))))
        return QStringLiteral("OpenDocument Text");
    if (zip.contains(QStringLiteral("[Content_Types].xml"))
        && (zip.contains(QStringLiteral("word/document.xml")) || zip.contains(QStringLiteral("_rels/.rels"))))
        return QStringLiteral("Word");
    if (mimetype.startsWith("application/vnd.oasis.opendocument."))
        throw BookError(QStringLiteral("an OpenDocument file of the kind %1, not a text document (.odt)")
                            .arg(QString::fromUtf8(mimetype)));
    throw BookError(QStringLiteral("a zip archive, but no EPUB, OpenDocument Text or Word document"));
}

}

// An empty result means the bytes are no zip at all; a zip of an unknown kind throws instead. The
// second signature is that of an archive without entries.
QString SourceImport::containerKind(const QByteArray& bytes)
{
    if (!bytes.startsWith("PK\x03\x04") && !bytes.startsWith("PK\x05\x06"))
        return QString();
    ZipContainer zip(bytes);
    return zipKind(zip);
}

// An existing file or folder of that very name wins over the module.
bool SourceImport::isSwordName(const QString& input)
{
    return input.startsWith(QLatin1String("sword:"), Qt::CaseInsensitive) && !QFileInfo::exists(input);
}

QByteArray SourceImport::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BookError(file.errorString());
    // A size beyond the limit is refused before a byte is read: a line of a
    // gigabyte is no paragraph of a book.
    if (file.size() > ImportLimits::MaxInputBytes)
        throw BookError(
            QStringLiteral("larger than the %1 MB an import reads").arg(ImportLimits::MaxInputBytes >> 20));
    // The size reported above can be too small, as for a pipe or a file still growing. Asking for
    // one byte more than the limit shows an overrun without reading the rest.
    QByteArray bytes = file.read(ImportLimits::MaxInputBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw BookError(file.errorString());
    if (bytes.size() > ImportLimits::MaxInputBytes)
        throw BookError(
            QStringLiteral("larger than the %1 MB an import reads").arg(ImportLimits::MaxInputBytes >> 20));
    return bytes;
}

// Tests run from the surest sign to the weakest, and the first match wins. No value means the
// input is left to the CSV path; BookError means it is refused. For a module or a folder, `bytes`
// is not looked at.
std::optional<SourceImport::Book> SourceImport::read(const QString& input, const QByteArray& bytes)
{
    if (isSwordName(input)) {
        Book book { QStringLiteral("SWORD module"), {}, {} };
        // Six is the length of the prefix: "sword:KJV" asks for the module "KJV".
        book.records = ScriptureImport::sword(input.mid(6), &book.warnings);
        return book;
    }
    if (input != QLatin1String("-") && QFileInfo(input).isDir())
        return Book { QStringLiteral("USFM"), ScriptureImport::usfmFolder(input), {} };

    if (const QString kind = containerKind(bytes); !kind.isEmpty()) {
        if (kind == QLatin1String("EPUB"))
            return Book { kind, DocumentImport::epub(bytes), {} };
        if (kind == QLatin1String("Word"))
            return Book { kind, DocumentImport::docx(bytes), {} };
        return Book { kind, DocumentImport::odt(bytes), {} };
    }
    // The length is given because the second signature begins with a zero byte: as a plain C
    // string it would be empty, and every input starts with an empty string.
    if (bytes.startsWith("SQLite format 3") || bytes.startsWith(QByteArray("\x00\x01\x00\x00", 4)))
        return std::nullopt; // the CSV path names these
    if (bytes.startsWith("%PDF-"))
        throw BookError(
            QStringLiteral("a PDF file, which holds pages rather than text; save the text from the "
                           "program that made it (as EPUB, ODT, HTML or plain text)"));
    if (bytes.startsWith("{\\rtf"))
        throw BookError(QStringLiteral("an RTF document; save it as ODT or DOCX"));
    if (bytes.startsWith("\xD0\xCF\x11\xE0"))
        throw BookError(QStringLiteral("an older Word (.doc) document; save it as DOCX or ODT"));

    const QByteArray head = lowerHead(bytes);
    const QByteArray start = head.trimmed();
    if (start.startsWith('<')) {
        // OSIS is tested before HTML, since it is XML that may hold "<p>" as well.
        if (head.contains("<osis"))
            return Book { QStringLiteral("OSIS"), ScriptureImport::osis(bytes, input), {} };
        if (head.contains("<html") || head.contains("<!doctype html") || head.contains("<body")
            || head.contains("<p>") || head.contains("<h1"))
            return Book { QStringLiteral("HTML"), DocumentImport::html(bytes, input), {} };
        throw BookError(QStringLiteral("an XML document that is neither OSIS nor XHTML"));
    }
    // The text is already trimmed and lower-cased, so leading blank lines and "\ID GEN" are
    // accepted. The space after the marker is required.
    static const QRegularExpression usfmStart(QStringLiteral("^\\\\(id|usfm|ide|h|mt1?|c) "));
    if (usfmStart.match(QString::fromUtf8(start.left(64))).hasMatch()
        || input.endsWith(QLatin1String(".usfm")) || input.endsWith(QLatin1String(".sfm")))
        return Book { QStringLiteral("USFM"), ScriptureImport::usfm(bytes, input), {} };
    // This comes before the Markdown test, as the body fields of a CSV book may themselves hold
    // headings or fences.
    if (looksLikeCsv(bytes))
        return std::nullopt;
    const QString suffix = QFileInfo(input).suffix().toLower();
    // A .txt name keeps a file plain text even when a line of hyphens in it looks like Markdown.
    if (suffix == QLatin1String("md") || suffix == QLatin1String("markdown")
        || (suffix != QLatin1String("txt") && looksLikeMarkdown(bytes)))
        return Book { QStringLiteral("Markdown"), DocumentImport::markdown(bytes), {} };
    if (suffix == QLatin1String("csv"))
        return std::nullopt;
    return Book { QStringLiteral("plain text"), DocumentImport::plainText(bytes), {} };
}
