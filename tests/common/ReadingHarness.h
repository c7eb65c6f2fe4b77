// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real main window over a fixture book, with its reading view and
// navigation wired as the program wires them, scripted message boxes and
// common dialog, and a recording printer. Each folder's harness derives from
// it, sets what else its context needs, and calls start() with its own
// controller.

#include "AppContext.h"
#include "BookFixture.h"
#include "DataControl.h"
#include "Navigation.h"
#include "PageView.h"
#include "RecordCursor.h"
#include "RecordingPrintSink.h"
#include "ScriptedCommonDialog.h"
#include "ScriptedPrompter.h"
#include "ShowActive.h"
#include "frmMain.h"

#include <QTest>
#include <functional>
#include <memory>

struct ReadingHarness {
    explicit ReadingHarness(const std::vector<FixtureSection>& sections, int perPage = 1)
        : book(sections)
    {
        ctx.prompter = &prompter;
        ctx.cdlPrint = &cdlPrint;
        ctx.printer = &printer;
        ctx.bookPath = book.path();
        ctx.display().ParagraphsPerPage = qint16(perPage);
    }
    virtual ~ReadingHarness() = default;
    ReadingHarness(const ReadingHarness&) = delete;
    ReadingHarness& operator=(const ReadingHarness&) = delete;

    // The main window's load, the reading view and navigation, then
    // `attach` (the controller under test), then the book opened on its
    // first page, in the program's order.
    void start(const std::function<void()>& attach = {})
    {
        window = std::make_unique<frmMain>(ctx);
        loaded = window->load();
        page = std::make_unique<PageView>(ctx,
            PageWidgets { window.get(), window->txtMain, window->txtNote, window->txtFind,
                &window->datMain->cursor(), [this] { window->applyDisplayToBoxes(); } });
        nav = std::make_unique<Navigation>(ctx, *window, *page);
        if (attach)
            attach();
        opened = page->open();
    }

    RecordCursor& cursor() { return window->datMain->cursor(); }
    bool ready() const { return loaded && opened; }

    // Puts the cursor on a section without any tool's help.
    void standOn(int id) { cursor().findFirst(QStringLiteral("ID = %1").arg(id)); }

    // Shown, laid out and active.
    bool show() { return showActive(window.get()); }

    BookFixture book;
    ScriptedPrompter prompter;
    ScriptedCommonDialog cdlPrint;
    RecordingPrintSink printer;
    AppContext ctx;
    std::unique_ptr<frmMain> window;
    std::unique_ptr<PageView> page;
    std::unique_ptr<Navigation> nav;
    bool loaded = false;
    bool opened = false;
};
