// SPDX-License-Identifier: GPL-3.0-or-later
#include "FeastHarness.h"
#include "FeastProgramme.h"
#include "QtPrintSink.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

namespace {
const QString kCommunity = QStringLiteral("Springfield LSA");
const QString kFeast = QStringLiteral("Grandeur (May 17)"); // the coming one on May 1

// Expected first line of a writing for kCommunity on the harness's default date; two blanks stand
// on each side of the hyphen. Tests that compare it must set settings.communityName before opening
// the wizard.
QString heading()
{
    return kCommunity + QStringLiteral("  -  The Feast of ") + kFeast;
}

// Opened without QIODevice::Text, so CR LF pairs reach the comparison unchanged. A file that can't
// be opened reads as empty, which the callers would see as a mismatch, since they expect content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates a file already there. A short write counts as failure, so a test can't go on
// with half a fixture.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The text of each page of a PDF file, by pdftotext; empty when it fails.
QStringList pdfPages(const QString& pdf)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    // waitForFinished also returns false when the tool could not be started, so a missing program,
    // a crash, a timeout of 30 seconds and an error code all end in the same empty list.
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return {};
    // Three pages arrive as "a\fb\fc\f" and split into four parts, the last one empty. One
    // trailing part at most is dropped below, so a page that is really blank still counts.
    QStringList pages = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\f'));
    // Every page ends with a form feed, the last one too.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The fixed beginning of the message after a successful save; the path and " to edit it." follow
// it. The two line ends at its close put the path on a line of its own.
const QString kDone
    = QStringLiteral("Done. Now exit this program and go to your copy of Microsoft Word, or Lotus "
                     "Word Pro, or WordPerfect etc. and load the file: \r\n\r\n");
}

