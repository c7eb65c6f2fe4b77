#pragma once
// Printing on the desktop's printer: texts laid out on as many pages as they
// need in the job's font, and window images and drawn pages at their size on
// the screen.

#include "PrintSink.h"

#include <memory>

class QPainter;
class QPrinter;

class QtPrintSink final : public PrintSink {
public:
    // Prints on a printer of its own: the system's default printer.
    QtPrintSink();
    // Prints on printer, which must outlive the sink (QtCommonDialog::printer(),
    // so that what the reader chose in the printer dialog holds).
    explicit QtPrintSink(QPrinter* printer);
    ~QtPrintSink() override;

    bool printText(const PrintJob& job, const QString& text) override;
    bool printImage(const PrintJob& job, const QImage& image) override;
    bool printPage(const PrintJob& job, const PrintedPage& page) override;
    QString errorString() const override { return m_error; }

    QPrinter* printer() const { return m_printer; }

private:
    bool begin(const PrintJob& job, QPainter& painter);
    bool newPage(QPainter& painter);
    bool finish(QPainter& painter);
    // How many times the document must be drawn: once when the printer makes
    // the copies itself, else once per copy.
    int drawnCopies(const PrintJob& job) const;

    std::unique_ptr<QPrinter> m_ownPrinter;
    QPrinter* m_printer;
    QString m_error;
};
