// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The display settings of the whole run, the bookmark slots and the feast
// community name: everything the settings store keeps between runs.

#include <QString>
#include <QStringList>
#include <array>

// 0x00BBGGRR, as stored.
using OleColor = quint32;

struct DisplaySettings {
    QString FontName = QStringLiteral("Times New Roman");
    qint16 FontSize = 12;
    bool FontBold = false;
    bool FontItalic = false;
    qint16 ParagraphsPerPage = 4; // 1 to 10
    OleColor ForeColor = 16777215; // white
    OleColor BackColor = 16711680; // blue
    qint16 NoteHeight = 500; // twips
    bool ViewNote = true;
};

struct BookmarkSlot {
    QString Text; // description
    QString Section; // roman label
    QString Page;
    QString ID; // "-1" once the edit dialog empties a slot
};

inline constexpr int kBookmarkSlots = 10;
using Bookmarks = std::array<BookmarkSlot, kBookmarkSlots>;

inline const QString kDefaultCommunityName
    = QStringLiteral("The Local Spiritual Assembly of the Bah\u00e1'\u00eds of ");

// Everything the settings store reads and writes.
struct StoredSettings {
    DisplaySettings display;
    QString communityName = kDefaultCommunityName;
    Bookmarks bookmarks;
    // The books opened last, the latest first (full paths), at most kRecentBooks.
    QStringList recentBooks;
    static constexpr int kRecentBooks = 5;
};
