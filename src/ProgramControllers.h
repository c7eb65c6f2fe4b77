// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The controllers of the main window's features, each wired over the one
// book and window, in the order they depend on one another (the page first,
// the note's owner next). The program and its crash trial start through this
// one place, so the trial runs the program as it is.

#include "AppContext.h"
#include "Book.h"
#include "BookOpener.h"
#include "FeastPreparation.h"
#include "Navigation.h"
#include "NoteKeeper.h"
#include "Notes.h"
#include "Output.h"
#include "PageView.h"
#include "Search.h"
#include "frmMain.h"

struct ProgramControllers {
    ProgramControllers(AppContext& ctx, Book& book, frmMain& window)
        : page(ctx, book,
              PageWidgets { &window, window.controls().txtMain, window.controls().txtFind,
                  [&window] { window.applyDisplayToBoxes(); } })
        , noteKeeper(ctx, book, page, NoteWidgets { window.controls().txtNote })
        , navigation(ctx, book, window, NavigationWidgets::of(window.controls()))
        , search(ctx, book, window, SearchWidgets::of(window.controls()), page)
        , notes(ctx, book, window, NotesWidgets::of(window.controls()))
        , output(ctx, book, window, OutputWidgets::of(window.controls()), page)
        , feast(ctx, book, window)
        , opener(ctx, book, window, BookOpenerWidgets::of(window.controls()), noteKeeper, page)
    {
        window.setNoteSettler([this](bool unattended) { return noteKeeper.settleForExit(unattended); });
    }
    ProgramControllers(const ProgramControllers&) = delete;
    ProgramControllers& operator=(const ProgramControllers&) = delete;

    PageView page;
    NoteKeeper noteKeeper;
    Navigation navigation;
    Search search;
    Notes notes;
    Output output;
    FeastPreparation feast;
    BookOpener opener;
};
