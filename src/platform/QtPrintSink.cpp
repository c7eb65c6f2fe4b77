#include "QtPrintSink.h"

#include "Prompter.h"
#include "Twips.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>

QtPrintSink::QtPrintSink()
    : m_ownPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
    , m_printer(m_ownPrinter.get())
{
}

QtPrintSink::QtPrintSink(QPrinter* printer)
    : m_printer(printer)
{
}

QtPrintSink::~QtPrintSink() = default;

int QtPrintSink::drawnCopies(const PrintJob& job) const
{
    return m_printer->supportsMultipleCopies() ? 1 : std::max(1, job.copies);
}

bool QtPrintSink::begin(const PrintJob& job, QPainter& painter)
{
    m_error.clear();
    m_printer->setDocName(job.documentName.isEmpty() ? kTitle : job.documentName);
    m_printer->setPageOrientation(job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    m_printer->setCopyCount(std::max(1, job.copies));
    if (painter.begin(m_printer))
        return true;
    if (m_printer->outputFormat() == QPrinter::PdfFormat && !m_printer->outputFileName().isEmpty())
        m_error = QStringLiteral("The file \"%1\" could not be written.").arg(m_printer->outputFileName());
    else
        m_error
            = QStringLiteral("The printer \"%1\" could not start printing.").arg(m_printer->printerName());
    return false;
}

bool QtPrintSink::newPage(QPainter& painter)
{
    if (m_printer->newPage())
        return true;
    painter.end();
    m_error = QStringLiteral("The printer \"%1\" could not start a new page.").arg(m_printer->printerName());
    return false;
}

bool QtPrintSink::finish(QPainter& painter)
{
    painter.end();
    switch (m_printer->printerState()) {
    case QPrinter::Error:
        m_error = QStringLiteral("The printer \"%1\" reported an error.").arg(m_printer->printerName());
        return false;
    case QPrinter::Aborted:
        m_error = QStringLiteral("Printing was cancelled.");
        return false;
    default:
        return true;
    }
}

bool QtPrintSink::printText(const PrintJob& job, const QString& text)
{
    QPainter painter;
    if (!begin(job, painter))
        return false;
    const qreal pageWidth = m_printer->width();
    const qreal pageHeight = m_printer->height();
    painter.setFont(job.font);
    painter.setPen(Qt::black);

    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList paragraphs = text.split(lineEnd);
    // Trailing line ends would only push empty lines onto a blank last page.
    while (!paragraphs.isEmpty() && paragraphs.last().trimmed().isEmpty())
        paragraphs.removeLast();
    const qreal emptyLineHeight = QFontMetricsF(job.font, m_printer).lineSpacing();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    for (int copy = 0; copy < drawnCopies(job); ++copy) {
        if (copy > 0 && !newPage(painter))
            return false;
        qreal y = 0;
        for (const QString& paragraph : std::as_const(paragraphs)) {
            if (paragraph.isEmpty()) {
                if (y > 0 && y + emptyLineHeight > pageHeight) {
                    if (!newPage(painter))
                        return false;
                    y = 0;
                } else {
                    y += emptyLineHeight;
                }
                continue;
            }
            QTextLayout layout(paragraph, job.font, m_printer);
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
                    if (!newPage(painter))
                        return false;
                    y = 0;
                }
                line.draw(&painter, QPointF(0, y - line.y()));
                y += line.height();
            }
        }
    }
    return finish(painter);
}

bool QtPrintSink::printImage(const PrintJob& job, const QImage& image)
{
    if (image.isNull()) {
        m_error = QStringLiteral("There is no picture to print.");
        return false;
    }
    QPainter painter;
    if (!begin(job, painter))
        return false;
    // As large as on the screen (a logical pixel is 15 twips, 1/96 inch), and
    // smaller only where the page is.
    const QSizeF page(m_printer->width(), m_printer->height());
    const qreal perPixel = m_printer->resolution() * Twips::PerPixel / 1440.0;
    QSizeF size = QSizeF(image.size()) / image.devicePixelRatio() * perPixel;
    if (size.width() > page.width() || size.height() > page.height())
        size.scale(page, Qt::KeepAspectRatio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int copy = 0; copy < drawnCopies(job); ++copy) {
        if (copy > 0 && !newPage(painter))
            return false;
        painter.drawImage(QRectF(QPointF(0, 0), size), image);
    }
    return finish(painter);
}

bool QtPrintSink::printPage(const PrintJob& job, const PrintedPage& page)
{
    QPainter painter;
    if (!begin(job, painter))
        return false;
    // A logical pixel is 15 twips, 1/96 inch; the page is drawn at that size
    // and smaller only where the paper is.
    const QSizeF paper(m_printer->width(), m_printer->height());
    qreal scale = m_printer->resolution() * Twips::PerPixel / 1440.0;
    if (!page.size.isEmpty()) {
        scale = std::min({ scale, paper.width() / page.size.width(), paper.height() / page.size.height() });
    }
    for (int copy = 0; copy < drawnCopies(job); ++copy) {
        if (copy > 0 && !newPage(painter))
            return false;
        painter.save();
        painter.scale(scale, scale);
        painter.setClipRect(QRectF(QPointF(0, 0), page.size));
        if (page.draw)
            page.draw(painter);
        painter.restore();
    }
    return finish(painter);
}
