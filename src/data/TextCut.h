// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Cutting a text the reader sees without parting a character outside the
// basic plane (a surrogate pair: an emoji, a rare CJK ideograph), which would
// show as a broken glyph and be written to a file as '?'; and trimming the
// blanks the reader typed, and nothing else.

#include <QString>
#include <QStringView>

// The first count characters, a surrogate pair counting as one.
inline QStringView firstCharacters(QStringView text, qsizetype count)
{
    qsizetype units = 0;
    for (qsizetype taken = 0; taken < count && units < text.size(); ++taken) {
        const bool pair
            = text[units].isHighSurrogate() && units + 1 < text.size() && text[units + 1].isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.left(units);
}

// At most the first units UTF-16 units: one fewer where the last would be
// the first half of a pair.
inline QStringView firstUnits(QStringView text, qsizetype units)
{
    if (text.size() <= units)
        return text;
    if (units > 0 && text[units - 1].isHighSurrogate() && text[units].isLowSurrogate())
        --units;
    return text.left(units);
}

// Without the blanks (U+0020) at either end. QString::trimmed() would also
// take a tab or a no-break space, which are text the reader looks for.
inline QString withoutOuterBlanks(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == QLatin1Char(' '))
        ++from;
    while (to > from && text[to - 1] == QLatin1Char(' '))
        --to;
    return text.sliced(from, to - from);
}
