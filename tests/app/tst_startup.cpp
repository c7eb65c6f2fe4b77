// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookFixture.h"
#include "BookLocator.h"
#include "BookTable.h"
#include "DataControl.h"
#include "DeferredPrintSink.h"
#include "FillTables.h"
#include "FirstPaint.h"
#include "FramePrefault.h"
#include "InputPause.h"
#include "MainHarness.h"
#include "RecordCursor.h"
#include "RecordingPrintSink.h"
#include "ScriptedPrompter.h"
#include "SettingsStore.h"
#include "SplashAwarePrompter.h"
#include "TestMain.h"
#include "frmSplash.h"

#include <QBackingStore>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <sys/mman.h>
#include <unistd.h>

namespace {
// Runs a test from a folder of its own, so the book search's tries of the
// current folder find nothing there.
struct InFolder {
    explicit InFolder(const QString& path)
        : previous(QDir::currentPath())
    {
        QDir::setCurrent(path);
    }
    ~InFolder() { QDir::setCurrent(previous); }
    QString previous;
};

StoredSettings readBack(const QString& iniPath)
{
    StoredSettings settings;
    settings.display.ParagraphsPerPage = 0;
    SettingsStore(iniPath).LoadSettings(settings);
    return settings;
}

// A key or a click as the application hears it from the window system, sent
// straight to the widget: the filters on the application see it, and no
// window needs the platform's focus (Wayland gives a test none).
void sendInput(QWidget& widget, bool click)
{
    if (click) {
        const QPointF at(2, 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &press);
        QApplication::sendEvent(&widget, &release);
    } else {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&widget, &press);
        QApplication::sendEvent(&widget, &release);
    }
}

