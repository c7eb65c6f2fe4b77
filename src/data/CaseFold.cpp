// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaseFold.h"

#include <QChar>

#include <cstring>

namespace {

// Written as plain loops over whole arrays so that the compiler vectorizes
// them: the ASCII path carries the whole book at start-up. The subtractions
// stay in the narrow type so that the vector code works on bytes (or 16-bit
// units), not on ints.
inline char lowerAscii(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    const unsigned char d = static_cast<unsigned char>(u - 'A');
    return static_cast<char>(u + (d < 26 ? 32 : 0));
}

bool allBelow0x80(const char16_t* text, qsizetype size)
{
    char16_t bits = 0;
    for (qsizetype i = 0; i < size; ++i)
        bits |= text[i];
    return bits < 0x80;
}

qsizetype countNonAscii(const char16_t* text, qsizetype size)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < size; ++i)
        count += text[i] >= 0x80 ? 1 : 0;
    return count;
}

bool sixteenAscii(const char16_t* text)
{
    quint64 words[4];
    std::memcpy(words, text, sizeof words);
    return ((words[0] | words[1] | words[2] | words[3]) & 0xFF80FF80FF80FF80ull) == 0;
}

void lowerAsciiInto(const char16_t* text, qsizetype size, char* out)
{
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = text[i];
        const char16_t d = static_cast<char16_t>(u - u'A');
        out[i] = static_cast<char>(u + (d < 26 ? 32 : 0));
    }
}

char* putUtf8(char* out, char32_t c)
{
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace

namespace CaseFold {

char32_t foldCodePoint(char32_t c)
{
    if (c < 0x80)
        return (c - U'A' < 26u) ? c + 32 : c;
    if (c > 0x10FFFF)
        return c;
    const char32_t folded = QChar::toCaseFolded(c);
    // Unicode keeps simple folding within a plane; hold to that even if a
    // future table did not, so lengths in UTF-16 units never change.
    return ((folded > 0xFFFF) == (c > 0xFFFF)) ? folded : c;
}

bool isAscii(QByteArrayView bytes)
{
    const char* data = bytes.data();
    unsigned char bits = 0;
    for (qsizetype i = 0, n = bytes.size(); i < n; ++i)
        bits |= static_cast<unsigned char>(data[i]);
    return bits < 0x80;
}

QString fold(QStringView text)
{
    QString result(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    const char16_t* in = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = in[i];
        if (u < 0x80) {
            out[i] = (char16_t(u - u'A') < 26u) ? char16_t(u + 32) : u;
        } else if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(in[i + 1])) {
            const char32_t folded = foldCodePoint(QChar::surrogateToUcs4(u, in[i + 1]));
            out[i] = QChar::highSurrogate(folded);
            out[i + 1] = QChar::lowSurrogate(folded);
            ++i;
        } else {
            out[i] = static_cast<char16_t>(foldCodePoint(u));
        }
    }
    return result;
}

QByteArray foldToUtf8(QStringView text)
{
    const char16_t* in = text.utf16();
    const qsizetype size = text.size();
    if (allBelow0x80(in, size)) {
        QByteArray result(size, Qt::Uninitialized);
        lowerAsciiInto(in, size, result.data());
        return result;
    }
    const qsizetype nonAscii = countNonAscii(in, size);
    // A unit beyond ASCII takes at most three bytes (a surrogate pair four),
    // and folding never moves a character to another plane.
    QByteArray result(size + 2 * nonAscii, Qt::Uninitialized);
    char* out = result.data();
    for (qsizetype i = 0; i < size; ++i) {
        // Runs of ASCII go sixteen at a time, as in the all-ASCII case.
        while (i + 16 <= size && sixteenAscii(in + i)) {
            lowerAsciiInto(in + i, 16, out);
            i += 16;
            out += 16;
        }
        if (i == size)
            break;
        const char16_t u = in[i];
        if (u < 0x80) {
            *out++ = lowerAscii(static_cast<char>(u));
        } else if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(in[i + 1])) {
            out = putUtf8(out, foldCodePoint(QChar::surrogateToUcs4(u, in[i + 1])));
            ++i;
        } else if (QChar::isSurrogate(u)) {
            *out++ = '?'; // as QString::toUtf8 writes it
        } else {
            out = putUtf8(out, foldCodePoint(u));
        }
    }
    result.truncate(out - result.constData());
    return result;
}

QByteArray foldUtf8(QByteArrayView utf8)
{
    if (isAscii(utf8)) {
        QByteArray result(utf8.size(), Qt::Uninitialized);
        const char* in = utf8.data();
        char* out = result.data();
        for (qsizetype i = 0, n = utf8.size(); i < n; ++i)
            out[i] = lowerAscii(in[i]);
        return result;
    }
    return foldToUtf8(QString::fromUtf8(utf8));
}

} // namespace CaseFold
