// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Case folding for letter-case-blind matching. Every character is folded on
// its own (simple case folding: one character in, one out), so folded text
// keeps its length in UTF-16 units; ASCII takes a byte-wise fast path.

#include <QByteArray>
#include <QString>

namespace CaseFold {
QString fold(QStringView text);
// The folded text as UTF-8; for pure ASCII input a byte-wise lower-casing.
// An unpaired surrogate becomes '?', as QString::toUtf8 writes it.
QByteArray foldToUtf8(QStringView text);
// Folds UTF-8 text; malformed sequences become U+FFFD.
QByteArray foldUtf8(QByteArrayView utf8);

// The simple case folding of one code point. Never leaves its plane, so a
// folded character takes as many UTF-16 units as the original.
char32_t foldCodePoint(char32_t c);

// True when every byte is below 0x80.
bool isAscii(QByteArrayView bytes);
}
