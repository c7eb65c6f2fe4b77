// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// UTF-8 checks shared by the readers of book text and CSV.

#include <QByteArrayView>

// The offset of the first byte that does not start a well-formed UTF-8
// sequence (overlong forms, surrogates and code points above U+10FFFF
// included), or -1 when the whole text is well formed.
qsizetype invalidUtf8At(QByteArrayView text);

// Column of a byte offset, counting characters from 1 (the bytes before it
// are well-formed UTF-8).
int columnOf(QByteArrayView line, qsizetype offset);
