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

// The 0-based start to select for the find text in the page box's text, or
// -1 when nothing is to be highlighted: a find text of one character or none,
// no occurrence, or an occurrence only at the very first character.
int highlightStart(const QString& boxText, const QString& findText);
}
