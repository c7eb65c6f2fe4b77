#pragma once
// Where printed pages go: the real printer, or a recorder in tests.

#include <QFont>
#include <QImage>
#include <QString>

struct PrintJob {
    QFont font;
    int copies = 1;
    bool landscape = false;
    QString documentName;
};

class PrintSink {
public:
    virtual ~PrintSink() = default;
    // Prints each text as one document; returns false with an explanation in
    // errorString() when the printer refused it.
    virtual bool printText(const PrintJob& job, const QString& text) = 0;
    // Prints a rendered window image, scaled to the page.
    virtual bool printImage(const PrintJob& job, const QImage& image) = 0;
    virtual QString errorString() const = 0;
};
