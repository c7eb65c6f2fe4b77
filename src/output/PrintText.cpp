// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintText.h"

#include "AppContext.h"
#include "BoxText.h"
#include "CommonDialog.h"
#include "PrintSink.h"
#include "Prompter.h"
#include "frmPrint.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <memory>

namespace {
// Prints a text by laying it out in a short-lived window from which the printer's page is drawn.
// PrintText renews the printer setup on each call, so a changed copy count takes effect at the
// next print. PrintBatch brackets several such calls on the same printer.
void reportRefusal(AppContext& ctx)
{
    if (ctx.prompter) {
        ctx.prompter->message(
            QStringLiteral("The page could not be printed.\r\n\r\n") + ctx.printer->errorString(),
            MsgIcon::Exclamation);
    }
}
}

void SetupPrinter(AppContext& ctx)
{
    PrintJob& printer = ctx.printerSetup;
    printer.font = QFont(QStringLiteral("arial"));
    printer.font.setPointSize(12);
    printer.copies = ctx.cdlPrint ? std::max(1, ctx.cdlPrint->Copies) : 1;
    printer.landscape = false;
    printer.documentName = kTitle;
}

void PrintText(AppContext& ctx, const QString& text)
{
    SetupPrinter(ctx);
    if (!ctx.printer)
        return;
    bool printed = false;
    {
        auto surface = std::make_unique<frmPrint>();
        surface->show();
        surface->txtPrint->setPlainText(forBox(text));
        // Pending show and layout events are handled now, so that the page is measured and drawn
        // from a finished surface.
        QApplication::processEvents();

        const frmPrint* drawn = surface.get();
        // The page's callback borrows the surface and is valid only inside this block.
        const PrintedPage page { QSizeF(drawn->pageSize()),
            [drawn](QPainter& painter) { drawn->drawPage(painter); }, drawn->printedText() };
        printed = ctx.printer->printPage(ctx.printerSetup, page);
    }
    // The surface is gone before the reader is told, whatever happened.
    if (!printed)
        reportRefusal(ctx);
}

PrintBatch::PrintBatch(AppContext& ctx)
    : m_ctx(ctx)
{
    if (m_ctx.printer) {
        m_ctx.printer->beginBatch();
        m_open = true;
    }
}

PrintBatch::~PrintBatch()
{
    if (m_open)
        m_ctx.printer->endBatch();
}

void PrintBatch::end()
{
    if (!m_open)
        return;
    // Cleared before endBatch, so that neither the destructor nor a second end() closes the batch
    // again.
    m_open = false;
    if (!m_ctx.printer->endBatch())
        reportRefusal(m_ctx);
}
