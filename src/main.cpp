// The program's entry: installs the real platform seams and runs start-up.

#include "AppContext.h"
#include "BookEmblem.h"
#include "FillTables.h"
#include "Navigation.h"
#include "PageView.h"
#include "QtCommonDialog.h"
#include "QtPrintSink.h"
#include "QtPrompter.h"
#include "SettingsStore.h"
#include "frmMain.h"
#include "frmSplash.h"

#include "Clock.h"
#include "DataControl.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {
// For the benchmark: says when the first page has been painted, then ends.
class FirstPaintProbe : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            QTimer::singleShot(0, qApp, [] {
                std::puts("painted");
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_done = false;
};

// The command line. Help and version answer on the terminal, before the
// window system is reached, so they need no display.
struct CommandLine {
    QCommandLineParser parser;
    QCommandLineOption book { QStringLiteral("book"),
        QStringLiteral("Open the book file PATH instead of looking for vorlend.mdb."),
        QStringLiteral("PATH") };
    QCommandLineOption probe { QStringLiteral("quit-after-first-page"),
        QStringLiteral("Print a line once the first page is painted, then end (for benchmarks).") };

    CommandLine()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Corvessa"));
        QCoreApplication::setApplicationVersion(QStringLiteral(CORVESSA_VERSION));
        parser.setApplicationDescription(
            QStringLiteral("Corvessa: Study Tool\n\n"
                           "Without --book, the book vorlend.mdb is looked for in the user's data folder\n"
                           "(~/.local/share/vorlend), the installation's (/usr/share/vorlend for the\n"
                           "package), the current folder and a few more places; the README lists them.\n"
                           "Make a book with corvessa-book."));
        parser.addHelpOption();
        parser.addVersionOption();
        probe.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(book);
        parser.addOption(probe);
    }

    static bool asksOnlyForText(int argc, char** argv)
    {
        for (int i = 1; i < argc; ++i) {
            const QByteArrayView argument(argv[i]);
            if (argument == "--")
                break;
            if (argument == "-h" || argument == "--help" || argument == "-?" || argument == "--help-all"
                || argument == "-v" || argument == "--version")
                return true;
        }
        return false;
    }
};
}

int main(int argc, char** argv)
{
    if (CommandLine::asksOnlyForText(argc, argv)) {
        QCoreApplication terminal(argc, argv);
        CommandLine().parser.process(terminal); // prints and ends the program
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setWindowIcon(bookEmblemIcon());

    CommandLine commandLine;
    QCommandLineParser& options = commandLine.parser;
    const QCommandLineOption& book = commandLine.book;
    const QCommandLineOption& probe = commandLine.probe;
    options.process(app);

    QtPrompter prompter;
    QtCommonDialog cdlPrint;
    QtPrintSink printer(cdlPrint.printer());
    SystemClock clock;
    SettingsStore store;

    AppContext ctx;
    ctx.prompter = &prompter;
    ctx.cdlPrint = &cdlPrint;
    ctx.printer = &printer;
    ctx.clock = &clock;
    ctx.store = &store;
    ctx.bookPath = options.value(book);

    FillTables(ctx);
    store.LoadSettings(ctx.settings);

    auto splash = std::make_unique<frmSplash>();
    splash->show();
    QApplication::processEvents();

    frmMain window(ctx);
    if (!window.load(splash.get()))
        return 1;
    splash.reset();

    PageView page(ctx,
        PageWidgets { &window, window.txtMain, window.txtNote, window.txtFind, &window.datMain->cursor(),
            [&window] { window.applyDisplayToBoxes(); } });
    Navigation navigation(ctx, window, page);

    // The first page is composed before the window is seen, so a file that is
    // not a book ends the program before a window flashes up.
    if (!page.open())
        return 1;

    FirstPaintProbe firstPaint;
    if (options.isSet(probe))
        window.txtMain->viewport()->installEventFilter(&firstPaint);
    window.show();
    return app.exec();
}
