// SPDX-License-Identifier: GPL-3.0-or-later
// The program's entry: installs the real platform seams and runs start-up.

#include "AppContext.h"
#include "Book.h"
#include "BookEmblem.h"
#include "BookTable.h"
#include "DeferredIconStyle.h"
#include "DeferredPrintSink.h"
#include "FillTables.h"
#include "FirstPaint.h"
#include "FocusCues.h"
#include "FramePrefault.h"
#include "ImmediateMnemonics.h"
#include "InputPause.h"
#include "NoteKeeper.h"
#include "PageView.h"
#include "PeakMemory.h"
#include "ProgramControllers.h"
#include "QtCommonDialog.h"
#include "QtPrompter.h"
#include "Safeguards.h"
#include "SettingsStore.h"
#include "SplashAwarePrompter.h"
#include "StartupWarmups.h"
#include "WaitCursor.h"
#include "frmMain.h"
#include "frmSplash.h"

#include "Clock.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

namespace {

// Qt's own options, which QApplication takes out of the command line itself.
// They are known here too, so that checking ours before any display is opened
// refuses none of them.
void addQtOptions(QCommandLineParser& options)
{
    for (const char* name : { "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
             "geometry", "qwindowtitle", "title", "qwindowicon", "icon", "display", "name", "style",
             "stylesheet", "session", "qmljsdebugger", "visual" }) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        options.addOption(option);
    }
    for (const char* name : { "reverse", "widgetcount", "nograb", "dograb", "sync" }) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        options.addOption(option);
    }
}

[[noreturn]] void refuse(const QCommandLineParser& options, const QString& error)
{
    // Without an application object the parser cannot know the program's name.
    const QString usage = options.helpText()
                              .section(QLatin1Char('\n'), 0, 0)
                              .replace(QStringLiteral("<executable_name>"), QStringLiteral("corvessa"));
    std::fprintf(
        stderr, "corvessa: %s\n%s\nTry 'corvessa --help' for more.\n", qPrintable(error), qPrintable(usage));
    std::exit(2);
}

// Where Qt would look for a display and find none, it aborts with words about
// reinstalling; the cause is simpler, and said in one line.
bool displayMissing(const QCommandLineParser& options)
{
    QString platform = options.isSet(QStringLiteral("platform")) ? options.value(QStringLiteral("platform"))
                                                                 : qEnvironmentVariable("QT_QPA_PLATFORM");
    platform = platform.section(QLatin1Char(':'), 0, 0).section(QLatin1Char(';'), 0, 0);
    const bool windowSystem = platform.isEmpty() || platform == QLatin1String("xcb")
        || platform.startsWith(QLatin1String("wayland"));
    // Without WAYLAND_DISPLAY, a Wayland client tries the compositor's usual socket.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const bool waylandSocket
        = !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/wayland-0"));
    return windowSystem && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !waylandSocket
        && !options.isSet(QStringLiteral("display"));
}

}

