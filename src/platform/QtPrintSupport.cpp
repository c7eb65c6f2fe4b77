// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtPrintSupport.h"

#include "Prompter.h"
#include "QtPrintSink.h"

#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

std::shared_ptr<QPrinter> QtPrintSupport::makePrinter()
{
    return std::make_shared<QPrinter>(QPrinter::HighResolution);
}

bool QtPrintSupport::choosePrinter(QPrinter& printer, QWidget* parent, int& copies)
{
    printer.setCopyCount(std::max(1, copies));
    // Printing to a file, the dialog suggests the document's name.
    if (printer.docName().isEmpty())
        printer.setDocName(kTitle);
    QPrintDialog dialog(&printer, parent);
    // One page or one text is printed as a whole: no page range to choose.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize
        | QAbstractPrintDialog::PrintCollateCopies);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    copies = std::max(1, printer.copyCount());
    return true;
}

std::unique_ptr<PrintSink> QtPrintSupport::makeSink(QPrinter* printer)
{
    return std::make_unique<QtPrintSink>(printer);
}
