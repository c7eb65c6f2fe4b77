// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputHarness.h"
#include "TestMain.h"

// Triggers mnuFile[0] and Ctrl+P on a window built by OutputHarness and checks what reaches the
// recording printer. Each test scripts the printer dialog first, because the trigger runs dialog
// and print before it returns, and then reads pages, messages and dialog state from the same
// harness.
class TestPrintPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cancelPrintsNothing()
    {
        OutputHarness h(BookFixture::numbered(6));
        QVERIFY(h.ready());
        h.cdlPrint.cancel(DialogOp::Printer);
        h.window->controls().mnuFile[0]->trigger();
        QCOMPARE(h.cdlPrint.operations(), QList<DialogOp> { DialogOp::Printer });
        QVERIFY(h.cdlPrint.lastCall().CancelError);
        QCOMPARE(h.printer.attempts, 0);
        QVERIFY(h.prompter.messages.isEmpty());
        // The call ran with CancelError on, as lastCall() shows; it has to be off again even when
        // the dialog was cancelled.
        QVERIFY(!h.cdlPrint.CancelError);
    }

    void pageEndsWithTitleAndPage_data()
    {
        QTest::addColumn<int>("standOn");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("footer");
        // Section i lies on page (i + 1) / 2.
        QTest::newRow("one section") << 5 << 1 << QStringLiteral("Section 5 text.\r\n\r\n")
                                     << QStringLiteral("Corvessa p.3");
        // Integer division gives section 4 the page (4 + 1) / 2 = 2, while sections 5 and 6 lie on
        // page 3.
        QTest::newRow("a view over three pages, numbered by its first")
            << 4 << 3
            << QStringLiteral("Section 4 text.\r\n\r\nSection 5 text.\r\n\r\nSection 6 text.\r\n\r\n")
            << QStringLiteral("Corvessa p.2");
    }
    void pageEndsWithTitleAndPage()
    {
        QFETCH(int, standOn);
        QFETCH(int, perPage);
        QFETCH(QString, body);
        QFETCH(QString, footer);
        OutputHarness h(BookFixture::numbered(12), perPage);
        QVERIFY(h.ready());
        h.standOn(standOn);
        h.cdlPrint.choosePrinter(2);
        h.window->controls().mnuFile[0]->trigger();

        QCOMPARE(h.printer.pages().size(), 1);
        const PrintedItem page = h.printer.pages().first();
        // The body already ends in an empty line, so with the two line ends added here three empty
        // lines stand above the footer.
        QCOMPARE(page.text, body + QStringLiteral("\r\n\r\n") + footer);
        QCOMPARE(page.job.copies, 2);
        QVERIFY(!page.job.landscape);
        QVERIFY(h.prompter.messages.isEmpty());
        QVERIFY(!h.cdlPrint.CancelError);
    }

    void shortcutPrints()
    {
        OutputHarness h(BookFixture::numbered(4));
        QVERIFY(h.ready());
        // The window has to be on screen for the key press to reach its shortcut.
        QVERIFY(h.show());
        h.cdlPrint.choosePrinter(1);
        QTest::keyClick(h.window->controls().txtNote, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(h.printer.pages().size(), 1);
    }
};

CORVESSA_TEST(TestPrintPage)
#include "tst_printpage.moc"
