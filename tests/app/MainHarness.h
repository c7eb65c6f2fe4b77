// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A main window over its own context, with the scripted Prompter, for the
// tests of the app folder.

#include "AppContext.h"
#include "Book.h"
#include "ScriptedPrompter.h"
#include "ShowActive.h"
#include "Twips.h"
#include "frmMain.h"

#include <QTest>
#include <memory>

struct MainHarness {
    MainHarness()
    {
        ctx.prompter = &prompter;
        window = std::make_unique<frmMain>(ctx, book);
    }

    // Shown and active at a size in pixels, laid out.
    bool show(QSize size = QSize(900, 600))
    {
        window->resize(size);
        return showActive(window.get());
    }

    // The client area under the menu bar, in twips.
    QSize clientTwips() const
    {
        const QSize pixels = window->centralWidget()->size();
        return QSize(Twips::fromPixels(pixels.width()), Twips::fromPixels(pixels.height()));
    }

    ScriptedPrompter prompter;
    AppContext ctx;
    Book book;
    std::unique_ptr<frmMain> window;
};
