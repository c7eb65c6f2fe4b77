// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sections that carry a note, for a reader who takes the notes out of the
// program: as CSV (ID, page, roman, body, note) or as a Markdown document.

#include "BookRecord.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace NotesOutput {
enum class Format { Csv, Markdown };

// The records that carry a note, in reading order.
std::vector<BookRecord> noted(const std::vector<BookRecord>& records);

QByteArray csv(const std::vector<BookRecord>& noted);
// title: the heading, such as the book's file name.
QByteArray markdown(const std::vector<BookRecord>& noted, const QString& title);
}
