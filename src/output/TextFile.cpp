// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextFile.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

namespace {
QString withCrLf(const QString& text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QString result = text;
    result.replace(lineEnd, QStringLiteral("\r\n"));
    return result;
}

bool isUtf8OrAscii(const QByteArray& codeset)
{
    const QByteArray name = codeset.toUpper();
    return name.isEmpty() || name == "UTF-8" || name == "UTF8" || name == "ANSI_X3.4-1968" || name == "ASCII"
        || name == "US-ASCII" || name == "646" || name == "POSIX" || name == "C";
}

// Converts UTF-8 into codeset; false when the set lacks a character of the
// text or the system cannot convert into it.
bool convert(const QByteArray& utf8, const QByteArray& codeset, QByteArray& out)
{
    iconv_t cd = ::iconv_open(codeset.constData(), "UTF-8");
    if (cd == iconv_t(-1))
        return false;
    QByteArray input = utf8;
    out = QByteArray(input.size() * 4 + 16, Qt::Uninitialized);
    char* in = input.data();
    size_t inLeft = size_t(input.size());
    char* to = out.data();
    size_t outLeft = size_t(out.size());
    const size_t done = ::iconv(cd, &in, &inLeft, &to, &outLeft);
    bool ok = done != size_t(-1) && inLeft == 0;
    // A conversion the system would do by guessing (a non-reversible one)
    // counts as lost.
    ok = ok && done == 0;
    if (ok)
        ok = ::iconv(cd, nullptr, nullptr, &to, &outLeft) != size_t(-1);
    ::iconv_close(cd);
    if (ok)
        out.truncate(qsizetype(to - out.data()));
    return ok;
}
}

QByteArray encodeTextFile(const QString& text, const QByteArray& codeset)
{
    const QByteArray set = codeset.isEmpty() ? QByteArray(::nl_langinfo(CODESET)) : codeset;
    const QByteArray utf8 = withCrLf(text).toUtf8();
    if (isUtf8OrAscii(set))
        return utf8;
    QByteArray legacy;
    if (convert(utf8, set, legacy))
        return legacy;
    return utf8;
}

void writeTextFile(const QString& path, const QString& text)
{
    const QByteArray bytes = encodeTextFile(text);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw TextFileError(path, file.errorString());
    // QSaveFile's commit() does not see a failure of the buffered bytes'
    // final write (a full disk), and would put an empty file in the old one's
    // place: the flush is checked here, and fsync brings out what a file
    // system that allocates late reports only then.
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        const QString reason = file.error() != QFileDevice::NoError
            ? file.errorString()
            : QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        throw TextFileError(path, reason);
    }
    if (!file.commit())
        throw TextFileError(path, file.errorString());
}
