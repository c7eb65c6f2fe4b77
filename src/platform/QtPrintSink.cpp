// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtPrintSink.h"

#include "Prompter.h"
#include "Twips.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextLayout>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
// Prints text, pictures and drawn pages through one painter, on the printer or, when that names an
// output file, into a PDF built in memory. A print runs begin(), draws, then finish(); begin()
// starts a document or, while a batch's file is open, a new page of it. Outside such a batch
// finish() ends the document; inside one it stays open until the outermost endBatch(). Errors met
// from begin() on go through fail(), which ends the painter and drops the file, so callers must
// return at once without drawing further.
QString fileError(const QString& path, const QString& reason)
{
    return QStringLiteral("The file \"%1\" could not be written: %2.").arg(path, reason);
}
}

// m_printer is read from m_ownPrinter, so the class must declare m_ownPrinter first: members are
// initialised in declaration order.
QtPrintSink::QtPrintSink()
    : m_ownPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
    , m_printer(m_ownPrinter.get())
    , m_painter(std::make_unique<QPainter>())
{
}

QtPrintSink::QtPrintSink(QPrinter* printer)
    : m_printer(printer)
    , m_painter(std::make_unique<QPainter>())
{
}

QtPrintSink::~QtPrintSink()
{
    // A batch left open still leaves a whole file behind.
    if (m_painter->isActive())
        endDocument();
}

// While a PDF is open it stands in for the printer, so page sizes, font metrics and new pages must
// be asked of this device and not of m_printer.
QPagedPaintDevice* QtPrintSink::device() const
{
    if (m_pdf)
        return m_pdf.get();
    return m_printer;
}

qreal QtPrintSink::resolution() const
{
    return m_pdf ? m_pdf->resolution() : m_printer->resolution();
}

// How often the drawing code must repeat the pages itself. For 3 copies, a printer that makes
// copies gets one pass, since begin() has set its copy count; a PDF gets three passes. A count of
// 0 still gives one.
int QtPrintSink::drawnCopies(const PrintJob& job) const
{
    const bool printerCopies = !m_pdf && m_printer->supportsMultipleCopies();
    return printerCopies ? 1 : std::max(1, job.copies);
}

bool QtPrintSink::intoFile() const
{
    return m_batchDepth > 0 && !m_printer->outputFileName().isEmpty();
}

void QtPrintSink::beginBatch()
{
    if (m_batchDepth++ == 0)
        m_batchError.clear();
}

bool QtPrintSink::endBatch()
{
    // Only the outermost end closes the file: after two beginBatch() calls the first endBatch()
    // takes the depth from 2 to 1 and returns. An end without a begin is ignored.
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return true;
    // The depth is already 0 here, so an error while closing the file is returned but not kept as
    // the batch's error.
    m_batchError.clear();
    if (!m_painter->isActive())
        return true;
    m_error.clear();
    return endDocument();
}

void QtPrintSink::openJob()
{
    // A new page of an open file keeps the painter's settings: each job
    // draws from those of a fresh painter.
    m_painter->save();
    m_jobOpen = true;
}

// Harmless when no job is open, which lets fail() call it at any stage without an unmatched
// restore().
void QtPrintSink::closeJob()
{
    if (m_jobOpen)
        m_painter->restore();
    m_jobOpen = false;
}

bool QtPrintSink::fail(const QString& error)
{
    m_error = error;
    // Remembered so that begin() turns down the batch's remaining jobs; otherwise the next one
    // would start a new file holding only the later part of the batch.
    if (intoFile())
        m_batchError = error;
    // The saved state has to be restored while the painter is still active, hence before end().
    closeJob();
    if (m_painter->isActive())
        m_painter->end();
    // Nothing of a failed document reaches the reader's file.
    discardFile();
    return false;
}

bool QtPrintSink::openFile()
{
    const QString path = m_printer->outputFileName();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an existing
    // file keeps its contents if printing fails.
    m_file = std::make_unique<QSaveFile>(path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        const QString reason = m_file->errorString();
        m_file.reset();
        return fail(fileError(path, reason));
    }
    // The PDF gathers in memory and reaches the file only in commitFile(), once the painter has
    // finished it.
    m_pdfBytes = std::make_unique<QBuffer>();
    m_pdfBytes->open(QIODevice::WriteOnly);
    // The printer's page, resolution and names as the print dialog left them.
    m_pdf = std::make_unique<QPdfWriter>(m_pdfBytes.get());
    m_pdf->setPdfVersion(QPagedPaintDevice::PdfVersion(m_printer->pdfVersion()));
    m_pdf->setResolution(m_printer->resolution());
    m_pdf->setPageLayout(m_printer->pageLayout());
    m_pdf->setTitle(m_printer->docName());
    m_pdf->setCreator(m_printer->creator());
    return true;
}

