// The program's entry: installs the real platform seams and runs start-up.

#include "AppContext.h"
#include "Book.h"
#include "BookEmblem.h"
#include "BookOpener.h"
#include "BookTable.h"
#include "DeferredPrintSink.h"
#include "FeastPreparation.h"
#include "FillTables.h"
#include "FirstPaint.h"
#include "FontConfigWarmup.h"
#include "Navigation.h"
#include "NoteKeeper.h"
#include "Notes.h"
#include "Output.h"
#include "PageView.h"
#include "PeakMemory.h"
#include "QtCommonDialog.h"
#include "QtPrintSink.h"
#include "QtPrompter.h"
#include "Safeguards.h"
#include "Search.h"
#include "SettingsStore.h"
#include "SplashAwarePrompter.h"
#include "WaitCursor.h"
#include "frmMain.h"
#include "frmSplash.h"

#include "Clock.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>

int main(int argc, char** argv)
{
    // Help and version answer on the terminal: for them the window system is
    // never reached, so they need no display. The parser below prints and ends.
    const bool textOnly = [&] {
        for (int i = 1; i < argc; ++i) {
            const QByteArrayView argument(argv[i]);
            if (argument == "--")
                break;
            if (argument == "-h" || argument == "--help" || argument == "-?" || argument == "--help-all"
                || argument == "-v" || argument == "--version")
                return true;
        }
        return false;
    }();
    std::optional<FontConfigWarmup> fonts;
    if (!textOnly)
        fonts.emplace();
    const std::unique_ptr<QCoreApplication> instance = textOnly
        ? std::make_unique<QCoreApplication>(argc, argv)
        : std::make_unique<QApplication>(argc, argv);
    QCoreApplication& app = *instance;
    fonts.reset();
    QApplication::setApplicationName(QStringLiteral("Corvessa"));
    QApplication::setApplicationVersion(QStringLiteral(CORVESSA_VERSION));
    if (!textOnly)
        QApplication::setWindowIcon(bookEmblemIcon());

    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Corvessa: Study Tool\n\n"
                       "Without --book, the book vorlend.mdb is looked for in the user's data folder\n"
                       "(~/.local/share/vorlend), the installation's (/usr/share/vorlend for the\n"
                       "package), the current folder and a few more places; the README lists them.\n"
                       "Make a book with corvessa-book."));
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption bookOption(
        QStringLiteral("book"), QStringLiteral("Open the book file PATH."), QStringLiteral("PATH"));
    QCommandLineOption probe(QStringLiteral("quit-after-first-page"),
        QStringLiteral("Print a line once the first page is painted and the peak memory once the whole book "
                       "is read, then end (for benchmarks)."));
    probe.setFlags(QCommandLineOption::HiddenFromHelp);
    options.addOption(bookOption);
    options.addOption(probe);
    options.process(app);

    QtPrompter prompter;
    QtCommonDialog cdlPrint;
    // The printer is looked for when the reader first prints.
    DeferredPrintSink printer([&cdlPrint] { return std::make_unique<QtPrintSink>(cdlPrint.printer()); });
    SystemClock clock;
    SettingsStore store;

    AppContext ctx;
    SplashAwarePrompter startupPrompter(prompter);
    ctx.prompter = &startupPrompter;
    ctx.cdlPrint = &cdlPrint;
    ctx.printer = &printer;
    ctx.clock = &clock;
    ctx.store = &store;
    ctx.bookPath = options.value(bookOption);

    WaitCursor::installForBook();
    FillTables(ctx);
    store.LoadSettings(ctx.settings);

    // The rest of the book is read once the first page is on screen (or
    // when something needs it sooner): read meanwhile, it would take the
    // processor from the window and the display server on a small machine.
    // Made before the window, so a book still gated at the end is not read.
    BookTable::LoadGate restOfBook;

    // The splash is seen before the main window's load begins: wait for its
    // first paint, not for a fixed time (and not for ever where nothing
    // exposes it). The window's controls are built while the desktop
    // exposes the splash.
    auto splash = std::make_unique<frmSplash>();
    startupPrompter.setSplash(splash.get());
    QEventLoop exposed;
    FirstPaint splashPainted(splash->picSplash, [&exposed] { exposed.quit(); });
    splash->show();
    Book book;
    frmMain window(ctx, book);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &exposed, &QEventLoop::quit);
    giveUp.start(1000);
    exposed.exec(QEventLoop::ExcludeUserInputEvents);
    giveUp.stop();

    if (!window.load(splash.get()))
        return 1;

    PageView page(ctx, book,
        PageWidgets { &window, window.controls().txtMain, window.controls().txtFind,
            [&window] { window.applyDisplayToBoxes(); } });
    NoteKeeper noteKeeper(ctx, book, page, NoteWidgets { window.controls().txtNote });
    window.setNoteSettler([&noteKeeper](bool unattended) { return noteKeeper.settleForExit(unattended); });
    Navigation navigation(ctx, book, window, NavigationWidgets::of(window.controls()));
    Search search(ctx, book, window, SearchWidgets::of(window.controls()), page);
    Notes notes(ctx, book, window, NotesWidgets::of(window.controls()));
    Output output(ctx, book, window, OutputWidgets::of(window.controls()), page);
    FeastPreparation feast(ctx, book, window);
    BookOpener opener(ctx, book, window, BookOpenerWidgets::of(window.controls()), noteKeeper, page);

    // The first page is composed before the window is seen, so a file that is
    // not a book ends the program before a window flashes up. The rest of the
    // book is read meanwhile; should that fail, the program ends as it would
    // have on opening.
    if (!page.open())
        return 1;
    RecordCursor& cursor = book.cursor();
    QObject::connect(
        &cursor, &RecordCursor::loadFailed, &app,
        [&startupPrompter](const QString& message) {
            startupPrompter.message(message, MsgIcon::Critical);
            QCoreApplication::exit(1);
        },
        Qt::QueuedConnection);
    Safeguards safeguards(window);
    // Once the window is up: the notices about the book and the notes kept
    // from an earlier run.
    QTimer::singleShot(0, &noteKeeper, &NoteKeeper::checkAtStart);

    // The splash stays until the first page is on screen.
    FirstPaint firstPage(window.controls().txtMain->viewport(), [&] {
        if (options.isSet(probe)) {
            std::printf("painted\ncpu-ms %.1f\n", threadCpuMs());
            std::fflush(stdout);
        }
        splash.reset();
        restOfBook.open();
        if (options.isSet(probe)) {
            cursor.recordCount(); // waits for the rest of the book
            std::printf("peak-kib %ld\n", peakMemoryKib());
            std::fflush(stdout);
            std::_Exit(0);
        }
    });
    window.show();
    // Where the desktop never paints the window (it opens minimized), the
    // rest is read all the same.
    QTimer::singleShot(1000, &app, [&restOfBook] { restOfBook.open(); });
    return app.exec();
}
