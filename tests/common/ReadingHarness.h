// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real main window over a fixture book, with its reading view and
// navigation and the note's keeper wired as the program wires them, scripted message boxes and
// common dialog, and a recording printer. Each folder's harness derives from
// it, sets what else its context needs, and calls start() with its own
// controller.

#include "AppContext.h"
#include "Book.h"
#include "BookFixture.h"
#include "DataControl.h"
#include "Navigation.h"
#include "NoteKeeper.h"
#include "PageView.h"
#include "RecordCursor.h"
#include "RecordingPrintSink.h"
#include "ScriptedCommonDialog.h"
#include "ScriptedPrompter.h"
#include "ShowActive.h"
#include "frmMain.h"

#include <QTemporaryDir>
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
        // The reader's data folder, where a copy of a read-only book would go.
        ctx.locations = BookLocations { userData.path(), userData.filePath(QStringLiteral("system")) };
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
        window = std::make_unique<frmMain>(ctx, reading);
        loaded = window->load();
        page = std::make_unique<PageView>(ctx, reading,
            PageWidgets { window.get(), window->controls().txtMain, window->controls().txtFind,
                [this] { window->applyDisplayToBoxes(); } });
        keeper
            = std::make_unique<NoteKeeper>(ctx, reading, *page, NoteWidgets { window->controls().txtNote });
        window->setNoteSettler([this](bool unattended) { return keeper->settleForExit(unattended); });
        nav = std::make_unique<Navigation>(ctx, reading, *window, NavigationWidgets::of(window->controls()));
        if (attach)
            attach();
        opened = page->open();
    }

    RecordCursor& cursor() { return reading.cursor(); }
    bool ready() const { return loaded && opened; }

    // Puts the cursor on a section without any tool's help.
    void standOn(int id) { cursor().findFirst(QStringLiteral("ID = %1").arg(id)); }

    // Shown, laid out and active.
    bool show() { return showActive(window.get()); }

    BookFixture book;
    QTemporaryDir userData;
    ScriptedPrompter prompter;
    ScriptedCommonDialog cdlPrint;
    RecordingPrintSink printer;
    AppContext ctx;
    Book reading; // outlives the window, whose data control stands over its cursor
    std::unique_ptr<frmMain> window;
    std::unique_ptr<PageView> page;
    std::unique_ptr<NoteKeeper> keeper;
    std::unique_ptr<Navigation> nav;
    bool loaded = false;
    bool opened = false;
};