bool QtPrintSink::commitFile()
{
    // The writer points at the buffer, so it goes first. File and buffer then move into locals,
    // which leaves the sink without an open document whichever way this returns.
    m_pdf.reset();
    const std::unique_ptr<QSaveFile> file = std::move(m_file);
    const std::unique_ptr<QBuffer> pdf = std::move(m_pdfBytes);
    // Written here rather than through QFileDevice, which can take a short
    // write on a full disk for success; fsync brings out what a file system
    // that allocates late reports only then.
    const QByteArray& bytes = pdf->data();
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    int error = 0;
    while (left > 0 && error == 0) {
        const ssize_t written = ::write(file->handle(), at, size_t(left));
        if (written >= 0) {
            at += written;
            left -= written;
        } else if (errno != EINTR) {
            // An interrupted write (EINTR) is not an error: the loop tries again with the same
            // bytes. After a short write it goes on from the first byte not yet written.
            error = errno;
        }
    }
    if (error == 0 && ::fsync(file->handle()) != 0)
        error = errno;
    if (error != 0) {
        // fail() cannot reach this file, which has left m_file, so it is cancelled here.
        file->cancelWriting();
        return fail(fileError(file->fileName(), QString::fromLocal8Bit(std::strerror(error))));
    }
    if (!file->commit())
        return fail(fileError(file->fileName(), file->errorString()));
    return true;
}

void QtPrintSink::discardFile()
{
    m_pdf.reset();
    m_pdfBytes.reset();
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
}

bool QtPrintSink::endDocument()
{
    // Ending the painter completes the PDF in the buffer, so it must come before commitFile()
    // reads the bytes.
    m_painter->end();
    if (m_file)
        return commitFile();
    return checkState();
}

bool QtPrintSink::begin(const PrintJob& job)
{
    m_error.clear();
    if (!m_batchError.isEmpty())
        return fail(m_batchError);
    if (m_painter->isActive()) {
        // The batch's file is open; a new page may take its own orientation.
        const auto orientation = job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
        m_printer->setPageOrientation(orientation);
        if (m_pdf)
            m_pdf->setPageOrientation(orientation);
        // The orientation is set before the page is started, as it applies to pages begun
        // afterwards.
        if (!newPage())
            return false;
        openJob();
        return true;
    }
    m_printer->setDocName(job.documentName.isEmpty() ? kTitle : job.documentName);
    m_printer->setPageOrientation(job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    m_printer->setCopyCount(std::max(1, job.copies));
    const bool toFile = !m_printer->outputFileName().isEmpty();
    // The file must be open before the painter begins, because device() returns the PDF only once
    // openFile() has made it.
    if (toFile && !openFile())
        return false;
    if (m_painter->begin(device())) {
        openJob();
        return true;
    }
    if (toFile)
        return fail(QStringLiteral("The file \"%1\" could not be written.").arg(m_printer->outputFileName()));
    return fail(QStringLiteral("The printer \"%1\" could not start printing.").arg(m_printer->printerName()));
}

bool QtPrintSink::newPage()
{
    if (device()->newPage())
        return true;
    return fail(
        QStringLiteral("The printer \"%1\" could not start a new page.").arg(m_printer->printerName()));
}

bool QtPrintSink::finish()
{
    // Undoes this job's font, pen and scaling before the document ends or the next job of the
    // batch adds its page.
    closeJob();
    // Within a batch onto a file the file stays open for the next job.
    if (!intoFile())
        return endDocument();
    return checkState();
}

bool QtPrintSink::checkState()
{
    switch (m_printer->printerState()) {
    case QPrinter::Error:
        return fail(QStringLiteral("The printer \"%1\" reported an error.").arg(m_printer->printerName()));
    case QPrinter::Aborted:
        return fail(QStringLiteral("Printing was cancelled."));
    default:
        return true;
    }
}

bool QtPrintSink::printText(const PrintJob& job, const QString& text)
{
    if (!begin(job))
        return false;
    QPainter& painter = *m_painter;
    const qreal pageWidth = device()->width();
    const qreal pageHeight = device()->height();
    painter.setFont(job.font);
    painter.setPen(Qt::black);

    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList paragraphs = text.split(lineEnd);
    // Trailing line ends would only push empty lines onto a blank last page.
    while (!paragraphs.isEmpty() && paragraphs.last().trimmed().isEmpty())
        paragraphs.removeLast();
    // Measured on the output device, like the layouts below, so heights are in the same units as
    // pageHeight.
    const qreal emptyLineHeight = QFontMetricsF(job.font, device()).lineSpacing();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    for (int copy = 0; copy < drawnCopies(job); ++copy) {
        if (copy > 0 && !newPage())
            return false;
        qreal y = 0;
        for (const QString& paragraph : std::as_const(paragraphs)) {
            if (paragraph.isEmpty()) {
                // An empty line that no longer fits starts a new page but takes no room at its
                // top.
                if (y > 0 && y + emptyLineHeight > pageHeight) {
                    if (!newPage())
                        return false;
                    y = 0;
                } else {
                    y += emptyLineHeight;
                }
                continue;
            }
            QTextLayout layout(paragraph, job.font, device());
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLeadingIncluded(true);
                line.setLineWidth(pageWidth);
            }
            layout.endLayout();
            for (int i = 0; i < layout.lineCount(); ++i) {
                const QTextLine line = layout.lineAt(i);
                if (y > 0 && y + line.height() > pageHeight) {
                    if (!newPage())
                        return false;
                    y = 0;
                }
                // draw() adds the line's own position within the layout; taking line.y() off puts
                // its top at y on the page.
                line.draw(&painter, QPointF(0, y - line.y()));
                y += line.height();
            }
        }
    }
    return finish();
}

