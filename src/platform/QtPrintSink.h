// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Printing on the desktop's printer: texts laid out on as many pages as they
// need in the job's font, and window images and drawn pages at their size on
// the screen.

#include "PrintSink.h"

#include <memory>

class QBuffer;
class QPagedPaintDevice;
class QPainter;
class QPdfWriter;
class QPrinter;
class QSaveFile;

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
    // Onto a file, the batch's first job opens the file and names the
    // document; each later job starts a new page of it.
    void beginBatch() override;
    bool endBatch() override;

    QPrinter* printer() const { return m_printer; }

private:
    bool begin(const PrintJob& job);
    bool newPage();
    bool finish();
    // Ends the document; onto a file, the file then takes its place whole.
    bool endDocument();
    // What is drawn on: the printer, or the PDF that goes into its file.
    QPagedPaintDevice* device() const;
    qreal resolution() const;
    bool openFile();
    bool commitFile();
    void discardFile();
    bool checkState();
    bool fail(const QString& error);
    void openJob();
    void closeJob();
    // Whether the jobs now go into one open file rather than a job each.
    bool intoFile() const;
    // How many times the document must be drawn: once when the printer makes
    // the copies itself, else once per copy.
    int drawnCopies(const PrintJob& job) const;

    std::unique_ptr<QPrinter> m_ownPrinter;
    QPrinter* m_printer;
    // A printer that writes to a file: the PDF is made in memory, then
    // written beside the file with every byte checked and renamed on success.
    // Qt's own PDF output ignores a failed write (a full disk) and leaves a
    // cut-off file where the reader looks for the page.
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QBuffer> m_pdfBytes;
    std::unique_ptr<QPdfWriter> m_pdf;
    // After the printers: it may still be painting on one when the sink goes.
    std::unique_ptr<QPainter> m_painter;
    QString m_error;
    bool m_jobOpen = false;
    int m_batchDepth = 0;
    // Why the batch's file failed; its later jobs are refused with it rather
    // than starting the file afresh without the pages before.
    QString m_batchError;
};
