// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Printing one text as one page: the print surface shows it in its box, and
// the page shows what the box holds, in the printer set up as the reader
// last chose in cdlPrint's printer dialog. Shared with the feast programme.

#include <QString>

struct AppContext;

// Sets up ctx.printerSetup, then prints text through the print surface on
// ctx.printer. Text that does not fit into the surface's box is left out;
// there is no second page. A printer that refuses the page is reported to the
// reader in a message box.
void PrintText(AppContext& ctx, const QString& text);

// Holds the PrintText calls made while it lives together as one batch on
// ctx.printer: a printer that writes to a file gets them all in that file, a
// page each, in the order printed, where each call alone would replace the
// file; a real printer still gets a job for each. end() closes the batch and
// tells the reader when the file could not be completed; the destructor
// closes it without a word, for when printing stops on an exception.
class PrintBatch {
public:
    explicit PrintBatch(AppContext& ctx);
    ~PrintBatch();
    PrintBatch(const PrintBatch&) = delete;
    PrintBatch& operator=(const PrintBatch&) = delete;
    void end();

private:
    AppContext& m_ctx;
    bool m_open = false;
};

// The system's printer, as PrintText uses it: Arial 12 point, the copies the
// reader chose in ctx.cdlPrint (one without it), portrait.
void SetupPrinter(AppContext& ctx);