bool QtPrintSink::printImage(const PrintJob& job, const QImage& image)
{
    if (image.isNull()) {
        // Refused before begin() and without fail(), so a batch's open file stays intact for the
        // jobs that follow.
        m_error = QStringLiteral("There is no picture to print.");
        return false;
    }
    if (!begin(job))
        return false;
    QPainter& painter = *m_painter;
    // As large as on the screen (a logical pixel is 15 twips, 1/96 inch), and
    // smaller only where the page is.
    const QSizeF page(device()->width(), device()->height());
    const qreal perPixel = resolution() * Twips::PerPixel / 1440.0;
    // Dividing by the pixel ratio gives logical pixels. At 600 dpi perPixel is 6.25, so a picture
    // 1600 pixels wide with ratio 2 counts as 800 and prints 5000 device units wide.
    QSizeF size = QSizeF(image.size()) / image.devicePixelRatio() * perPixel;
    if (size.width() > page.width() || size.height() > page.height())
        size.scale(page, Qt::KeepAspectRatio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int copy = 0; copy < drawnCopies(job); ++copy) {
        if (copy > 0 && !newPage())
            return false;
        painter.drawImage(QRectF(QPointF(0, 0), size), image);
    }
    return finish();
}

bool QtPrintSink::printPage(const PrintJob& job, const PrintedPage& page)
{
    if (!begin(job))
        return false;
    QPainter& painter = *m_painter;
    // A logical pixel is 15 twips, 1/96 inch; the page is drawn at that size
    // and smaller only where the paper is.
    const QSizeF paper(device()->width(), device()->height());
    qreal scale = resolution() * Twips::PerPixel / 1440.0;
    if (!page.size.isEmpty()) {
        // The smallest factor wins, which keeps the proportions. At 600 dpi a page 1000 pixels
        // wide would need 6250 units; on paper 4800 wide the scale drops from 6.25 to 4.8, or
        // lower if the height demands it. An empty size skips this, as it would divide by zero.
        scale = std::min({ scale, paper.width() / page.size.width(), paper.height() / page.size.height() });
    }
    for (int copy = 0; copy < drawnCopies(job); ++copy) {
        if (copy > 0 && !newPage())
            return false;
        // Saved and restored for each copy, since scale() multiplies the current transform and a
        // second copy would otherwise be scaled twice.
        painter.save();
        painter.scale(scale, scale);
        painter.setClipRect(QRectF(QPointF(0, 0), page.size));
        if (page.draw)
            page.draw(painter);
        painter.restore();
    }
    return finish();
}
