#pragma once
// The real main window over a fixture book with its reading view, navigation
// and output wired as the program wires them, the scripted dialogs and a
// recording printer.

#include "AppContext.h"
#include "BookFixture.h"
#include "DataControl.h"
#include "Navigation.h"
#include "Output.h"
#include "PageView.h"
#include "RecordCursor.h"
#include "RecordingPrintSink.h"
#include "ScriptedCommonDialog.h"
#include "ScriptedPrompter.h"
#include "ShowActive.h"
#include "frmMain.h"

#include <QPlainTextEdit>
#include <QTest>
#include <memory>

struct OutputHarness {
    explicit OutputHarness(const std::vector<FixtureSection>& sections, int perPage = 2)
        : book(sections)
    {
        ctx.prompter = &prompter;
        ctx.cdlPrint = &cdlPrint;
        ctx.printer = &printer;
        ctx.bookPath = book.path();
        ctx.display().ParagraphsPerPage = qint16(perPage);
        window = std::make_unique<frmMain>(ctx);
        loaded = window->load();
        page = std::make_unique<PageView>(ctx,
            PageWidgets { window.get(), window->txtMain, window->txtNote, window->txtFind,
                &window->datMain->cursor(), [this] { window->applyDisplayToBoxes(); } });
        nav = std::make_unique<Navigation>(ctx, *window, *page);
        output = std::make_unique<Output>(ctx, *window, *page, *nav);
        output->setFontDialog(&cdlFont);
        opened = page->open();
    }

    bool ready() const { return loaded && opened; }
    RecordCursor& cursor() { return window->datMain->cursor(); }
    void standOn(int id) { cursor().findFirst(QStringLiteral("ID = %1").arg(id)); }
    bool show() { return showActive(window.get()); }

    BookFixture book;
    ScriptedPrompter prompter;
    ScriptedCommonDialog cdlPrint;
    ScriptedCommonDialog cdlFont;
    RecordingPrintSink printer;
    AppContext ctx;
    std::unique_ptr<frmMain> window;
    std::unique_ptr<PageView> page;
    std::unique_ptr<Navigation> nav;
    std::unique_ptr<Output> output;
    bool loaded = false;
    bool opened = false;
};
