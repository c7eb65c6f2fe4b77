// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pure rules of a composed page: the length cut, the caption and where
// the find text is highlighted. Kept apart from the window so each rule can
// be checked on its own.

#include <QString>

namespace PageText {
inline constexpr int kMaxLength = 31500;

// Joins nothing; cuts a built page text longer than kMaxLength and appends
// the warning block.
QString limit(const QString& built);

// "Corvessa - Section: 12  pp.40-41", "Corvessa  p.40", ...
QString caption(const QString& roman, int fromPage, const QString& toPage, bool queryActive);

// Where the page shows a text it was asked for: the 0-based start of its
// first occurrence in the page box's text, without regard to case, or -1
// when there is none, or only at the very first character (a page is never
// shown with its opening selected).
int occurrenceStart(const QString& boxText, const QString& text);

// The same for the find text after a page is composed, where a find text
// of one character or none highlights nothing.
int highlightStart(const QString& boxText, const QString& findText);
}
