// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppContext.h"
#include "FileSizeLimit.h"
#include "FolderLock.h"
#include "PrintText.h"
#include "QtPrintSink.h"
#include "RecordingPrintSink.h"
#include "ScriptedCommonDialog.h"
#include "ScriptedPrompter.h"
#include "TestMain.h"
#include "frmPrint.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>

namespace {
// Paragraphs "Paragraph 1 ..." to "Paragraph n ...", each a few lines long
// in the print box, separated by an empty line.
QString paragraphs(int count)
{
    QStringList parts;
    for (int i = 1; i <= count; ++i) {
        // Both %1 marks take the number, because arg() replaces every occurrence of the lowest
        // mark. Paragraph 40 therefore ends in "end40.", the word the tests look for to tell
        // whether the end of the text was printed.
        parts.append(QStringLiteral("Paragraph %1 begins here, and it goes on long enough to wrap over more "
                                    "than one line of the print box, as the sections of a book do; it ends "
                                    "with the word end%1.")
                         .arg(i));
    }
    return parts.join(QStringLiteral("\r\n\r\n"));
}

// The "-" makes pdftotext write to standard output, from where the text is read. A tool that does
// not start, takes more than 30 seconds or exits with an error gives a null string, so the
// caller's comparison with the expected words fails.
QString pdfText(const QString& pdf)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return QString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Line breaks and spacing differ between a PDF's text and the text sent to print, so each run of
// whitespace becomes one space and the ends are trimmed: "a\r\n\r\nb" and " a  b" both give "a b".
QString words(const QString& text)
{
    return text.simplified();
}
}

