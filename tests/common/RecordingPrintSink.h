// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The printer for tests: keeps every printed text and image with its job,
// and can be told to refuse from some print on.

#include "PrintSink.h"

#include <QList>
#include <QStringList>

struct PrintedItem {
    PrintJob job;
    QString text; // for printText, and what a drawn page shows
    QImage image; // for printImage, and a drawn page's picture
    bool isImage = false;
    bool isPage = false; // a drawn page
    int batch = 0; // the batch it was printed in, counted from 1; 0 outside one
};

class RecordingPrintSink final : public PrintSink {
public:
    bool printText(const PrintJob& job, const QString& text) override;
    bool printImage(const PrintJob& job, const QImage& image) override;
    bool printPage(const PrintJob& job, const PrintedPage& page) override;
    QString errorString() const override { return m_error; }
    void beginBatch() override;
    bool endBatch() override;

    // Prints after the first `succeeding` ones fail with error; failing(0) refuses every one.
    void failAfter(int succeeding, const QString& error = QStringLiteral("The printer is out of paper."));
    void stopFailing() { m_failAfter = -1; }

    QStringList texts() const; // printed texts
    QList<PrintedItem> pages() const; // drawn pages
    QList<QImage> images() const;

    QList<PrintedItem> printed; // in the order printed; refused ones are not here
    int attempts = 0; // every call, refused ones too
    int batches = 0; // batches begun (outermost ones)
    int batchDepth = 0; // 0 when every batch begun has ended

private:
    bool accept(PrintedItem item);

    int m_failAfter = -1;
    QString m_failure;
    QString m_error;
};