// How many of the pages under an image are in memory.
std::pair<size_t, size_t> residentPages(const QImage& image)
{
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const auto bits = reinterpret_cast<uintptr_t>(image.constBits());
    const uintptr_t start = bits & ~(page - 1);
    const size_t length = bits + size_t(image.sizeInBytes()) - start;
    std::vector<unsigned char> in((length + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(start), length, in.data()) != 0)
        return { 0, 0 };
    size_t resident = 0;
    for (const unsigned char flags : in)
        resident += flags & 1;
    return { resident, in.size() };
}
}

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The frame of a large window is mapped before its first paint, and the
    // paint draws into that same frame rather than making another.
    void frameMappedBeforeTheFirstPaint()
    {
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(10, 120, 200));
        window.setPalette(palette);
        window.resize(1600, 1000);
        FramePrefault frame(window);
        if (!frame.finish())
            QSKIP("this platform or kernel has no frame to map ahead");
        const auto* image = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
        QVERIFY(image);
        const uchar* bits = image->constBits();
        const auto [resident, pages] = residentPages(*image);
        QVERIFY(pages > 1000);
        QCOMPARE(resident, pages);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.repaint();
        const auto* painted = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
        QVERIFY(painted);
        QCOMPARE(painted->constBits(), bits);
        QCOMPARE(painted->size(), QSize(1600, 1000));
        QCOMPARE(QColor(painted->pixel(800, 500)), QColor(10, 120, 200));
    }

    // What waits for a pause in the reader's input after the first paint
    // runs once the input stops, never while keys or clicks keep coming,
    // once only, and not before it is started.
    void inputPauseWaitsForTheReader_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("no input: after the pause") << "none";
        QTest::newRow("keys typed: after the last key") << "keys";
        QTest::newRow("clicks: after the last click") << "clicks";
    }

    void inputPauseWaitsForTheReader()
    {
        QFETCH(QString, input);
        QWidget box;
        int runs = 0;
        QElapsedTimer sinceInput;
        qint64 quietWhenRun = -1;
        InputPause pause(std::chrono::milliseconds(80), [&] {
            ++runs;
            quietWhenRun = sinceInput.elapsed();
        });
        QTest::qWait(150);
        QCOMPARE(runs, 0); // not started: nothing runs on its own
        pause.start();
        sinceInput.start();
        if (input != QLatin1String("none")) {
            // Input every 20 ms for well over the pause: none of it is a pause.
            for (int i = 0; i < 12; ++i) {
                sendInput(box, input == QLatin1String("clicks"));
                sinceInput.start();
                QTest::qWait(20);
                QCOMPARE(runs, 0);
            }
        }
        QTRY_COMPARE(runs, 1);
        QVERIFY(pause.done());
        QVERIFY2(quietWhenRun >= 70, qPrintable(QString::number(quietWhenRun)));
        // Once only: neither a later start, nor input, nor runNow runs it again.
        pause.start();
        sendInput(box, false);
        pause.runNow();
        QTest::qWait(150);
        QCOMPARE(runs, 1);
    }

    // Where nothing gives the window a pause (or it is never painted), the
    // fallback runs it at once, and the timer then does not run it again.
    void inputPauseRunNowRunsOnce()
    {
        int runs = 0;
        InputPause pause(std::chrono::milliseconds(30), [&runs] { ++runs; });
        pause.start();
        pause.runNow();
        QCOMPARE(runs, 1);
        QTest::qWait(100);
        QCOMPARE(runs, 1);
        InputPause never(std::chrono::milliseconds(30), [&runs] { ++runs; });
        never.runNow();
        QCOMPARE(runs, 2);
    }

    // Start-up's use of it: the rest of the book stays unread while the
    // reader keeps the window busy after the first page, and is read in the
    // first pause, the section the reader is on and a note typed meanwhile
    // kept.
    void restOfBookReadInTheFirstPause()
    {
        BookFixture book(BookFixture::numbered(300));
        auto gate = std::make_unique<BookTable::LoadGate>();
        InputPause pause(std::chrono::milliseconds(80), [&gate] { gate->open(); });
        RecordCursor cursor;
        cursor.setDatabaseName(book.path());
        cursor.setRecordSource(QStringLiteral("tblMain"));
        cursor.refresh();
        QCOMPARE(cursor.id(), 1);
        QWidget box;
        pause.start();
        for (int i = 0; i < 10; ++i) {
            sendInput(box, false);
            QTest::qWait(20);
            cursor.moveNext(); // the reader's arrows, within the rows read
            QVERIFY(!cursor.table()->isComplete());
        }
        QCOMPARE(cursor.id(), 11);
        cursor.editNote(QStringLiteral("Typed before the rest was read."));
        QTRY_VERIFY(cursor.table()->isComplete());
        QCOMPARE(cursor.id(), 11);
        QCOMPARE(cursor.note(), QStringLiteral("Typed before the rest was read."));
        QVERIFY(cursor.flushNote());
        QCOMPARE(cursor.recordCount(), 300);
        cursor.close();
        RecordCursor again;
        again.setDatabaseName(book.path());
        again.setRecordSource(QStringLiteral("tblMain"));
        again.refresh();
        again.findFirst(QStringLiteral("ID = 11"));
        QCOMPARE(again.note(), QStringLiteral("Typed before the rest was read."));
    }

    // The printer is made on the first print, and every kind of print and a
    // batch reach it, so drawn pages stay text and a batch stays one file.
    void deferredPrinterPassesEverythingOn()
    {
        RecordingPrintSink* made = nullptr;
        DeferredPrintSink sink([&made] {
            auto recording = std::make_unique<RecordingPrintSink>();
            made = recording.get();
            return recording;
        });
        QVERIFY(!made);
        sink.beginBatch();
        QVERIFY(made);
        QVERIFY(sink.printPage(
            PrintJob {}, PrintedPage { QSizeF(100, 100), [](QPainter&) {}, QStringLiteral("page") }));
        QVERIFY(sink.printText(PrintJob {}, QStringLiteral("text")));
        QCOMPARE(made->batchDepth, 1);
        QVERIFY(sink.endBatch());
        QCOMPARE(made->batchDepth, 0);
        QCOMPARE(made->batches, 1);
        QCOMPARE(made->pages().size(), 1);
        QCOMPARE(made->pages().first().text, QStringLiteral("page"));
        QCOMPARE(made->pages().first().batch, 1);
        QCOMPARE(made->texts(), QStringList { QStringLiteral("text") });
    }

    void fillTables()
    {
        AppContext ctx;
        ctx.flags.gSuppressSectionClick = true;
        ctx.flags.gSilentFind = true;
        ctx.flags.gQueryActive = true;
        FillTables(ctx);
        QCOMPARE(ctx.SectionList.size(), 84);
        QCOMPARE(ctx.SectionList.first(), QStringLiteral("1"));
        QCOMPARE(ctx.SectionList.at(41), QStringLiteral("42"));
        QCOMPARE(ctx.SectionList.last(), QStringLiteral("84"));
        QVERIFY(!ctx.flags.gSuppressSectionClick);
        QVERIFY(!ctx.flags.gSilentFind);
        QVERIFY(ctx.flags.gQueryActive); // not its business
        const QStringList once = ctx.SectionList;
        FillTables(ctx);
        QCOMPARE(ctx.SectionList, once);
    }

    void loadWithBook()
    {
        BookFixture book(BookFixture::numbered(6));
        MainHarness h;
        DisplaySettings& display = h.ctx.display();
        display.NoteHeight = 2500;
        display.ViewNote = false;
        display.ParagraphsPerPage = 7;
        display.FontBold = true;
        display.FontSize = 15;
        display.FontName = QStringLiteral("DejaVu Serif");
        display.FontItalic = true;
        display.ForeColor = 0x000000FF; // red
        display.BackColor = 0x0000FF00; // green
        h.ctx.bookPath = book.path();
        frmMain& w = *h.window;

        QList<bool> suppressedWhileSelecting;
        connect(w.controls().cmbGoto, &QComboBox::currentIndexChanged, this,
            [&] { suppressedWhileSelecting << h.ctx.flags.gSuppressSectionClick; });
        frmSplash splash;
        splash.show();
        QVERIFY(w.load(&splash));

        QVERIFY(splash.isVisible()); // until the first page shows
        QVERIFY(h.prompter.messages.isEmpty());
        QCOMPARE(w.controls().datMain->cursor().databaseName(), book.path());
        QVERIFY(!w.controls().datMain->cursor().isOpen()); // opened after the load
        QCOMPARE(h.ctx.SectionList.size(), 84);

        QCOMPARE(w.controls().cmbGoto->count(), 84);
        QCOMPARE(w.controls().cmbGoto->itemText(83), QStringLiteral("84"));
        QCOMPARE(w.controls().cmbGoto->currentText(), QStringLiteral("1"));
        QVERIFY(!suppressedWhileSelecting.isEmpty());
        QVERIFY(!suppressedWhileSelecting.contains(false));
        QVERIFY(!h.ctx.flags.gSuppressSectionClick);

        QCOMPARE(int(display.NoteHeight), 700);
        QVERIFY(!w.controls().mnuView[2]->isChecked());
        QCOMPARE(w.controls().hsbMain->minimum(), 1);
        QCOMPARE(w.controls().hsbMain->maximum(), 305);
        QCOMPARE(w.controls().hsbMain->value(), 1);
        for (int i = 1; i <= 10; ++i)
            QCOMPARE(w.controls().mnuPara[i]->isChecked(), i == 7);

        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(w.pos(), area.topLeft());
        QCOMPARE(w.size(), QSize(qRound(area.width() * 0.98), qRound(area.height() * 0.95)));

        for (QPlainTextEdit* box : { w.controls().txtMain, w.controls().txtNote }) {
            QVERIFY(box->font().bold());
            QVERIFY(box->font().italic());
            QCOMPARE(box->font().pointSize(), 15);
            QCOMPARE(box->font().family(), QStringLiteral("DejaVu Serif"));
            QCOMPARE(box->palette().color(QPalette::Text), QColor(255, 0, 0));
            QCOMPARE(box->palette().color(QPalette::Base), QColor(0, 255, 0));
        }
    }

    // What start-up waits on to keep the splash up: a paint that has
    // happened, reported once, after the paint is through.
    void firstPaintReportedOnceAfterThePaint()
    {
        frmSplash splash;
        int calls = 0;
        bool paintedBefore = false;
        struct PaintSpy : QObject {
            bool* painted = nullptr;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    *painted = true;
                return false;
            }
        } spy;
        spy.painted = &paintedBefore;
        splash.picSplash->installEventFilter(&spy);
        FirstPaint painted(splash.picSplash, [&] {
            ++calls;
            QVERIFY(paintedBefore);
        });
        QVERIFY(!painted.done());
        splash.show();
        QTRY_COMPARE(calls, 1);
        QVERIFY(painted.done());
        splash.picSplash->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(calls, 1);
    }

    // A book that cannot be read is told with the splash out of the way.
    void messageDuringStartupClosesTheSplash()
    {
        ScriptedPrompter inner;
        SplashAwarePrompter prompter(inner);
        frmSplash splash;
        prompter.setSplash(&splash);
        splash.show();
        inner.expect(MsgAnswer::Ok);
        QCOMPARE(prompter.message(QStringLiteral("Not a book"), MsgIcon::Critical), MsgAnswer::Ok);
        QVERIFY(!splash.isVisible());
        QCOMPARE(inner.last().text, QStringLiteral("Not a book"));
        QCOMPARE(inner.last().icon, MsgIcon::Critical);
        prompter.beep();
        QCOMPARE(inner.beeps, 1);
    }

    void loadWithoutBook_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("none in the ten places") << false;
        QTest::newRow("named file missing") << true;
    }

    void loadWithoutBook()
    {
        QFETCH(bool, named);
        QTemporaryDir empty;
        const InFolder here(empty.path());
        MainHarness h;
        h.ctx.locations = BookLocations { empty.path() + QStringLiteral("/user"),
            empty.path() + QStringLiteral("/system") };
        const QString missing = empty.path() + QStringLiteral("/elsewhere/book.mdb");
        if (named)
            h.ctx.bookPath = missing;
        h.prompter.expect(MsgAnswer::Ok);
        frmSplash splash;
        splash.show();

        QVERIFY(!h.window->load(&splash));
        QCOMPARE(h.prompter.messages.size(), 1);
        const RecordedMessage message = h.prompter.last();
        QCOMPARE(message.icon, MsgIcon::Critical);
        QCOMPARE(message.buttons, MsgButtons::Ok);
        QCOMPARE(message.title, QStringLiteral("Corvessa"));
        if (named)
            QVERIFY(message.text.startsWith(QStringLiteral("Unable to find: ") + missing));
        else
            QCOMPARE(message.text, bookNotFoundMessage(h.ctx.locations));
        QVERIFY(!splash.isVisible());
        QVERIFY(!h.window->isVisible());
    }

    void exitSavesSettings()
    {
        QTemporaryDir folder;
        const QString ini = folder.filePath(QStringLiteral("vorlend.ini"));
        SettingsStore store(ini);
        MainHarness h;
        h.ctx.store = &store;
        h.ctx.display().ParagraphsPerPage = 9;
        QVERIFY(h.show());
        h.window->controls().mnuFile[4]->trigger();
        QVERIFY(!h.window->isVisible());
        QVERIFY(h.prompter.messages.isEmpty());
        QCOMPARE(int(readBack(ini).display.ParagraphsPerPage), 9);
    }

    void closeBoxSavesSettings()
    {
        QTemporaryDir folder;
        const QString ini = folder.filePath(QStringLiteral("vorlend.ini"));
        SettingsStore store(ini);
        MainHarness h;
        h.ctx.store = &store;
        h.ctx.display().ParagraphsPerPage = 3;
        QVERIFY(h.show());
        QVERIFY(h.window->close());
        QCOMPARE(int(readBack(ini).display.ParagraphsPerPage), 3);
    }

    void unwritableSettingsReportedOnce()
    {
        QTemporaryDir folder;
        QFile blocker(folder.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SettingsStore store(
            folder.filePath(QStringLiteral("file/vorlend.ini"))); // under a file: cannot be made
        MainHarness h;
        h.ctx.store = &store;
        QVERIFY(h.show());
        h.prompter.expect(MsgAnswer::No); // quit all the same
        QVERIFY(h.window->close());
        QCOMPARE(h.prompter.messages.size(), 1);
        QCOMPARE(h.prompter.last().icon, MsgIcon::Exclamation);
        QVERIFY(h.prompter.last().text.contains(store.errorString()));
    }
};

CORVESSA_TEST(TestStartup)
#include "tst_startup.moc"
