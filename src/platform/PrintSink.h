// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where printed pages go: the real printer, or a recorder in tests.

#include <QFont>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <functional>

class QPainter;

struct PrintJob {
    QFont font;
    int copies = 1;
    bool landscape = false;
    QString documentName;
};

// A page the program draws itself, so that text stays text on the printer
// (and in a PDF file). Drawn from the page's top left in logical pixels of
// 15 twips; text is what the page shows, for the record.
struct PrintedPage {
    QSizeF size;
    std::function<void(QPainter&)> draw;
    QString text;
};

class PrintSink {
public:
    virtual ~PrintSink() = default;
    // Prints each text as one document; returns false with an explanation in
    // errorString() when the printer refused it.
    virtual bool printText(const PrintJob& job, const QString& text) = 0;
    // Prints a rendered window image, scaled to the page.
    virtual bool printImage(const PrintJob& job, const QImage& image) = 0;
    // Prints one drawn page at its size. Sinks that cannot draw print the
    // page's picture instead.
    virtual bool printPage(const PrintJob& job, const PrintedPage& page);
    virtual QString errorString() const = 0;

    // The prints between these two belong together (the writings of one
    // programme). A printer still gets a job for each; a printer that writes
    // to a file would overwrite it with every job, so there they all go into
    // the one file, each on a page of its own. Batches nest; endBatch()
    // returns false with errorString() when the file could not be completed.
    virtual void beginBatch() { }
    virtual bool endBatch() { return true; }
};
