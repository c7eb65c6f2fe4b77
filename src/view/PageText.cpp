// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageText.h"

#include "Prompter.h"
#include "TextCut.h"

// Builds the strings and offsets a page display needs from the arguments alone, without touching a
// widget or any shared state.
QString PageText::limit(const QString& built)
{
    if (built.size() <= kMaxLength)
        return built;
    // The notice is added after the cut, so a shortened text ends up longer than kMaxLength.
    return firstUnits(built, kMaxLength).toString() + QStringLiteral("\r\n\r\n")
        + QStringLiteral("-----------------") + QStringLiteral("\r\n")
        + QStringLiteral(
            "WARNING: You requested more than 32,000 characters, which is more than can be displayed. "
            "This output has been truncated to 31500 characters.");
}

QString PageText::caption(const QString& roman, int fromPage, const QString& toPage, bool queryActive)
{
    QString caption = kTitle;
    if (!roman.isEmpty())
        caption += QStringLiteral(" - Section: ") + roman;
    // toPage arrives as text and is parsed before the comparison: with fromPage 40, "40" gives
    // "p.40" and "41" gives "pp.40-41". Text that is no number also takes the range form, unless a
    // query is active.
    bool toIsNumber = false;
    const int to = toPage.trimmed().toInt(&toIsNumber);
    if ((toIsNumber && to == fromPage) || queryActive)
        return caption + QStringLiteral("  p.") + QString::number(fromPage);
    return caption + QStringLiteral("  pp.") + QString::number(fromPage) + QLatin1Char('-') + toPage;
}

int PageText::occurrenceStart(const QString& boxText, const QString& text)
{
    if (text.isEmpty())
        return -1;
    const int start = int(boxText.indexOf(text, 0, Qt::CaseInsensitive));
    return start > 0 ? start : -1;
}

int PageText::highlightStart(const QString& boxText, const QString& findText)
{
    return findText.size() <= 1 ? -1 : occurrenceStart(boxText, findText);
}
