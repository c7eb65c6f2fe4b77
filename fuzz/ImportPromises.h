// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every importer promises of the book it hands on, whatever the input:
// checked by the fuzz targets of the document and scripture readers.

#include "BookError.h"
#include "BookFormatError.h"
#include "BookRecord.h"

#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <vector>

[[noreturn]] inline void brokenPromise(const char* promise)
{
    std::fprintf(stderr, "an importer broke a promise: %s\n", promise);
    std::abort();
}

inline void checkImported(const std::vector<BookRecord>& records)
{
    if (records.empty())
        brokenPromise("an empty book is refused, not handed on");
    qint64 lastPage = 1;
    for (size_t i = 0; i < records.size(); ++i) {
        const BookRecord& record = records[i];
        if (record.id != qint64(i) + 1 || record.id > 32767)
            brokenPromise("sections are numbered 1, 2, 3 and fit a 16-bit ID");
        if (record.page < lastPage || record.page > 32767)
            brokenPromise("pages run from 1 upwards and never go back");
        lastPage = record.page;
        if (!record.body || record.body->isEmpty())
            brokenPromise("every section has text");
        const QByteArray& body = *record.body;
        if (body.startsWith(' ') || body.endsWith(' ') || body.contains("  ") || body.contains('\n')
            || body.contains('\0'))
            brokenPromise("blanks are single, inside the text, and no line breaks remain");
        if (!QUtf8StringView(body).isValidUtf8()
            || (record.roman && !QUtf8StringView(*record.roman).isValidUtf8()))
            brokenPromise("every text is well-formed UTF-8");
        if (record.note)
            brokenPromise("an imported section carries no note");
    }
}

// Runs one importer on the input: it either hands on a book that keeps the
// promises or refuses with a message.
template <typename Import> void tryImport(Import import)
{
    try {
        checkImported(import());
    } catch (const BookError& error) {
        if (error.message().isEmpty())
            brokenPromise("a refusal says why");
    } catch (const BookFormatError& error) {
        if (error.message().isEmpty() || error.line() < 0)
            brokenPromise("a refusal says why and where");
    }
}