// Each test builds its own FeastHarness, drives the wizard by simulated clicks and keys up to the
// selection window or step 5, and then checks what came out: the list in gFeastWritings, a saved
// file, printed pages or recorded messages. Answers for message boxes and dialogs are scripted
// before the click that brings them up. Tests that expect the wizard or selection window to be
// deleted hold it in a QPointer, which turns null at that moment.
class TestFeastProgramme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Seventy characters, a character outside the basic plane counted as
    // one and never parted (as in the headers index).
    void itemKeepsCharactersWhole_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("item");
        const QString b69(69, QLatin1Char('B'));
        // 69 letters and the emoji make 70 characters but 71 UTF-16 units, as the emoji is a
        // surrogate pair. A cut after 70 units would leave half of it behind.
        QTest::newRow("the seventieth an emoji")
            << b69 + QStringLiteral("\U0001F600 unity")
            << QStringLiteral("Page: 7    ") + b69 + QStringLiteral("\U0001F600...");
        // Here the emoji and 69 letters fill the seventy, so "CD" is what gets cut off.
        QTest::newRow("an emoji first")
            << QStringLiteral("\U0001F600") + b69 + QStringLiteral("CD")
            << QStringLiteral("Page: 7    \U0001F600") + b69 + QStringLiteral("...");
        // The three dots are added even when nothing was cut.
        QTest::newRow("short, blanks trimmed")
            << QStringLiteral("  unity  ") << QStringLiteral("Page: 7    unity...");
    }
    void itemKeepsCharactersWhole()
    {
        QFETCH(QString, body);
        // The first argument is the number shown after "Page: ". The function is called directly,
        // so this test needs no harness.
        QTEST(feastSelectItem(7, body), "item");
    }

    // The programme follows the order of the list, whatever the order of the clicks, and replaces
    // the programme from before.
    void listOrderNotClickOrder()
    {
        FeastHarness h(BookFixture::numbered(12));
        h.ctx.settings.communityName = kCommunity;
        h.feast->gFeastWritings = QStringList { QStringLiteral("an older programme") };
        // Items 5, 2 and 9, clicked in that order.
        frmFeast* wizard = h.confirmed(QStringLiteral("text"), { 4, 1, 8 });
        QVERIFY(wizard);
        const QStringList& writings = h.feast->gFeastWritings;
        // Three, not four: the older programme set above must be gone rather than added to.
        QCOMPARE(writings.size(), 3);
        QCOMPARE(
            writings.at(0), heading() + QStringLiteral("\r\n\r\n1  Section 2 text.\r\n\r\nCorvessa p.1"));
        QVERIFY(writings.at(1).contains(QStringLiteral("\r\n\r\n1  Section 5 text.\r\n\r\nCorvessa p.3")));
        QVERIFY(writings.at(2).endsWith(QStringLiteral("\r\n\r\n2  Section 9 text.\r\n\r\nCorvessa p.5")));
        // The selection window may be deleted already or just hidden at this point; both are
        // accepted.
        QVERIFY(!wizard->selectWindow() || !wizard->selectWindow()->isVisible());
        QCOMPARE(wizard->CurrentStep, 5);
        QCOMPARE(wizard->lblStepNumber->text(), QStringLiteral("5 of 5"));
        // The frames count from 0 and the steps from 1, so step 5 is famFeast[4].
        QVERIFY(wizard->famFeast[4]->isVisible());
        QCOMPARE(wizard->famFeast[4]->title(), QStringLiteral("Output"));
    }

    // Selection is by toggling single items, with mouse or keyboard; neither dragging nor modifier
    // keys may extend it.
    void clicksToggleOneItemEach()
    {
        FeastHarness h(BookFixture::numbered(12));
        frmFeast* wizard = h.openWizard();
        QVERIFY(wizard);
        FeastHarness::toTopic(wizard, QStringLiteral("text"));
        frmFeastSelect* select = FeastHarness::search(wizard);
        QVERIFY(select);
        QListWidget* list = select->lstFeast;
        QWidget* viewport = list->viewport();
        // A drag over several items takes only the one pressed.
        QTest::mousePress(viewport, Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        for (int row = 1; row <= 3; ++row) {
            // A drag is a move event with no button as its cause but the left button among those
            // held down. Without the held button the list would see plain hovering and the check
            // would prove nothing.
            QMouseEvent move(QEvent::MouseMove, list->visualItemRect(list->item(row)).center(),
                viewport->mapToGlobal(list->visualItemRect(list->item(row)).center()), Qt::NoButton,
                Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        // Released over row 3, not over the pressed row 0, so that a range from 0 to 3 would show
        // up in the selection.
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>({ list->item(0) }));
        // Shift or Ctrl make no range: each click toggles its own item.
        QTest::mouseClick(
            viewport, Qt::LeftButton, Qt::ShiftModifier, list->visualItemRect(list->item(4)).center());
        QTest::mouseClick(
            viewport, Qt::LeftButton, Qt::ControlModifier, list->visualItemRect(list->item(0)).center());
        // Row 0 was selected by the drag. The Shift click added row 4 without rows 1 to 3, and the
        // Ctrl click took row 0 away again, which leaves row 4.
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>({ list->item(4) }));
        // The space bar toggles the current item, the arrows only move.
        list->setFocus();
        // The last click left row 0 current, so Down goes to row 1 and Space selects it. The next
        // Down goes to row 2, where two Spaces select and deselect. Rows 1 and 4 remain.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Space);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Space);
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(list->selectedItems().size(), 2);
        QVERIFY(list->item(4)->isSelected());
        QVERIFY(list->item(1)->isSelected());
    }

    // Fixes the exact text of a writing: heading, blank line, trimmed label, two blanks, the body
    // as it stands, blank line, page reference.
    void writingLayout()
    {
        FeastHarness h(topicBook());
        h.ctx.settings.communityName = kCommunity;
        frmFeast* wizard = h.openWizard();
        QVERIFY(wizard);
        FeastHarness::toTopic(wizard, QStringLiteral("unity"));
        frmFeastSelect* select = FeastHarness::search(wizard);
        QVERIFY(select);
        // "unity" is found in sections 1, 2, 3 and 12, so rows 1 to 3 are sections 2, 3 and 12: a
        // body with outer blanks, an empty label, and a label with blanks around it.
        FeastHarness::pick(select, { 1, 2, 3 });
        // The community and feast as they stand at Ok, changed meanwhile in the wizard.
        wizard->txtCommunityName->setPlainText(QStringLiteral("Two\nlines"));
        // Changed after the search opened the selection window but before Ok, so a heading put
        // together at search time would fail the comparison below.
        wizard->cmbFeastname->setCurrentIndex(0);
        QTest::mouseClick(select->cmdFeastSelect[1], Qt::LeftButton);
        const QString top = QStringLiteral("Two\nlines  -  The Feast of Splendor (March 21)\r\n\r\n");
        // In the first writing four blanks follow the label "1": two from the layout and two from
        // the body, which is not trimmed. The label " 3 " of the last one is trimmed to "3".
        QCOMPARE(h.feast->gFeastWritings,
            QStringList({
                top + QStringLiteral("1    Love and unity.  \r\n\r\nCorvessa p.2"),
                // An empty label leaves the two blanks at the start of the line.
                top + QStringLiteral("  Unity without a label.\r\n\r\nCorvessa p.3"),
                top
                    + QStringLiteral(
                        "3  A footnote [1] on \"unity\"\r\nover two lines.\r\n\r\nCorvessa p.12"),
            }));
    }

    // Ok without a selection tells the reader and keeps the selection window open, yet the older
    // programme does not survive it.
    void okWithNothingChosen()
    {
        FeastHarness h(topicBook());
        h.feast->gFeastWritings = QStringList { QStringLiteral("an older programme") };
        frmFeast* wizard = h.openWizard();
        QVERIFY(wizard);
        FeastHarness::toTopic(wizard, QStringLiteral("unity"));
        frmFeastSelect* select = FeastHarness::search(wizard);
        QVERIFY(select);
        // Queued before the key press, because the message comes up while the key is being
        // handled.
        h.prompter.expect(MsgAnswer::Ok);
        QTest::keyClick(select->lstFeast, Qt::Key_Return); // Enter is Ok
        QCOMPARE(h.prompter.last().text, QStringLiteral("Please select at least one item please."));
        QCOMPARE(h.prompter.last().icon, MsgIcon::Information);
        QVERIFY(select->isVisible());
        QVERIFY(h.feast->gFeastWritings.isEmpty());
        QCOMPARE(wizard->CurrentStep, 4);
    }

    // The two ways out of the selection window differ: closing it keeps the programme, Cancel
    // empties it. Both leave the wizard on step 4.
    void cancelAndCloseBox()
    {
        FeastHarness h(topicBook());
        frmFeast* wizard = h.openWizard();
        QVERIFY(wizard);
        FeastHarness::toTopic(wizard, QStringLiteral("unity"));
        // Set after the steps up to the topic and before the search, so the first check below also
        // shows that searching alone leaves the programme untouched.
        h.feast->gFeastWritings = QStringList { QStringLiteral("an older programme") };

        // The close box only closes.
        QPointer<frmFeastSelect> select = FeastHarness::search(wizard);
        QVERIFY(select);
        FeastHarness::pick(select, { 0 });
        select->close();
        // The window is deleted some time after it closes, so the check has to run the event loop
        // until the QPointer is null.
        QTRY_VERIFY(!select);
        QCOMPARE(h.feast->gFeastWritings, QStringList { QStringLiteral("an older programme") });
        QCOMPARE(wizard->CurrentStep, 4);

        // Cancel, here by Esc, empties the programme.
        select = FeastHarness::search(wizard);
        QVERIFY(select);
        FeastHarness::pick(select, { 0 });
        QTest::keyClick(select->lstFeast, Qt::Key_Escape);
        QTRY_VERIFY(!select);
        QVERIFY(h.feast->gFeastWritings.isEmpty());
        QCOMPARE(wizard->CurrentStep, 4);
        QVERIFY(wizard->famFeast[3]->isVisible());
        // Back in the wizard, where Enter searches again.
        QVERIFY(QTest::qWaitForWindowActive(wizard));
        QCOMPARE(QApplication::focusWidget(), wizard->txtConcept);
    }

    void stepFiveKeyboard()
    {
        FeastHarness h(topicBook());
        frmFeast* wizard = h.confirmed(QStringLiteral("unity"), { 0 });
        QVERIFY(wizard);
        QVERIFY(QTest::qWaitForWindowActive(wizard));
        // Step 5 starts with the focus on the save button. focusWidget() is null unless a window
        // of the program is active, hence the wait before it.
        QCOMPARE(QApplication::focusWidget(), wizard->cmdOutput[1]);
        QSet<QWidget*> reached;
        // Twelve Tabs go three times round a ring of four. The set ignores repeats, and a further
        // stop in the ring would appear in it as a fifth member.
        for (int i = 0; i < 12; ++i) {
            reached.insert(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(reached,
            QSet<QWidget*>(
                { wizard->cmdOutput[0], wizard->cmdOutput[1], wizard->cmdPrevious[3], wizard->cmdcancel }));
        FeastHarness::previous(wizard);
        QCOMPARE(wizard->CurrentStep, 4);
        // Going back keeps the programme.
        QCOMPARE(h.feast->gFeastWritings.size(), 1);
    }

    void saveThreeWritings()
    {
        FeastHarness h(topicBook());
        h.ctx.settings.communityName = kCommunity;
        // Clicked as sections 12, 2 and 3; the file below has them as 2, 3 and 12.
        QPointer<frmFeast> wizard = h.confirmed(QStringLiteral("unity"), { 3, 1, 2 });
        QVERIFY(wizard);
        const QString path = QDir(h.settingsDir.path()).filePath(QStringLiteral("feast.txt"));
        h.dialog.chooseSaveFile(path);
        h.prompter.expect(MsgAnswer::Ok);
        QTest::mouseClick(wizard->cmdOutput[1], Qt::LeftButton);

        const DialogCall call = h.dialog.lastCall();
        QCOMPARE(call.op, DialogOp::Save);
        QCOMPARE(call.Filter, QStringLiteral("Text File (*.txt)|*.txt"));
        QCOMPARE(call.InitDir, QStringLiteral("c:\\"));
        QCOMPARE(call.DialogTitle, QStringLiteral("Save Feast Writings"));
        QVERIFY(call.CancelError);

        const QByteArray head = heading().toLatin1();
        const QByteArray marker = kPageBreakMarker.toLatin1();
        // Pins the length of the marker, since the comparison of the file uses the same constant
        // and would not notice a change to it.
        QCOMPARE(marker.size(), 83);
        // Each writing stands in quotation marks, followed by a second quoted piece made of a line
        // end, the marker and a line end. That piece comes after the last writing too. Quotation
        // marks inside a writing, as around "unity", are not doubled.
        const QList<QByteArray> lines {
            "\"" + head, "", "1    Love and unity.  ", "", "Corvessa p.2\"", "\"", marker, "\"", //
            "\"" + head, "", "  Unity without a label.", "", "Corvessa p.3\"", "\"", marker, "\"", //
            "\"" + head, "", "3  A footnote [1] on \"unity\"", "over two lines.", "", "Corvessa p.12\"", "\"",
            marker, "\"", //
        };
        QCOMPARE(readAll(path), lines.join("\r\n") + "\r\n");

        const RecordedMessage done = h.prompter.last();
        QCOMPARE(done.text, kDone + path + QStringLiteral(" to edit it."));
        // The message, an empty line and the path: three parts.
        QCOMPARE(done.text.split(QStringLiteral("\r\n")).size(), 3);
        QCOMPARE(done.icon, MsgIcon::Information);
        // A successful save closes the wizard; its deletion comes later through the event loop.
        QTRY_VERIFY(!wizard);
        // The programme stays for the run.
        QCOMPARE(h.feast->gFeastWritings.size(), 3);
    }

    void existingFile_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("Yes replaces it") << true;
        QTest::newRow("No keeps it") << false;
    }
    void existingFile()
    {
        QFETCH(bool, overwrite);
        FeastHarness h(topicBook());
        QPointer<frmFeast> wizard = h.confirmed(QStringLiteral("unity"), { 0 });
        QVERIFY(wizard);
        const QString path = QDir(h.settingsDir.path()).filePath(QStringLiteral("feast.txt"));
        QVERIFY(writeAll(path, "the reader's own file\r\n"));
        h.dialog.chooseSaveFile(path);
        // Yes leads to a second message, the one that reports success, and so needs a second
        // answer. No ends the matter after the question.
        h.prompter.expect(overwrite ? MsgAnswer::Yes : MsgAnswer::No);
        if (overwrite)
            h.prompter.expect(MsgAnswer::Ok);
        QTest::mouseClick(wizard->cmdOutput[1], Qt::LeftButton);
        const QList<RecordedMessage> told = h.prompter.takeMessages();
        QCOMPARE(told.first().text, QStringLiteral("File Exists. Overwrite it?"));
        QCOMPARE(told.first().icon, MsgIcon::Question);
        QCOMPARE(told.first().buttons, MsgButtons::YesNo);
        QCOMPARE(told.size(), overwrite ? 2 : 1);
        const QByteArray now = readAll(path);
        // No community name was set in this test, so the heading starts with the default one. Ten
        // bytes of it, after the opening quotation mark, are enough to tell the new content from
        // the old.
        if (overwrite)
            QVERIFY(now.startsWith("\"" + kDefaultCommunityName.toUtf8().left(10)));
        else
            QCOMPARE(now, QByteArray("the reader's own file\r\n"));
        // The wizard closes after either answer, even when nothing was written.
        QTRY_VERIFY(!wizard);
    }

    // Cancelling the file dialog writes nothing and says nothing, but still closes the wizard.
    void saveCancelled()
    {
        FeastHarness h(topicBook());
        QPointer<frmFeast> wizard = h.confirmed(QStringLiteral("unity"), { 0 });
        QVERIFY(wizard);
        h.dialog.cancel(DialogOp::Save);
        QTest::mouseClick(wizard->cmdOutput[1], Qt::LeftButton);
        QVERIFY(h.prompter.messages.isEmpty());
        QVERIFY(QDir(h.settingsDir.path()).entryList({ QStringLiteral("*.txt") }).isEmpty());
        // The flag is set while the dialog is up, as saveThreeWritings checks, and must be cleared
        // again on the cancel path as well.
        QVERIFY(!h.ctx.cdlPrint->CancelError);
        QTRY_VERIFY(!wizard);
    }

    void saveThatFails()
    {
        FeastHarness h(topicBook());
        QPointer<frmFeast> wizard = h.confirmed(QStringLiteral("unity"), { 0 });
        QVERIFY(wizard);
        // The folder does not exist, so the file cannot be created there.
        const QString path = QDir(h.settingsDir.path()).filePath(QStringLiteral("no such folder/feast.txt"));
        h.dialog.chooseSaveFile(path);
        h.prompter.expect(MsgAnswer::Ok);
        QTest::mouseClick(wizard->cmdOutput[1], Qt::LeftButton);
        const RecordedMessage told = h.prompter.last();
        QVERIFY2(told.text.startsWith(
                     QStringLiteral("The feast writings could not be saved in the file \"%1\".").arg(path)),
            qPrintable(told.text));
        QCOMPARE(told.icon, MsgIcon::Exclamation);
        QCOMPARE(h.prompter.messages.size(), 1); // no Done
        // The reader can choose another place.
        QTest::qWait(20);
        // The short wait gives a pending deletion time to run. Without it this check would pass
        // even if the wizard were already on its way out.
        QVERIFY(wizard);
        QCOMPARE(wizard->CurrentStep, 5);
    }

    // Printing, unlike saving, leaves the wizard open on step 5.
    void printEachWriting()
    {
        FeastHarness h(topicBook());
        QPointer<frmFeast> wizard = h.confirmed(QStringLiteral("unity"), { 0, 1, 2 });
        QVERIFY(wizard);
        h.dialog.choosePrinter(2);
        QTest::mouseClick(wizard->cmdOutput[0], Qt::LeftButton);
        const QList<PrintedItem> pages = h.sink.pages();
        QCOMPARE(pages.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QString expected = h.feast->gFeastWritings.at(i);
            expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            // simplified() folds each run of white space into one blank, so this compares the
            // words and their order, not the layout; writingLayout covers that.
            QCOMPARE(pages.at(i).text.simplified(), expected.simplified());
            QCOMPARE(pages.at(i).job.copies, 2);
            // A job each, all three in the one batch, which has ended.
            QCOMPARE(pages.at(i).batch, 1);
        }
        QCOMPARE(h.sink.attempts, 3);
        // Back at zero, so the batch opened for the three jobs was closed again.
        QCOMPARE(h.sink.batchDepth, 0);
        QVERIFY(h.dialog.lastCall().CancelError);
        QVERIFY(!h.ctx.cdlPrint->CancelError);
        QVERIFY(h.prompter.messages.isEmpty());
        QVERIFY(wizard->isVisible());
        QCOMPARE(wizard->CurrentStep, 5);
    }

    // Printed to a file, each writing would replace the one before: the
    // file must hold the whole programme, a page for each writing.
    void printToPdfFile()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        FeastHarness h(topicBook());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString path = QDir(h.settingsDir.path()).filePath(QStringLiteral("programme.pdf"));
        printer.setOutputFileName(path);
        QtPrintSink pdf(&printer);
        // Takes the place of the recording sink in the context, so the print button now goes
        // through a real QPrinter that writes a PDF file.
        h.ctx.printer = &pdf;
        // Picked out of order: the programme keeps the list's order.
        QPointer<frmFeast> wizard = h.confirmed(QStringLiteral("unity"), { 2, 0, 1 });
        QVERIFY(wizard);
        const QStringList writings = h.feast->gFeastWritings;
        QCOMPARE(writings.size(), 3);
        h.dialog.choosePrinter(1);
        QTest::mouseClick(wizard->cmdOutput[0], Qt::LeftButton);
        QVERIFY2(h.prompter.messages.isEmpty(), qPrintable(h.prompter.last().text));

        const QStringList pages = pdfPages(path);
        QCOMPARE(pages.size(), 3);
        const QStringList labels { QStringLiteral("Corvessa p.1"), QStringLiteral("Corvessa p.2"),
            QStringLiteral("Corvessa p.3") };
        for (int i = 0; i < 3; ++i) {
            // pdftotext spaces and breaks lines in its own way, so both sides are folded to single
            // blanks first.
            QCOMPARE(pages.at(i).simplified(), writings.at(i).simplified());
            QVERIFY2(pages.at(i).contains(labels.at(i)), qPrintable(pages.at(i)));
        }

        // Printed again, the file is the programme once, not appended to.
        h.dialog.choosePrinter(1);
        QTest::mouseClick(wizard->cmdOutput[0], Qt::LeftButton);
        QCOMPARE(pdfPages(path).size(), 3);
        QVERIFY(h.prompter.messages.isEmpty());
        QCOMPARE(wizard->CurrentStep, 5);
    }

    void printCancelledOrRefused()
    {
        FeastHarness h(topicBook());
        QPointer<frmFeast> wizard = h.confirmed(QStringLiteral("unity"), { 0, 1, 2 });
        QVERIFY(wizard);
        h.dialog.cancel(DialogOp::Printer);
        QTest::mouseClick(wizard->cmdOutput[0], Qt::LeftButton);
        // Cancelling the printer dialog must end the run before the first writing is sent.
        QCOMPARE(h.sink.attempts, 0);
        QVERIFY(h.prompter.messages.isEmpty());

        // The printer takes the first writing and refuses the second: told once, nothing more tried.
        h.sink.failAfter(1);
        h.dialog.choosePrinter(1);
        h.prompter.expect(MsgAnswer::Ok);
        QTest::mouseClick(wizard->cmdOutput[0], Qt::LeftButton);
        // One accepted and one refused make two attempts; the third writing is never sent, and the
        // one accepted page stays recorded.
        QCOMPARE(h.sink.attempts, 2);
        QCOMPARE(h.sink.pages().size(), 1);
        QCOMPARE(h.prompter.messages.size(), 1);
        QCOMPARE(h.prompter.last().icon, MsgIcon::Exclamation);
        QVERIFY(wizard->isVisible());
        QCOMPARE(wizard->CurrentStep, 5);
        // After a failed run the context must point at the harness's own prompter, or later
        // messages would miss the script.
        QCOMPARE(h.ctx.prompter, static_cast<Prompter*>(&h.prompter));
    }

    void cancelOnStepFive()
    {
        FeastHarness h(topicBook());
        QPointer<frmFeast> wizard = h.confirmed(QStringLiteral("unity"), { 0 });
        QVERIFY(wizard);
        QTest::mouseClick(wizard->cmdcancel, Qt::LeftButton);
        QTRY_VERIFY(!wizard);
        // Cancel on the wizard closes it but keeps the confirmed programme, unlike Cancel in the
        // selection window, which empties it.
        QCOMPARE(h.feast->gFeastWritings.size(), 1);
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in this .cpp file;
// without it the meta-object code would be missing at link time.
CORVESSA_TEST(TestFeastProgramme)
#include "tst_feastprogramme.moc"
