// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookmarkSlots.h"

#include "RecordCursor.h"

#include <limits>

namespace BookmarkSlots {

qint64 leadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 number = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        // Far past any record ID; what matters is only that it stays large.
        number = std::min<qint64>(
            number * 10 + text.at(i).digitValue(), std::numeric_limits<qint32>::max() * 2LL);
    }
    return negative ? -number : number;
}

std::optional<int> lowestFree(const Bookmarks& slots)
{
    for (int n = 0; n < kUsable; ++n) {
        if (slots[size_t(n)].Text.isEmpty())
            return n;
    }
    return std::nullopt;
}

QString menuCaption(const BookmarkSlot& slot)
{
    QString caption = slot.Section + QLatin1Char(' ') + slot.Text;
    // The reader's "&" is a character of the description, not a menu mnemonic.
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    // A menu entry is one line, and a tab in it would put the rest in the
    // shortcut column: a pasted tab or line break shows as a blank.
    for (QChar& c : caption) {
        if (c == u'\t' || c == u'\n' || c == u'\r' || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return caption;
}

BookmarkSlot forCurrentSection(const RecordCursor& cursor, const QString& description)
{
    BookmarkSlot slot;
    slot.Text = description.trimmed();
    slot.Page = QString::number(cursor.page());
    slot.Section = cursor.roman().trimmed();
    // A section without a label is kept as one blank, so the menu entry still
    // has its two parts.
    if (slot.Section.isEmpty())
        slot.Section = QStringLiteral(" ");
    slot.ID = QString::number(cursor.id());
    return slot;
}

std::optional<int> recordId(const BookmarkSlot& slot)
{
    bool ok = false;
    const int id = slot.ID.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

BookmarkSlot emptied()
{
    return BookmarkSlot { QString(), QString(), QString(), QStringLiteral("-1") };
}
}
