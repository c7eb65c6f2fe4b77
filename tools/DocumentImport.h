// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Books made from documents: EPUB, OpenDocument Text, Word (.docx), HTML,
// Markdown and plain text. Each paragraph becomes a section labelled by the
// heading it stands under; the source's own page marks give the pages where
// it has them. Markup becomes plain text. Each function throws BookError (or
// BookFormatError with the line, for text) and returns nothing half-read.

#include "BookRecord.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace DocumentImport {
std::vector<BookRecord> epub(const QByteArray& bytes);
std::vector<BookRecord> odt(const QByteArray& bytes);
std::vector<BookRecord> docx(const QByteArray& bytes);
std::vector<BookRecord> html(const QByteArray& bytes, const QString& name);
std::vector<BookRecord> markdown(const QByteArray& bytes);
std::vector<BookRecord> plainText(const QByteArray& bytes);

// Refuses text that is not UTF-8 (or holds NUL), naming line and column.
void requireUtf8(QByteArrayView text);
}