int main(int argc, char** argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Corvessa"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVESSA_VERSION));

    // The options are checked before any display is opened, so a mistyped one
    // is told on the terminal even where no window could be shown.
    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Corvessa: Study Tool\n\n"
                       "Without a book named, the book vorlend.mdb is looked for in the user's data folder\n"
                       "(~/.local/share/vorlend), the installation's (/usr/share/vorlend for the\n"
                       "package), the current folder and a few more places; the README lists them.\n"
                       "Make a book with corvessa-book."));
    options.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = options.addHelpOption();
    const QCommandLineOption version = options.addVersionOption();
    const QCommandLineOption bookOption(
        QStringLiteral("book"), QStringLiteral("Open the book file PATH."), QStringLiteral("PATH"));
    QCommandLineOption probe(QStringLiteral("quit-after-first-page"),
        QStringLiteral("Print a line once the first page is painted and the peak memory once the whole book "
                       "is read, then end (for benchmarks)."));
    probe.setFlags(QCommandLineOption::HiddenFromHelp);
    options.addOption(bookOption);
    options.addOption(probe);
    options.addPositionalArgument(QStringLiteral("FILE"),
        QStringLiteral("Open the book file FILE (the same as --book FILE)."), QStringLiteral("[FILE]"));
    addQtOptions(options);

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!options.parse(arguments))
        refuse(options, options.errorText());
    const QStringList files = options.positionalArguments();
    if (files.size() > 1)
        refuse(
            options, QStringLiteral("only one book can be opened; %1 files were named.").arg(files.size()));
    if (!files.isEmpty() && options.isSet(bookOption))
        refuse(options, QStringLiteral("name the book once: with --book or as FILE, not both."));

    if (options.isSet(help) || options.isSet(version) || options.isSet(QStringLiteral("help-all"))) {
        // Help and version answer on the terminal; the window system is never reached.
        QCoreApplication app(argc, argv);
        options.process(app);
        return 0;
    }
    if (displayMissing(options)) {
        std::fprintf(stderr,
            "corvessa: there is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is "
            "set); start it from a desktop session\n");
        return 1;
    }

    QApplication app(argc, argv);
    std::jthread fonts = warmUpFontDatabase();
    // Before any widget: the menu bar's overflow button reads its picture
    // only if it is ever drawn, so no image is read before the first page.
    installDeferredIconStyle();
    // The image format plugins, which the first image read loads, are loaded
    // in the reader's first pause (see readInAPause).
    std::jthread imagePlugins;
    // The desktop matches the windows to the desktop entry by this name (on
    // Wayland there is nothing else to match them by).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.corvessa.Corvessa"));
    QApplication::setWindowIcon(bookEmblemIcon());
    ImmediateMnemonics mnemonics;
    app.installEventFilter(&mnemonics);
    FocusCues focusCues;
    app.installEventFilter(&focusCues);

    QtPrompter prompter;
    QtCommonDialog cdlPrint;
    // The printer is looked for, and Qt Print Support loaded, when the reader
    // first prints.
    DeferredPrintSink printer([&cdlPrint] { return cdlPrint.printSink(); });
    SystemClock clock;
    SettingsStore store;

    AppContext ctx;
    SplashAwarePrompter startupPrompter(prompter);
    ctx.prompter = &startupPrompter;
    ctx.cdlPrint = &cdlPrint;
    ctx.printer = &printer;
    ctx.clock = &clock;
    ctx.store = &store;
    ctx.bookPath = files.isEmpty() ? options.value(bookOption) : files.first();

    WaitCursor::installForBook();
    FillTables(ctx);
    if (const QString setAside = store.setAsideIfUnreadable(); !setAside.isEmpty())
        prompter.message(setAside, MsgIcon::Exclamation);
    store.LoadSettings(ctx.settings);

    // The rest of the book is read once the first page is on screen (or
    // when something needs it sooner): read meanwhile, it would take the
    // processor from the window and the display server on a small machine.
    // Made before the window, so a book still gated at the end is not read.
    BookTable::LoadGate restOfBook;
    // Nor is it read while the reader's first key or click is answered (the
    // first comes as soon as the page is seen): the read begins in the first
    // pause in the reader's input after the first paint.
    InputPause readInAPause(std::chrono::milliseconds(100), [&restOfBook, &imagePlugins] {
        restOfBook.open();
        imagePlugins = warmUpImagePlugins();
    });

    // The book's first rows are read now, while another core makes the font
    // list the splash's title waits for; the window's load below finds the
    // book open, or opens it again and says what is wrong with it.
    if (const QString ahead = ctx.bookToOpen(); QFileInfo(ahead).isFile())
        BookTable::openAhead(ahead);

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
    FramePrefault frame(window);

    ProgramControllers controllers(ctx, book, window);
    PageView& page = controllers.page;
    NoteKeeper& noteKeeper = controllers.noteKeeper;

    // The first page is composed before the window is seen, so a file that is
    // not a book ends the program before a window flashes up. The rest of the
    // book is read meanwhile; should that fail, the program ends as it would
    // have on opening.
    if (!page.open())
        return 1;
    noteKeeper.lockAhead();
    RecordCursor& cursor = book.cursor();
    QObject::connect(
        &cursor, &RecordCursor::loadFailed, &app,
        [&startupPrompter](const QString& message) {
            startupPrompter.message(message, MsgIcon::Critical);
            QCoreApplication::exit(1);
        },
        Qt::QueuedConnection);
    Safeguards safeguards(window);
    // Once the first page is on screen: the notices about the book and the
    // notes kept from an earlier run. Their probes of the file and the lock
    // (a write made durable) would otherwise come before the first paint.
    bool checked = false;
    const auto checkAtStart = [&checked, &noteKeeper] {
        if (std::exchange(checked, true))
            return;
        QTimer::singleShot(0, &noteKeeper, &NoteKeeper::checkAtStart);
    };

    // The splash stays until the first page is on screen.
    FirstPaint firstPage(window.controls().txtMain->viewport(), [&] {
        if (options.isSet(probe)) {
            std::printf("painted\ncpu-ms %.1f\n", threadCpuMs());
            std::fflush(stdout);
        }
        frame.finish();
        // Hidden now, its window destroyed a little later: destroying it
        // waits for the display server to be done with its frame, and the
        // server is still drawing the window's first one; the reader's first
        // click would wait with it.
        WaitCursor::readAhead(*splash);
        splash->hide();
        QTimer::singleShot(250, &app, [&splash] { splash.reset(); });
        readInAPause.start();
        checkAtStart();
        prompter.keepBoxReady();
        controllers.search.keepHeadersReady();
        if (options.isSet(probe)) {
            // The peak of a session past the reader's first pause: the whole
            // book read and the image plugins loaded.
            readInAPause.runNow();
            cursor.recordCount(); // waits for the rest of the book
            if (imagePlugins.joinable())
                imagePlugins.join();
            // And the bodies' pair summary, which a core with nothing else
            // to do makes once the book is read: it is held from then on.
            if (const BookTable* table = cursor.table()) {
                const FoldedColumn& bodies = table->folded(BookField::Body);
                for (int waited = 0; !bodies.hasPairSummary() && waited < 10000; ++waited)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::printf("peak-kib %ld\n", peakMemoryKib());
            std::fflush(stdout);
            std::_Exit(0);
        }
    });
    window.show();
    // Where the desktop never paints the window (it opens minimized), the
    // rest is read and the book checked all the same.
    QTimer::singleShot(1000, &app, [&readInAPause, &checkAtStart] {
        readInAPause.runNow();
        checkAtStart();
    });
    const int status = app.exec();
    // A signal-driven end that could not keep everything is not a success.
    return status == 0 && (window.lostAtEnd() || noteKeeper.lostAtEnd()) ? 1 : status;
}
