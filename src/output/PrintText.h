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

// The system's printer, as PrintText uses it: Arial 12 point, the copies the
// reader chose in ctx.cdlPrint (one without it), portrait.
void SetupPrinter(AppContext& ctx);
