#pragma once
// The real main window over a fixture book, with its reading view and the
// notes controller wired as the program wires them, and a settings store in
// a folder of its own.

#include "AppContext.h"
#include "BookFixture.h"
#include "DataControl.h"
#include "Notes.h"
#include "PageView.h"
#include "RecordCursor.h"
#include "ScriptedPrompter.h"
#include "SettingsStore.h"
#include "ShowActive.h"
#include "frmMain.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <memory>

struct NotesHarness {
    // `bookmarks` stand for what the settings store loaded at start-up.
    explicit NotesHarness(const std::vector<FixtureSection>& sections, const Bookmarks& bookmarks = {})
        : book(sections)
        , store(book.folder() + QStringLiteral("/settings/vorlend.ini"))
    {
        ctx.prompter = &prompter;
        ctx.store = &store;
        ctx.bookPath = book.path();
        ctx.display().ParagraphsPerPage = 1;
        ctx.settings.bookmarks = bookmarks;
        window = std::make_unique<frmMain>(ctx);
        loaded = window->load();
        page = std::make_unique<PageView>(ctx,
            PageWidgets { window.get(), window->txtMain, window->txtNote, window->txtFind,
                &window->datMain->cursor(), [this] { window->applyDisplayToBoxes(); } });
        notes = std::make_unique<Notes>(ctx, *window);
        opened = page->open();
    }

    RecordCursor& cursor() { return window->datMain->cursor(); }
    Bookmarks& bookmarks() { return ctx.settings.bookmarks; }
    QAction* entry(int index) { return window->mnuBookMark[size_t(index)]; }

    // Puts the cursor on a section without any tool's help.
    void standOn(int id) { cursor().findFirst(QStringLiteral("ID = %1").arg(id)); }

    bool show() { return showActive(window.get()); }

    BookFixture book;
    SettingsStore store;
    ScriptedPrompter prompter;
    AppContext ctx;
    std::unique_ptr<frmMain> window;
    std::unique_ptr<PageView> page;
    std::unique_ptr<Notes> notes;
    bool loaded = false;
    bool opened = false;
};

// Activation arrives from the window system after the call that asks for it.
inline bool becomesActive(QWidget* window)
{
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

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
