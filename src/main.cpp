// The program's entry: installs the real platform seams and runs start-up.

#include "AppContext.h"
#include "BookEmblem.h"
#include "FeastPreparation.h"
#include "FillTables.h"
#include "Navigation.h"
#include "Notes.h"
#include "Output.h"
#include "PageView.h"
#include "QtCommonDialog.h"
#include "QtPrintSink.h"
#include "QtPrompter.h"
#include "Search.h"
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
}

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
    const std::unique_ptr<QCoreApplication> instance = textOnly
        ? std::make_unique<QCoreApplication>(argc, argv)
        : std::make_unique<QApplication>(argc, argv);
    QCoreApplication& app = *instance;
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
    const QCommandLineOption book(
        QStringLiteral("book"), QStringLiteral("Open the book file PATH."), QStringLiteral("PATH"));
    QCommandLineOption probe(QStringLiteral("quit-after-first-page"),
        QStringLiteral("Print a line once the first page is painted, then end (for benchmarks)."));
    probe.setFlags(QCommandLineOption::HiddenFromHelp);
    options.addOption(book);
    options.addOption(probe);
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
    Search search(ctx, window, page);
    Notes notes(ctx, window);
    Output output(ctx, window, page, navigation);
    FeastPreparation feast(ctx, window);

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
