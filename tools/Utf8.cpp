// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utf8.h"

// Walks the text one sequence at a time: the lead byte fixes the length and the smallest code
// point allowed, and each continuation byte adds six bits. The index moves on only after a whole
// sequence has passed, so a failure reports the offset of its lead byte. columnOf relies on text
// checked this way.
qsizetype invalidUtf8At(QByteArrayView text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length;
        char32_t codePoint;
        char32_t smallest;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1F;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codePoint = lead & 0x0F;
            smallest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07;
            smallest = 0x10000;
        } else {
            return i;
        }
        if (size - i < length)
            return i;
        for (int k = 1; k < length; ++k) {
            const unsigned next = bytes[i + k];
            if ((next & 0xC0) != 0x80)
                return i;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Overlong forms and surrogates have the right byte shape, so the decoded value must tell:
        // E0 80 AF gives 0x2F, below 0x800.
        if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return i;
        i += length;
    }
    return -1;
}

int columnOf(QByteArrayView line, qsizetype offset)
{
    int column = 1;
    for (qsizetype i = 0; i < offset; ++i) {
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80)
            ++column;
    }
    return column;
}
