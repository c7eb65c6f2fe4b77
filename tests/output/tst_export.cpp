// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderLock.h"
#include "OutputHarness.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
const QString kOverwrite = QStringLiteral("File Exists. Overwrite it?");

// A file that cannot be opened gives a marker text instead of empty bytes, so a failed comparison
// tells a missing file from an empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// QVERIFY returns from this helper only. The test is marked as failed, but its caller carries on
// with the next line.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
}

// Saving the page as text. Each test scripts the answer of cdlPrint, triggers mnuFile[2] and then
// looks at the bytes on disk, the recorded dialog call and the messages.
class TestExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exportedBytes_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QByteArray>("noteBytes"); // what follows the page text's line end
        QTest::newRow("no note") << QString() << QByteArray();
        QTest::newRow("a single space is no note") << QStringLiteral(" ") << QByteArray();
        // This row and the next fix the limit: one character is dropped along with its heading,
        // two are written.
        QTest::newRow("a single character is no note") << QStringLiteral("x") << QByteArray();
        // No line end follows the note, so the closing quote of the whole text stands right after
        // its last character.
        QTest::newRow("two characters are a note") << QStringLiteral("ok") << QByteArray("Your Note:\r\nok");
        // The break becomes "\r\n", and the quotes inside the note are written as they are, not
        // doubled.
        QTest::newRow("a note of two lines") << QStringLiteral("Read again.\nWith \"care\".")
                                             << QByteArray("Your Note:\r\nRead again.\r\nWith \"care\".");
        // As the book holds it, a line break is two characters.
        QTest::newRow("a line break alone is a note")
            << QStringLiteral("\n") << QByteArray("Your Note:\r\n\r\n");
        // QPlainTextEdit::toPlainText() turns no-break spaces into ordinary ones, so the note has
        // to be read another way for this row to pass. The expected bytes are the UTF-8 form.
        QTest::newRow("no-break spaces stay") << QStringLiteral("\u00ab\u00a0Amen\u00a0\u00bb")
                                              << QByteArray("Your Note:\r\n\u00ab\u00a0Amen\u00a0\u00bb");
    }
    void exportedBytes()
    {
        QFETCH(QString, note);
        QFETCH(QByteArray, noteBytes);
        OutputHarness h(BookFixture::numbered(10), 2);
        QVERIFY(h.ready());
        // With two sections per page, standing on 3 gives a page of sections 3 and 4.
        h.standOn(3);
        h.window->controls().txtNote->setPlainText(note);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.txt"));
        h.cdlPrint.chooseSaveFile(path);
        h.window->controls().mnuFile[2]->trigger();

        const QByteArray caption = h.window->windowTitle().toUtf8();
        // The caption goes into the expected bytes, so an empty title would match an empty first
        // line. This check rules that out.
        QVERIFY(caption.startsWith("Corvessa"));
        // One pair of quotes encloses everything: the caption, a blank line, the page with its own
        // two line ends after each section, one more line end, then the note. A last line end
        // follows the closing quote.
        const QByteArray expected = "\"" + caption
            + "\r\n\r\nSection 3 text.\r\n\r\nSection 4 text.\r\n\r\n\r\n" + noteBytes + "\"\r\n";
        QCOMPARE(readAll(path), expected);
        QVERIFY(h.prompter.messages.isEmpty());

        const DialogCall call = h.cdlPrint.lastCall();
        QCOMPARE(call.op, DialogOp::Save);
        QCOMPARE(call.DialogTitle, QStringLiteral("Save current page as text"));
        QCOMPARE(call.Filter, QStringLiteral("Text File (*.txt)|*.txt"));
        QCOMPARE(call.InitDir, QStringLiteral("c:\\"));
        // The recorded call shows the flag as it was while the dialog was up. The next line shows
        // that it is off again afterwards, as it must also be after a cancel or a failure.
        QVERIFY(call.CancelError);
        QVERIFY(!h.cdlPrint.CancelError);
    }

    void cancelWritesNothing()
    {
        OutputHarness h(BookFixture::numbered(4));
        QVERIFY(h.ready());
        h.cdlPrint.cancel(DialogOp::Save);
        h.window->controls().mnuFile[2]->trigger();
        QCOMPARE(h.cdlPrint.operations(), QList<DialogOp> { DialogOp::Save });
        QVERIFY(h.prompter.messages.isEmpty());
        QVERIFY(!h.cdlPrint.CancelError);
    }

    void existingFile_data()
    {
        QTest::addColumn<MsgAnswer>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("Yes replaces it") << MsgAnswer::Yes << true;
        QTest::newRow("No leaves it") << MsgAnswer::No << false;
    }
    void existingFile()
    {
        QFETCH(MsgAnswer, answer);
        QFETCH(bool, replaced);
        OutputHarness h(BookFixture::numbered(4), 1);
        QVERIFY(h.ready());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.txt"));
        // 56 bytes repeated 20 times make 1120, far more than a page of one section. Writing over
        // the start without shortening the file would leave old lines behind, and the endsWith
        // check below would fail.
        const QByteArray old
            = QByteArray("an old file, longer than the page that may replace it.\r\n").repeated(20);
        writeFile(path, old);
        h.cdlPrint.chooseSaveFile(path);
        h.prompter.expect(answer);
        h.window->controls().mnuFile[2]->trigger();

        QCOMPARE(h.prompter.messages.size(), 1);
        QCOMPARE(h.prompter.last().text, kOverwrite);
        QCOMPARE(h.prompter.last().icon, MsgIcon::Question);
        QCOMPARE(h.prompter.last().buttons, MsgButtons::YesNo);
        QCOMPARE(h.prompter.last().title, QStringLiteral("Corvessa"));
        const QByteArray now = readAll(path);
        if (replaced) {
            QVERIFY(now.startsWith("\"Corvessa"));
            QVERIFY(now.endsWith("Section 1 text.\r\n\r\n\r\n\"\r\n"));
        } else {
            QCOMPARE(now, old);
        }
        QVERIFY(!h.cdlPrint.CancelError);
    }

    void failureIsReported_data()
    {
        QTest::addColumn<QString>("target"); // in a fresh folder
        QTest::addColumn<bool>("asks"); // the overwrite question comes first
        QTest::newRow("a folder") << QStringLiteral("folder") << false;
        QTest::newRow("a folder that does not exist") << QStringLiteral("nowhere/page.txt") << false;
        // On Linux /proc takes no new files, not even from root. The path is absolute, so it is
        // used as it stands and not placed in the temporary folder.
        QTest::newRow("a folder that takes no files") << QStringLiteral("/proc/page.txt") << false;
        QTest::newRow("over a file in a folder that takes no new one")
            << QStringLiteral("locked/page.txt") << true;
    }
    void failureIsReported()
    {
        QFETCH(QString, target);
        QFETCH(bool, asks);
        OutputHarness h(BookFixture::numbered(4));
        QVERIFY(h.ready());
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
        const QString kept = dir.filePath(QStringLiteral("locked/page.txt"));
        // Written before the lock is taken, since no file can be made in the folder after that.
        writeFile(kept, "kept as it was\r\n");
        // Must be declared after dir. Locals are destroyed in reverse order, so the folder is
        // unlocked before QTemporaryDir tries to remove it.
        FolderLock lock(dir.filePath(QStringLiteral("locked")));
        if (!lock.locked())
            QSKIP("this file system cannot lock a folder");
        const QString path = QDir::isAbsolutePath(target) ? target : dir.filePath(target);
        h.cdlPrint.chooseSaveFile(path);
        // Answers are queued in the order of the questions: Yes to overwriting first, then Ok to
        // the failure message.
        if (asks)
            h.prompter.expect(MsgAnswer::Yes);
        h.prompter.expect(MsgAnswer::Ok);
        h.window->controls().mnuFile[2]->trigger();

        const RecordedMessage failure = h.prompter.last();
        QCOMPARE(failure.icon, MsgIcon::Exclamation);
        QVERIFY2(failure.text.contains(QLatin1Char('"') + path + QLatin1Char('"')), qPrintable(failure.text));
        // Together with the message count this shows that each queued answer was used and that no
        // further message came up.
        QCOMPARE(h.prompter.pendingAnswers(), 0);
        QCOMPARE(h.prompter.messages.size(), asks ? 2 : 1);
        // A failed export must leave what was there: the folder is still a folder, and the file in
        // the locked one keeps its bytes.
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
        QCOMPARE(readAll(kept), QByteArray("kept as it was\r\n"));
        QVERIFY(!h.cdlPrint.CancelError);
    }
};

CORVESSA_TEST(TestExport)
#include "tst_export.moc"
