#pragma once
// The real main window over a fixture book, with its reading view and
// navigation wired as the program wires them, for the navigation tests.

#include "AppContext.h"
#include "BookFixture.h"
#include "DataControl.h"
#include "Navigation.h"
#include "PageView.h"
#include "RecordCursor.h"
#include "ScriptedPrompter.h"
#include "ShowActive.h"
#include "frmMain.h"

#include <QTest>
#include <memory>

struct NavHarness {
    explicit NavHarness(const std::vector<FixtureSection>& sections, int perPage = 1)
        : book(sections)
    {
        ctx.prompter = &prompter;
        ctx.bookPath = book.path();
        ctx.display().ParagraphsPerPage = qint16(perPage);
        window = std::make_unique<frmMain>(ctx);
        loaded = window->load();
        page = std::make_unique<PageView>(ctx,
            PageWidgets { window.get(), window->txtMain, window->txtNote, window->txtFind,
                &window->datMain->cursor(), [this] { window->applyDisplayToBoxes(); } });
        nav = std::make_unique<Navigation>(ctx, *window, *page);
        opened = page->open();
    }

    RecordCursor& cursor() { return window->datMain->cursor(); }

    // Puts the cursor on a section without the navigation's help.
    void standOn(int id) { cursor().findFirst(QStringLiteral("ID = %1").arg(id)); }

    // Shown, laid out and active.
    bool show() { return showActive(window.get()); }

    BookFixture book;
    ScriptedPrompter prompter;
    AppContext ctx;
    std::unique_ptr<frmMain> window;
    std::unique_ptr<PageView> page;
    std::unique_ptr<Navigation> nav;
    bool loaded = false;
    bool opened = false;
};

// Sections on pages with gaps between them: pages 4 to 6 have none (the next
// is 7, three on), nor 13 to 29 (more than ten); the book ends on page 41.
// Labels "12" on three sections, the first of them section 7.
inline std::vector<FixtureSection> gappedBook()
{
    const struct {
        int page;
        const char* roman;
    } rows[] = { { 1, "1" }, { 1, "1" }, { 2, "2" }, { 3, "2" }, { 7, "3" }, { 8, "3" }, { 12, "12" },
        { 12, "12" }, { 30, "12" }, { 40, "7" }, { 41, "7" }, { 41, "8" } };
    std::vector<FixtureSection> sections;
    int id = 0;
    for (const auto& row : rows)
        sections.push_back({ row.page, QStringLiteral("Section %1 on page %2.").arg(++id).arg(row.page),
            QString::fromLatin1(row.roman), QString() });
    return sections;
}
