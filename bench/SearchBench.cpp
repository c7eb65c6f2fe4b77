// SPDX-License-Identifier: GPL-3.0-or-later
// Finding, the query and the headers index on a large book, measured in the
// same run as their anchors: the 7-term query beside SQLite FTS5 (a trigram
// index over the same bodies, built outside the clock) and SQLite's LIKE;
// what the reader sees (the count box, a find's page, the headers index)
// from the action to its painted frame, beside one frame. The real main
// window, its reading view and its search, as the program wires them.

#include "SearchBench.h"

#include "AppContext.h"
#include "BenchUtil.h"
#include "Book.h"
#include "Database.h"
#include "FindText.h"
#include "PageView.h"
#include "Painted.h"
#include "RecordCursor.h"
#include "Search.h"
#include "frmHeaders.h"
#include "frmMain.h"
#include "frmQuery.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextCursor>
#include <QTimer>
#include <cstdio>
#include <sqlite3.h>

namespace {
// Seven terms, AND and OR in turn: (lord AND god) OR (jesus AND christ) OR
// (faith AND hope) OR charity.
const QStringList kTerms { "lord", "god", "jesus", "christ", "faith", "hope", "charity" };
const QStringList kConnectors { "AND", "OR", "AND", "OR", "AND", "OR" };
const QString kNowhere = QStringLiteral("zzqx nowhere");
// Seven wildcard terms, AND and OR in turn, and seven terms no section holds,
// joined by OR: the searches whose cost must grow no faster than the text.
const QStringList kWildTerms { "l?rd*h", "g#d", "j[aeiou]sus", "ch?ist", "f*th", "h?pe", "ch[a-z]rity" };
const QStringList kNoHitTerms { "zzqx", "qxzj", "jqxz", "xzqj", "zqjx", "qjzx", "xjqz" };
const QStringList kAllOr { "OR", "OR", "OR", "OR", "OR", "OR" };

QString statementOf(const QStringList& words, const QStringList& joins)
{
    QueryStatement::Terms terms;
    QueryStatement::Connectors connectors;
    for (size_t k = 0; k < terms.size(); ++k)
        terms[k] = words[int(k)];
    for (size_t k = 0; k < connectors.size(); ++k)
        connectors[k] = joins[int(k)];
    return QueryStatement::build(terms, connectors);
}

// SQLite's FTS5 with the trigram tokenizer over the same bodies, in memory:
// the index a database would build for substring queries.
struct Fts5Anchor {
    explicit Fts5Anchor(const QString& book)
    {
        sqlite3_open(":memory:", &db);
        const QByteArray attach = "ATTACH DATABASE '" + book.toUtf8().replace("'", "''") + "' AS book";
        exec(attach.constData());
        exec("CREATE VIRTUAL TABLE f USING fts5(body, tokenize = 'trigram')");
        exec("INSERT INTO f(rowid, body) SELECT ID, body FROM book.tblMain");
        exec("DETACH DATABASE book");
    }
    ~Fts5Anchor() { sqlite3_close(db); }
    void exec(const char* sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "FTS5 anchor: %s\n", error ? error : "?");
            sqlite3_free(error);
        }
    }
    // (t0 AND t1) OR (t2 AND t3) OR (t4 AND t5) OR t6, as the query reads.
    int queryCount(const QStringList& words)
    {
        QString match;
        for (int k = 0; k < words.size(); ++k) {
            if (k > 0)
                match += kConnectors[k - 1] == QLatin1String("AND") ? QStringLiteral(" AND ")
                                                                    : QStringLiteral(" OR ");
            match += QLatin1Char('"') + QString(words[k]).replace(QLatin1Char('"'), QLatin1String("\"\""))
                + QLatin1Char('"');
        }
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM f WHERE f MATCH ?1", -1, &count, nullptr);
        const QByteArray text = match.toUtf8();
        sqlite3_bind_text(count, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        const int found = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : -1;
        sqlite3_finalize(count);
        return found;
    }
    sqlite3* db = nullptr;
};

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

    // The same 7 terms and connectors through SQLite's LIKE ('?' and '*'
    // turned into '_' and '%'; '#' and sets have no LIKE form and stay).
    int queryCount(const QStringList& words = kTerms, const QStringList& joins = kConnectors)
    {
        QByteArray sql = "SELECT count(*) FROM tblMain WHERE body LIKE ?1";
        for (int k = 1; k < words.size(); ++k)
            sql += " " + joins[k - 1].toUtf8() + " body LIKE ?" + QByteArray::number(k + 1);
        Statement count = db.prepare(sql.constData());
        for (int k = 0; k < words.size(); ++k) {
            QString like = words[k];
            like.replace(QLatin1Char('?'), QLatin1Char('_')).replace(QLatin1Char('*'), QLatin1Char('%'));
            count.bind(k + 1, likeArgument(like));
        }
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
    explicit Program(const QString& path)
    {
        ctx.prompter = &prompter;
        ctx.bookPath = path;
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
    Book book;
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

    // The cursor's part of a query: the statement applied and counted.
    RecordCursor bare;
    bare.setDatabaseName(book);
    bare.refresh();
    auto counted = [&](const QString& statement) {
        bare.setRecordSource(statement);
        bare.refresh();
        bare.moveLast();
        return bare.recordCount();
    };
    {
        const QString statement = statementOf(kTerms, kConnectors);
        Fts5Anchor fts(book);
        int ours = 0, theirs = 0;
        const Paired fts5 = pairedMedian(
            21, [&] { ours = counted(statement); }, [&] { theirs = fts.queryCount(kTerms); });
        reportPair("query of 7 terms with its record count", fts5, "SQLite FTS5 trigram index", 1.0);
        std::printf("  (%d sections found; FTS5 %d, SQLite LIKE %d)\n", ours, theirs, sqlite.queryCount());
        reportPair("",
            pairedMedian(
                7, [&] { counted(statement); }, [&] { sqlite.queryCount(); }),
            "SQLite LIKE, same terms");
        reportGrowth("query of 7 terms with its record count", fts5.figure);
    }
    {
        const QString statement = statementOf(kWildTerms, kConnectors);
        int ours = 0, theirs = 0;
        const Paired like = pairedMedian(
            11, [&] { ours = counted(statement); },
            [&] { theirs = sqlite.queryCount(kWildTerms, kConnectors); });
        reportPair("query of 7 wildcard terms, count", like, "SQLite LIKE, same terms ('#', [] kept)");
        std::printf("  (%d sections found)\n", ours);
        reportGrowth("query of 7 wildcard terms, count", like.figure);
    }
    {
        const QString statement = statementOf(kNoHitTerms, kAllOr);
        const Paired like = pairedMedian(
            11, [&] { counted(statement); }, [&] { sqlite.queryCount(kNoHitTerms, kAllOr); });
        reportPair("query of 7 terms OR'd, none found", like, "SQLite LIKE, same terms");
        reportGrowth("query of 7 terms OR'd, none found", like.figure);
    }

    // The whole OK, to the count box painted: the dialog is opened and
    // filled outside the clock; the box is the program's own, closed once
    // it is painted. OK at once after the last change, the records found
    // then; and OK after a pause of a tenth of a second, in which the
    // dialog finds them ahead.
    for (const bool pause : { false, true }) {
        PaintedPrompter painted;
        program.ctx.prompter = &painted;
        std::vector<double> times;
        for (int i = 0; i < 11; ++i) {
            frmQuery* dialog = program.search->showQuery();
            for (size_t k = 0; k < dialog->txtQuery.size(); ++k)
                dialog->txtQuery[k]->setText(kTerms[int(k)]);
            for (size_t k = 0; k < dialog->cboAndOr.size(); ++k)
                dialog->cboAndOr[k]->setCurrentIndex(kConnectors[int(k)] == QLatin1String("OR") ? 1 : 0);
            QCoreApplication::processEvents();
            if (pause) {
                QEventLoop loop;
                QTimer::singleShot(100, &loop, &QEventLoop::quit);
                loop.exec();
            }
            painted.watch().mark();
            dialog->DisplaySQLResults();
            times.push_back(painted.watch().waitPainted());
            QCoreApplication::processEvents();
            program.search->UnQuery();
        }
        program.ctx.prompter = &program.prompter;
        const double ms = medianOfValues(times);
        reportPair(pause ? "query OK after a pause, to the count box" : "query OK to the count box painted",
            Paired { ms, kFrameMs }, "one frame", 1.0);
        if (painted.shown() != 11)
            std::printf("  (the count box was shown %d times in 11 runs)\n", painted.shown());
    }
    program.search->UnQuery();

    // The four finds, each from the middle of the book, to the page painted.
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
                QCoreApplication::processEvents();
                QElapsedTimer timer;
                timer.start();
                program.search->find().cmdFindClick(kind);
                times.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            reportPair(names[kind][nothing], Paired { medianOfValues(times), kFrameMs }, "one frame", 1.0);
        }
    }

    // The headers index from the first page: 500 entries, filled, and the
    // window mapped and painted.
    {
        program.standOn(1);
        PaintWatch watch([](QWidget* window) { return window->objectName() == QLatin1String("frmHeaders"); });
        std::vector<double> filled;
        std::vector<double> shown;
        for (int i = 0; i < 11; ++i) {
            watch.mark();
            QElapsedTimer timer;
            timer.start();
            frmHeaders* headers = program.search->showHeaders();
            filled.push_back(double(timer.nsecsElapsed()) / 1e6);
            shown.push_back(watch.waitPainted());
            if (headers->lstAll->count() != frmHeaders::kMaxEntries)
                std::printf("  (only %d entries)\n", headers->lstAll->count());
            headers->close();
            QCoreApplication::processEvents();
        }
        const double sqliteMs = median(7, [&] { sqlite.headers(1); });
        reportPair("headers index of 500, filled", Paired { medianOfValues(filled), sqliteMs },
            "SQLite reading the same 500 rows");
        reportPair("headers index of 500, to its paint", Paired { medianOfValues(shown), kFrameMs },
            "one frame", 1.0);
    }
    qInstallMessageHandler(g_previousHandler);
}