// Drives PrintText() and SetupPrinter() through a context whose prompter, dialog and printer are
// this object's doubles. The PDF tests put a local QtPrintSink in the printer's place and look at
// the file it writes instead.
class TestPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so a ctx.printer left
    // pointing at a local sink of the test before is replaced here.
    void init()
    {
        // The reset comes first, since assigning a fresh context drops the pointers set below.
        ctx = AppContext();
        ctx.prompter = &prompter;
        dialog.Copies = 1;
        ctx.cdlPrint = &dialog;
        ctx.printer = &sink;
        // Assigning a new value clears the recorded pages and a failure set by failAfter(), while
        // the object keeps its address, so the pointer already stored in ctx.printer stays valid.
        sink = RecordingPrintSink();
        prompter.messages.clear();
    }

    void surface()
    {
        frmPrint surface;
        QCOMPARE(surface.objectName(), QStringLiteral("frmPrint"));
        QCOMPARE(surface.windowTitle(), QStringLiteral("Print"));
        QVERIFY(surface.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(surface.geometry(), QRect(15, 35, 760, 585));
        QCOMPARE(surface.palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(surface.txtPrint->geometry(), QRect(7, 7, 750, 540));
        QCOMPARE(surface.txtPrint->frameShape(), QFrame::NoFrame);
        QCOMPARE(surface.txtPrint->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // A fractional size, so pointSizeF() is read; pointSize() would give a whole number.
        QCOMPARE(surface.txtPrint->font().pointSizeF(), 11.25);
        QVERIFY(surface.txtPrint->font().bold());
        QCOMPARE(surface.txtPrint->font().family(), QStringLiteral("Arial"));
    }

    void setupTakesTheCopiesChosen()
    {
        dialog.Copies = 3;
        SetupPrinter(ctx);
        QCOMPARE(ctx.printerSetup.copies, 3);
        QCOMPARE(ctx.printerSetup.font.family().toLower(), QStringLiteral("arial"));
        QCOMPARE(ctx.printerSetup.font.pointSize(), 12);
        QVERIFY(!ctx.printerSetup.landscape);

        // Without a dialog the count goes back to 1 although the call before left 3, so
        // SetupPrinter() has to set it afresh each time.
        ctx.cdlPrint = nullptr;
        SetupPrinter(ctx);
        QCOMPARE(ctx.printerSetup.copies, 1);
    }

    void printsOnePageWithTheWholeText()
    {
        dialog.Copies = 2;
        const QString text = QStringLiteral("In the beginning.\r\n\r\nAnd the next one.\r\n\r\nCorvessa p.7");
        PrintText(ctx, text);
        QCOMPARE(sink.pages().size(), 1);
        const PrintedItem page = sink.pages().first();
        QCOMPARE(page.text, text);
        QCOMPARE(page.job.copies, 2);
        QCOMPARE(page.image.size(), QSize(760, 585));
        // The surface is gone once the page is out.
        QVERIFY(!findSurface());
        // Dark ink within the box, none outside it.
        QVERIFY(hasInk(page.image, QRect(7, 7, 750, 540)));
        // The text box starts at y = 7, so this strip is rows 0 to 6 above it. The box ends after
        // 7 + 540 = 547 rows, and the strip below covers the remaining 585 - 547 = 38.
        QVERIFY(!hasInk(page.image, QRect(0, 0, 760, 7)));
        QVERIFY(!hasInk(page.image, QRect(0, 547, 760, 38)));
    }

    void leavesOutWhatDoesNotFit()
    {
        const QString text = paragraphs(40);
        PrintText(ctx, text);
        QCOMPARE(sink.pages().size(), 1);
        const QString printed = sink.pages().first().text;
        QVERIFY(printed.size() > 200);
        QVERIFY(text.startsWith(printed));
        // Besides showing that something was cut off, this keeps text.at(printed.size()) in range
        // below.
        QVERIFY(printed.size() < text.size());
        QVERIFY(!printed.contains(QStringLiteral("end40.")));
        // The last line printed is whole: what follows it starts a new word.
        const QChar next = text.at(printed.size());
        QVERIFY2(next == QLatin1Char('\r') || printed.endsWith(QLatin1Char(' ')) || next == QLatin1Char(' '),
            qPrintable(printed.right(40)));
    }

    void refusedPageIsReported()
    {
        // A count of 0 refuses the very first page.
        sink.failAfter(0, QStringLiteral("The printer is out of paper."));
        prompter.expect(MsgAnswer::Ok);
        PrintText(ctx, QStringLiteral("Some text"));
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.last().icon, MsgIcon::Exclamation);
        QVERIFY(prompter.last().text.contains(QStringLiteral("out of paper")));
        // The surface has to be deleted on the failure path as well as after a good print.
        QVERIFY(!findSurface());
    }

    void pdfShowsThePageText()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("page.pdf")));
        QtPrintSink pdf(&printer);
        // The sink holds a pointer to the printer, which is declared before it and so outlives it.
        ctx.printer = &pdf;

        const QString text
            = QStringLiteral("Praise ye the LORD.\r\n\r\nO give thanks unto the LORD; for he is "
                             "good.\r\n\r\n\r\n\r\nCorvessa p.12");
        PrintText(ctx, text);
        QCOMPARE(words(pdfText(printer.outputFileName())), words(text));

        const QString longText = paragraphs(40);
        // This goes to the same file name. The comparison with a single recorded page at the end
        // holds only if the second print replaces the file instead of adding to it.
        PrintText(ctx, longText);
        const QString shown = pdfText(printer.outputFileName());
        QVERIFY(shown.contains(QStringLiteral("Paragraph 1 begins")));
        QVERIFY(!shown.contains(QStringLiteral("end40")));
        // The PDF holds what the recorded page would: the same lines.
        ctx.printer = &sink;
        // The two earlier prints went to the PDF, so this page is the first one in the recording
        // sink.
        PrintText(ctx, longText);
        QCOMPARE(words(shown), words(sink.pages().first().text));
    }

    // Printed to a PDF file that cannot be written: the reader is told why,
    // and no empty or cut-off file is left where the page was to go.
    void pdfThatCannotBeWrittenIsReported_data()
    {
        QTest::addColumn<bool>("fullDisk"); // else a folder that takes no files
        QTest::newRow("the disk fills up") << true;
        QTest::newRow("a folder that takes no files") << false;
    }
    void pdfThatCannotBeWrittenIsReported()
    {
        QFETCH(bool, fullDisk);
        QTemporaryDir dir;
        // The page gets a folder of its own, so that the listing at the end shows only what the
        // print left there.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
        const QString folder = dir.filePath(QStringLiteral("out"));
        const QString path = folder + QStringLiteral("/page.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        QtPrintSink pdf(&printer);
        ctx.printer = &pdf;
        prompter.expect(MsgAnswer::Ok);
        QString reason;
        if (fullDisk) {
            // The limit is tied to this block, so it spans the print and little else.
            FileSizeLimit full(2048);
            QVERIFY(full.set());
            PrintText(ctx, QStringLiteral("Praise ye the LORD.\r\n\r\nCorvessa p.12"));
            // Writing past a file size limit fails with EFBIG, so the message must carry the
            // system's own words for that error.
            reason = QString::fromLocal8Bit(std::strerror(EFBIG));
        } else {
            FolderLock lock(folder);
            if (!lock.locked())
                QSKIP("this file system cannot lock a folder");
            PrintText(ctx, QStringLiteral("Praise ye the LORD.\r\n\r\nCorvessa p.12"));
        }
        QCOMPARE(prompter.messages.size(), 1);
        const QString told = prompter.last().text;
        QVERIFY2(told.startsWith(QStringLiteral("The page could not be printed.\r\n\r\n")), qPrintable(told));
        QVERIFY2(told.contains(path), qPrintable(told));
        QVERIFY2(told.contains(reason), qPrintable(told));
        QCOMPARE(prompter.last().icon, MsgIcon::Exclamation);
        // Hidden and system entries are listed too, or a leftover temporary file could go
        // unnoticed.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
        QVERIFY(!findSurface());
    }

private:
    // topLevelWidgets() includes hidden widgets, so a false result means the form was destroyed
    // and not merely hidden.
    static bool findSurface()
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("frmPrint"))
                return true;
        }
        return false;
    }
    // A pixel counts as ink when its grey value is in the darker half, below 128, so faint
    // smoothing at the edge of a letter does not count. The area must lie inside the image.
    static bool hasInk(const QImage& image, const QRect& area)
    {
        // QRect::bottom() is top + height - 1, so the inclusive loops cover exactly the rectangle:
        // QRect(0, 0, 760, 7) gives rows 0 to 6.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
            }
        }
        return false;
    }

    // Holds plain pointers to the three doubles below, set in init().
    AppContext ctx;
    ScriptedPrompter prompter;
    ScriptedCommonDialog dialog;
    RecordingPrintSink sink;
};

CORVESSA_TEST(TestPrint)
#include "tst_print.moc"
