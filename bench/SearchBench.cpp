// SPDX-License-Identifier: GPL-3.0-or-later
// Finding, the query and the headers index on a large book, each beside
// SQLite's own LIKE over the same table, measured in the same run: the real
// main window, its reading view and its search, as the program wires them.
// The last column says how many times faster than SQLite each figure is; the
// headers index is set beside SQLite reading the same 500 rows.

#include "SearchBench.h"

#include "AppContext.h"
#include "BenchUtil.h"
#include "Book.h"
#include "Database.h"
#include "FindText.h"
#include "PageView.h"
#include "RecordCursor.h"
#include "Search.h"
#include "frmHeaders.h"
#include "frmMain.h"
#include "frmQuery.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextCursor>
#include <cstdio>

namespace {
// Seven terms, AND and OR in turn: (lord AND god) OR (jesus AND christ) OR
// (faith AND hope) OR charity.
const QStringList kTerms { "lord", "god", "jesus", "christ", "faith", "hope", "charity" };
const QStringList kConnectors { "AND", "OR", "AND", "OR", "AND", "OR" };
const QString kNowhere = QStringLiteral("zzqx nowhere");

// The offscreen platform says, each time a window is raised, that it cannot
// raise one; the figures are easier to read without it.
QtMessageHandler g_previousHandler = nullptr;
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

void line(const char* what, double ours, double sqlite, double limit)
{
    std::printf("%-52s %9.3f ms   (goal < %g ms)   SQLite %8.3f ms   %5.1f x\n", what, ours, limit, sqlite,
        ours > 0 ? sqlite / ours : 0.0);
}

QString likeArgument(const QString& term)
{
    return QLatin1Char('%') + term + QLatin1Char('%');
}

// SQLite's LIKE over the same file, read-only, with bound terms.
struct SqliteAnchor {
    explicit SqliteAnchor(const QString& book)
        : db(book, Database::Mode::ReadOnly)
    {
    }

    int queryCount()
    {
        Statement count
            = db.prepare("SELECT count(*) FROM tblMain WHERE body LIKE ?1 AND body LIKE ?2 OR body LIKE "
                         "?3 AND body LIKE ?4 OR body LIKE ?5 AND body LIKE ?6 OR body LIKE ?7");
        for (int k = 0; k < kTerms.size(); ++k)
            count.bind(k + 1, likeArgument(kTerms[k]));
        count.step();
        return count.columnInt(0);
    }

    // The next, previous, first or last ID whose body holds the term, 0 for none.
    int find(int kind, int fromId, const QString& term)
    {
        static const char* const sql[4] = {
            "SELECT ID FROM tblMain WHERE ID > ?1 AND body LIKE ?2 ORDER BY ID LIMIT 1",
            "SELECT ID FROM tblMain WHERE ID < ?1 AND body LIKE ?2 ORDER BY ID DESC LIMIT 1",
            "SELECT ID FROM tblMain WHERE ?1 = ?1 AND body LIKE ?2 ORDER BY ID LIMIT 1",
            "SELECT ID FROM tblMain WHERE ?1 = ?1 AND body LIKE ?2 ORDER BY ID DESC LIMIT 1",
        };
        Statement find = db.prepare(sql[kind]);
        find.bind(1, qint64(fromId));
        find.bind(2, likeArgument(term));
        return find.step() ? find.columnInt(0) : 0;
    }

    // 500 lines of page and trimmed body start, from one ID on.
    QStringList headers(int fromId)
    {
        Statement rows
            = db.prepare("SELECT ID, page, body FROM tblMain WHERE ID >= ?1 ORDER BY ID LIMIT 500");
        rows.bind(1, qint64(fromId));
        QStringList entries;
        while (rows.step())
            entries << frmHeaders::entryText(rows.columnInt(1), QString::fromUtf8(rows.columnText(2)));
        return entries;
    }

    Database db;
};

struct Program {
    explicit Program(const QString& book)
    {
        ctx.prompter = &prompter;
        ctx.bookPath = book;
        window = std::make_unique<frmMain>(ctx, book);
        window->load();
        page = std::make_unique<PageView>(ctx, book,
            PageWidgets { window.get(), window->controls().txtMain, window->controls().txtFind,
                [this] { window->applyDisplayToBoxes(); } });
        search = std::make_unique<Search>(ctx, book, *window, SearchWidgets::of(window->controls()), *page);
        page->open();
        window->show();
        QCoreApplication::processEvents();
    }

    RecordCursor& cursor() { return book.cursor(); }
    void standOn(int id) { cursor().findFirst(QStringLiteral("ID = %1").arg(id)); }

    // A caret at the page's start, so Next goes to the cursor at once.
    void caretAtStart()
    {
        QTextCursor caret = window->controls().txtMain->textCursor();
        caret.setPosition(0);
        window->controls().txtMain->setTextCursor(caret);
    }

