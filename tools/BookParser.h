// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the book text format (docs/book-format.md) and hands each section to a
// sink in reading order, refusing malformed input with a BookFormatError.

#include "BookSection.h"

#include <QByteArrayView>
#include <functional>

class BookParser {
public:
    using Sink = std::function<void(const BookSection&)>;

    // Record IDs are 16-bit signed integers in the program; pages are held the same way.
    static constexpr int MaxSections = 32767;
    static constexpr int MaxPage = 32767;

    // Returns the number of sections. Throws BookFormatError; whatever the sink
    // throws passes through unchanged.
    static int parse(QByteArrayView text, const Sink& sink);
};
