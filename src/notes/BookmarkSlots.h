// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules of the nine bookmark slots that the menu and both bookmark
// dialogs share: which slot is free, what the menu shows for one, how a slot
// is filled from a section, and the number a slot's ID text stands for.

#include "DisplaySettings.h"

#include <QString>
#include <optional>

class RecordCursor;

namespace BookmarkSlots {
// Slots 0 to 8 are the reader's; slot 9 is kept in the settings but never used.
inline constexpr int kUsable = 9;

// The number at the start of a text, blanks before it skipped, anything
// after it ignored: "137" and " 137 abc" give 137, "" and "abc" give 0.
qint64 leadingNumber(const QString& text);

// The lowest of slots 0 to 8 without a description, if any.
std::optional<int> lowestFree(const Bookmarks& slots);

// The menu entry of a filled slot: its section, a blank, its description.
QString menuCaption(const BookmarkSlot& slot);

// The slot for the cursor's current section with the given description.
BookmarkSlot forCurrentSection(const RecordCursor& cursor, const QString& description);

// The record ID a slot jumps to; none when its ID text is not a whole number.
std::optional<int> recordId(const BookmarkSlot& slot);

// The state of a slot the edit dialog has emptied.
BookmarkSlot emptied();
}
