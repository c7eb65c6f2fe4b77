#include "RecordingPrintSink.h"

void RecordingPrintSink::failAfter(int succeeding, const QString& error)
{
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
    printed.append(std::move(item));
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

QStringList RecordingPrintSink::texts() const
{
    QStringList result;
    for (const PrintedItem& item : printed) {
        if (!item.isImage)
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
