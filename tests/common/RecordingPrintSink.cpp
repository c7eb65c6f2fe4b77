// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingPrintSink.h"

#include <QPainter>

// Every print ends in accept, which counts the attempt and then either refuses it with the set
// error or stamps it with its batch and appends it to printed. failAfter moves the limit that
// accept compares against, while beginBatch and endBatch keep the depth and number it stamps. The
// getters pick their results out of printed, so a refused print appears in none of them.
void RecordingPrintSink::failAfter(int succeeding, const QString& error)
{
    // Counted from the attempts so far, refused ones included: after 3 attempts, failAfter(2)
    // stores 5, so attempts 4 and 5 succeed and the sixth fails.
    m_failAfter = attempts + succeeding;
    m_failure = error;
}

bool RecordingPrintSink::accept(PrintedItem item)
{
    ++attempts;
    if (m_failAfter >= 0 && attempts > m_failAfter) {
        m_error = m_failure;
        return false;
    }
    m_error.clear();
    item.batch = batchDepth > 0 ? batches : 0;
    printed.append(std::move(item));
    return true;
}

void RecordingPrintSink::beginBatch()
{
    // Only the outermost begin takes a new number; nested batches share it.
    if (batchDepth++ == 0)
        ++batches;
}

bool RecordingPrintSink::endBatch()
{
    if (batchDepth > 0)
        --batchDepth;
    return true;
}

bool RecordingPrintSink::printText(const PrintJob& job, const QString& text)
{
    return accept(PrintedItem { job, text, QImage(), false });
}

bool RecordingPrintSink::printImage(const PrintJob& job, const QImage& image)
{
    return accept(PrintedItem { job, QString(), image, true });
}

bool RecordingPrintSink::printPage(const PrintJob& job, const PrintedPage& page)
{
    // Drawn at once: what the page draws may not outlive the call.
    QImage picture(page.size.toSize(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    if (page.draw) {
        QPainter painter(&picture);
        page.draw(painter);
    }
    return accept(PrintedItem { job, page.text, picture, false, true });
}

QList<PrintedItem> RecordingPrintSink::pages() const
{
    QList<PrintedItem> result;
    for (const PrintedItem& item : printed) {
        if (item.isPage)
            result.append(item);
    }
    return result;
}

QStringList RecordingPrintSink::texts() const
{
    QStringList result;
    for (const PrintedItem& item : printed) {
        if (!item.isImage && !item.isPage)
            result.append(item.text);
    }
    return result;
}

QList<QImage> RecordingPrintSink::images() const
{
    QList<QImage> result;
    for (const PrintedItem& item : printed) {
        if (item.isImage)
            result.append(item.image);
    }
    return result;
}
