// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real main window over a fixture book, with its reading view and the
// notes controller wired as the program wires them, and a settings store in
// a folder of its own.

#include "Notes.h"
#include "ReadingHarness.h"
#include "SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <memory>

struct NotesHarness : ReadingHarness {
    // `bookmarks` stand for what the settings store loaded at start-up.
    explicit NotesHarness(const std::vector<FixtureSection>& sections, const Bookmarks& bookmarks = {})
        : ReadingHarness(sections)
        , store(book.folder() + QStringLiteral("/settings/vorlend.ini"))
    {
        ctx.store = &store;
        ctx.settings.bookmarks = bookmarks;
        start([this] {
            notes = std::make_unique<Notes>(ctx, reading, *window, NotesWidgets::of(window->controls()));
        });
    }

    Bookmarks& bookmarks() { return ctx.settings.bookmarks; }
    QAction* entry(int index) { return window->controls().mnuBookMark[size_t(index)]; }

    SettingsStore store;
    std::unique_ptr<Notes> notes;
};

// Eight sections with notes to search: "Unity" only capitalised in 2, lower
// case in 3 (twice) and 7, an apostrophe in 5, an empty note in 4, no label
// on 8.
inline std::vector<FixtureSection> notedBook()
{
    const struct {
        int page;
        const char* roman; // null for none
        const char* note; // null for none
    } rows[] = { { 1, "1", nullptr }, { 1, "1", "The Unity of all" }, { 2, "1", "unity and more unity" },
        { 2, "2", "" }, { 3, "2", "It's a reader's note" }, { 3, "2", nullptr },
        { 4, "3", "Seek unity here" }, { 4, nullptr, nullptr } };
    std::vector<FixtureSection> sections;
    int id = 0;
    for (const auto& row : rows)
        sections.push_back({ row.page, QStringLiteral("Section %1 text.").arg(++id),
            row.roman ? QString::fromLatin1(row.roman) : QString(),
            row.note ? QString::fromLatin1(row.note) : QString() });
    return sections;
}

// A slot as the add dialog fills it.
inline BookmarkSlot slotFor(int id, const QString& text, const QString& section, int page)
{
    return BookmarkSlot { text, section, QString::number(page), QString::number(id) };
}
