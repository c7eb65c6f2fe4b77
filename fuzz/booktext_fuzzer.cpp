// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the book text format that corvessa-book reads: any
// bytes either parse into sections that keep the format's promises, or are
// refused with a BookFormatError that names a line of the input.

#include "BookFormatError.h"
#include "BookParser.h"

#include <QByteArrayView>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Aborting rather than throwing matters here: most checks run inside the try block below, and an
// abort can't be caught on the way out, so libFuzzer keeps the input as a crash.
[[noreturn]] void broken(const char* promise)
{
    std::fprintf(stderr, "book parser broke a promise: %s\n", promise);
    std::abort();
}

// Counts one more than the newlines, so empty input has 1 line and "a\n" has 2; a line number past
// the end of the text is still in range.
int linesIn(QByteArrayView text)
{
    int lines = 1;
    for (char c : text)
        lines += c == '\n';
    return lines;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    const int lines = linesIn(text);
    int expectedId = 1;
    int lastPage = 1;
    int lastLine = 0;
    try {
        const int count = BookParser::parse(text, [&](const BookSection& section) {
            // The increment runs on every call, so after three sections expectedId is 4 and the
            // final count must be 3.
            if (section.id != expectedId++)
                broken("sections are numbered 1, 2, 3 in reading order");
            // Sections may share a page, but since lastPage starts at 1, page 0 fails.
            if (section.page < lastPage || section.page > BookParser::MaxPage)
                broken("pages run from 1 upwards and never go back");
            lastPage = section.page;
            if (section.line <= lastLine || section.line > lines)
                broken("each section is a later line of the input");
            lastLine = section.line;
            const QByteArrayView body = section.body;
            // Compares addresses, not contents: a body copied elsewhere fails even if its text
            // matches.
            if (body.data() < text.data() || body.data() + body.size() > text.data() + text.size())
                broken("a body is a slice of the input");
            if (body.contains('\n') || body.contains('\r') || body.contains('\0'))
                broken("a body holds no line end and no NUL");
            if (!QUtf8StringView(body).isValidUtf8())
                broken("a body is well-formed UTF-8");
            if (section.label && (section.label->contains('\n') || section.label->isEmpty()))
                broken("a label is one non-empty line");
        });
        // Input without a section must be refused by throwing, as a returned 0 fails.
        if (count != expectedId - 1 || count < 1)
            broken("the count returned is the number of sections handed over");
    } catch (const BookFormatError& error) {
        if (error.line() < 0 || error.line() > lines || std::strlen(error.what()) == 0)
            broken("an error names a line of the input and says what is wrong");
    }
    return 0;
}