    SilentPrompter prompter;
    AppContext ctx;
    std::unique_ptr<frmMain> window;
    std::unique_ptr<PageView> page;
    std::unique_ptr<Search> search;
};
}

void benchSearch(const QString& book)
{
    g_previousHandler = qInstallMessageHandler(quietHandler);
    std::printf("\nfind, query and headers index (the main window shown, %s)\n", "4 sections a page");
    SqliteAnchor sqlite(book);
    Program program(book);
    RecordCursor& cursor = program.cursor();
    const int sections = cursor.recordCount();
    const int middle = sections / 2;

    // The query: the cursor's part, then the whole OK with its pages composed.
    {
        QueryStatement::Terms terms;
        QueryStatement::Connectors connectors;
        for (size_t k = 0; k < terms.size(); ++k)
            terms[k] = kTerms[int(k)];
        for (size_t k = 0; k < connectors.size(); ++k)
            connectors[k] = kConnectors[int(k)];
        const QString statement = QueryStatement::build(terms, connectors);
        RecordCursor bare;
        bare.setDatabaseName(book);
        bare.refresh();
        int ours = 0;
        const double cursorMs = median(21, [&] {
            bare.setRecordSource(statement);
            bare.refresh();
            bare.moveLast();
            ours = bare.recordCount();
        });
        int theirs = 0;
        const double sqliteMs = median(7, [&] { theirs = sqlite.queryCount(); });
        line("query of 7 terms with its record count", cursorMs, sqliteMs, 8);
        std::printf("  (%d sections found; SQLite %d, ASCII case only)\n", ours, theirs);
    }
    // The whole OK: the dialog is opened and filled outside the clock.
    {
        std::vector<double> times;
        for (int i = 0; i < 11; ++i) {
            frmQuery* dialog = program.search->showQuery();
            for (size_t k = 0; k < dialog->txtQuery.size(); ++k)
                dialog->txtQuery[k]->setText(kTerms[int(k)]);
            for (size_t k = 0; k < dialog->cboAndOr.size(); ++k)
                dialog->cboAndOr[k]->setCurrentIndex(kConnectors[int(k)] == QLatin1String("OR") ? 1 : 0);
            QElapsedTimer timer;
            timer.start();
            dialog->DisplaySQLResults();
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            QCoreApplication::processEvents();
        }
        std::sort(times.begin(), times.end());
        line("  the same through OK, pages composed", times[times.size() / 2],
            median(7, [&] { sqlite.queryCount(); }), 8);
    }
    program.search->UnQuery();

    // The four finds, each from the middle of the book, the page composed.
    static const char* const names[4][2] = {
        { "Next, page composed", "Next, nothing matches" },
        { "Previous, page composed", "Previous, nothing matches" },
        { "First, page composed", "First, nothing matches" },
        { "Last, page composed", "Last, nothing matches" },
    };
    const QString word = QStringLiteral("righteousness");
    for (int kind = 0; kind < 4; ++kind) {
        for (int nothing = 0; nothing < 2; ++nothing) {
            const QString text = nothing ? kNowhere : word;
            std::vector<double> times;
            for (int i = 0; i < 21; ++i) {
                program.standOn(middle);
                program.window->controls().txtFind->setText(text);
                program.caretAtStart();
                QElapsedTimer timer;
                timer.start();
                program.search->find().cmdFindClick(kind);
                times.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            std::sort(times.begin(), times.end());
            const double sqliteMs = median(7, [&] { sqlite.find(kind, middle, text); });
            line(names[kind][nothing], times[times.size() / 2], sqliteMs, 2);
        }
    }

    // The headers index from the first page: 500 entries, filled and shown.
    {
        program.standOn(1);
        std::vector<double> filled;
        std::vector<double> shown;
        for (int i = 0; i < 11; ++i) {
            QElapsedTimer timer;
            timer.start();
            frmHeaders* headers = program.search->showHeaders();
            filled.push_back(double(timer.nsecsElapsed()) / 1e6);
            QCoreApplication::processEvents(); // laid out and painted
            shown.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (headers->lstAll->count() != frmHeaders::kMaxEntries)
                std::printf("  (only %d entries)\n", headers->lstAll->count());
            headers->close();
            QCoreApplication::processEvents();
        }
        std::sort(filled.begin(), filled.end());
        std::sort(shown.begin(), shown.end());
        const double sqliteMs = median(7, [&] { sqlite.headers(1); });
        line("headers index of 500, filled", filled[filled.size() / 2], sqliteMs, 5);
        line("headers index of 500, filled and painted", shown[shown.size() / 2], sqliteMs, 5);
    }
    qInstallMessageHandler(g_previousHandler);
}
