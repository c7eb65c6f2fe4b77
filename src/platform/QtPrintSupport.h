// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the print module gives the program: Qt's printers, printer dialog and
// the sink that prints on them.

#include "PrintSupport.h"

class QtPrintSupport final : public PrintSupport {
public:
    std::shared_ptr<QPrinter> makePrinter() override;
    bool choosePrinter(QPrinter& printer, QWidget* parent, int& copies) override;
    std::unique_ptr<PrintSink> makeSink(QPrinter* printer) override;
};
