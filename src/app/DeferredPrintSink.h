// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A print sink made on first use, so the printer behind it (and the print
// system's plugin) is looked for only when the reader prints, not at start-up.

#include "PrintSink.h"

#include <functional>
#include <memory>

class DeferredPrintSink final : public PrintSink {
public:
    explicit DeferredPrintSink(std::function<std::unique_ptr<PrintSink>()> make)
        : m_make(std::move(make))
    {
    }

    bool printText(const PrintJob& job, const QString& text) override { return sink().printText(job, text); }
    bool printImage(const PrintJob& job, const QImage& image) override
    {
        return sink().printImage(job, image);
    }
    // Every call goes through, or the real sink's drawn pages and batches
    // would fall back to the base class's picture and no-op.
    bool printPage(const PrintJob& job, const PrintedPage& page) override
    {
        return sink().printPage(job, page);
    }
    void beginBatch() override { sink().beginBatch(); }
    bool endBatch() override { return sink().endBatch(); }
    QString errorString() const override { return m_sink ? m_sink->errorString() : QString(); }

private:
    PrintSink& sink()
    {
        if (!m_sink)
            m_sink = m_make();
        return *m_sink;
    }

    std::function<std::unique_ptr<PrintSink>()> m_make;
    std::unique_ptr<PrintSink> m_sink;
};
