// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real main window over a fixture book with its reading view, navigation
// and output wired as the program wires them, the scripted dialogs and a
// recording printer.

#include "Output.h"
#include "ReadingHarness.h"

#include <QPlainTextEdit>
#include <QTest>
#include <memory>

struct OutputHarness : ReadingHarness {
    explicit OutputHarness(const std::vector<FixtureSection>& sections, int perPage = 2)
        : ReadingHarness(sections, perPage)
    {
        start([this] {
            output = std::make_unique<Output>(
                ctx, reading, *window, OutputWidgets::of(window->controls()), *page);
            output->setFontDialog(&cdlFont);
        });
    }

    ScriptedCommonDialog cdlFont;
    std::unique_ptr<Output> output;
};
