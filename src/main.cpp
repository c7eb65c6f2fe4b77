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
#include "Safeguards.h"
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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvessa"));
    QApplication::setWindowIcon(bookEmblemIcon());

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Corvessa: Study Tool"));
    options.addHelpOption();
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
    Notes notes(ctx, window);
    Output output(ctx, window, page, navigation);
    FeastPreparation feast(ctx, window);

    // The first page is composed before the window is seen, so a file that is
    // not a book ends the program before a window flashes up.
    if (!page.open())
        return 1;
    Safeguards safeguards(ctx, window, page);

    FirstPaintProbe firstPaint;
    if (options.isSet(probe))
        window.txtMain->viewport()->installEventFilter(&firstPaint);
    window.show();
    return app.exec();
}
