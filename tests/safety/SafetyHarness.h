// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program as main() wires it, over a book file and a settings folder of
// the test's choosing, with the scripted seams: the main window, the reading
// view, navigation, the search, notes and bookmarks, output, the feast
// preparation and the safeguards.

#include "AppContext.h"
#include "Book.h"
#include "BookFixture.h"
#include "BookOpener.h"
#include "Clock.h"
#include "DataControl.h"
#include "FeastPreparation.h"
#include "FillTables.h"
#include "Navigation.h"
#include "NoteKeeper.h"
#include "Notes.h"
#include "Output.h"
#include "PageView.h"
#include "RecordCursor.h"
#include "RecordingPrintSink.h"
#include "Safeguards.h"
#include "ScriptedCommonDialog.h"
#include "ScriptedPrompter.h"
#include "Search.h"
#include "SettingsStore.h"
#include "ShowActive.h"
#include "frmMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

struct SafetyHarness {
    SafetyHarness(const QString& bookPath, const QString& settingsFolder)
        : store(settingsFolder + QStringLiteral("/vorlend.ini"))
    {
        ctx.prompter = &prompter;
        ctx.cdlPrint = &dialog;
        ctx.printer = &sink;
        ctx.clock = &clock;
        ctx.store = &store;
        ctx.bookPath = bookPath;
        // The reader's own data folder (where a copy of a read-only book
        // goes) and the system's, inside the test's folder.
        ctx.locations = BookLocations { settingsFolder + QStringLiteral("/data"),
            settingsFolder + QStringLiteral("/system") };
    }

    // Start-up as main() runs it: settings, the window's load, the book's
    // opening, then the safeguards. False where the program would end.
    bool start()
    {
        FillTables(ctx);
        if (const QString setAside = store.setAsideIfUnreadable(); !setAside.isEmpty())
            prompter.message(setAside, MsgIcon::Exclamation);
        store.LoadSettings(ctx.settings);
        window = std::make_unique<frmMain>(ctx, book);
        loaded = window->load();
        if (!loaded)
            return false;
        page = std::make_unique<PageView>(ctx, book,
            PageWidgets { window.get(), window->controls().txtMain, window->controls().txtFind,
                [this] { window->applyDisplayToBoxes(); } });
        keeper = std::make_unique<NoteKeeper>(ctx, book, *page, NoteWidgets { window->controls().txtNote });
        window->setNoteSettler([this](bool unattended) { return keeper->settleForExit(unattended); });
        nav = std::make_unique<Navigation>(ctx, book, *window, NavigationWidgets::of(window->controls()));
        search = std::make_unique<Search>(ctx, book, *window, SearchWidgets::of(window->controls()), *page);
        notes = std::make_unique<Notes>(ctx, book, *window, NotesWidgets::of(window->controls()));
        output = std::make_unique<Output>(ctx, book, *window, OutputWidgets::of(window->controls()), *page);
        feast = std::make_unique<FeastPreparation>(ctx, book, *window);
        opener = std::make_unique<BookOpener>(
            ctx, book, *window, BookOpenerWidgets::of(window->controls()), *keeper, *page);
        opened = page->open();
        if (opened) {
            guards = std::make_unique<Safeguards>(*window);
            QTimer::singleShot(0, keeper.get(), &NoteKeeper::checkAtStart);
        }
        return opened;
    }

    RecordCursor& cursor() { return book.cursor(); }
    // Where the reader's own copy of a read-only book goes.
    QString ownCopyPlace() const { return bookCandidates(ctx.locations).first(); }
    // A file of the reader's own already there, which no copy may replace.
    bool occupyOwnCopyPlace(const QByteArray& bytes = QByteArrayLiteral("the reader's own file"))
    {
        QDir().mkpath(QFileInfo(ownCopyPlace()).absolutePath());
        QFile file(ownCopyPlace());
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    bool show() { return showActive(window.get()); }
    // Types into the note box as the reader does, replacing what it holds.
    void typeNote(const QString& text)
    {
        window->controls().txtNote->setFocus();
        window->controls().txtNote->selectAll();
        QTest::keyClick(window->controls().txtNote, Qt::Key_Delete);
        QTest::keyClicks(window->controls().txtNote, text);
    }
    // The next section, by the data control's own arrow.
    void next()
    {
        QTest::mouseClick(
            window->controls().datMain->findChild<QToolButton*>(QStringLiteral("cmdNext")), Qt::LeftButton);
    }

    ScriptedPrompter prompter;
    ScriptedCommonDialog dialog;
    RecordingPrintSink sink;
    FixedClock clock { QDate(2026, 5, 1) };
    SettingsStore store;
    AppContext ctx;
    Book book;
    std::unique_ptr<frmMain> window;
    std::unique_ptr<PageView> page;
    std::unique_ptr<NoteKeeper> keeper;
    std::unique_ptr<Navigation> nav;
    std::unique_ptr<Search> search;
    std::unique_ptr<Notes> notes;
    std::unique_ptr<Output> output;
    std::unique_ptr<FeastPreparation> feast;
    std::unique_ptr<BookOpener> opener;
    std::unique_ptr<Safeguards> guards;
    bool loaded = false;
    bool opened = false;
};

inline QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}
