// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One section of a book as the parser hands it to the writer: its place in
// reading order, its page and label, and its text.

#include <QByteArrayView>
#include <optional>

struct BookSection {
    int id = 0; // 1, 2, 3 … in reading order
    int page = 0;
    QByteArrayView body; // UTF-8; valid only while the section is being handled
    std::optional<QByteArrayView> label; // no value: the section has no label (NULL)
    int line = 0; // the input line that holds the body
};
