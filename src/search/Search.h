// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding and narrowing from the main window: the find frame, the Query and
// UnQuery buttons, and the headers index (its button and its View menu
// entry). Keeps the query's terms for the whole run.

#include "FindText.h"
#include "QueryStatement.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

struct AppContext;
class Book;
class frmHeaders;
class frmMain;
class frmQuery;
class PageView;
class QPushButton;
class RecordCursor;

// What search works on in the main window: the find frame, and the
// Query, UnQuery and Headers buttons.
struct SearchWidgets {
    FindWidgets find;
    std::array<QPushButton*, 2> cmdQuery {};
    QPushButton* cmdGoTo = nullptr;
    static SearchWidgets of(const MainControls& window);
};

class Search : public QObject {
    Q_OBJECT
public:
    // The window for the View menu's command and as the dialogs' owner.
    Search(AppContext& context, Book& book, frmMain& window, SearchWidgets widgets, PageView& page,
        QObject* parent = nullptr);
    ~Search() override;

    FindText& find() const { return *m_find; }

    // "&Query": shows the query dialog, or brings the open one to the front.
    frmQuery* showQuery();
    // "&UnQuery": the whole book again, from its first section.
    void UnQuery();
    // "&Headers" and View, Headers Index: a new index listed from this moment.
    frmHeaders* showHeaders();
    // From now on an index is built ahead while the program is idle, so the
    // next opening only fills and shows it: building the window and its
    // native window took the larger part of a frame.
    void keepHeadersReady();

    frmQuery* queryDialog() const; // the open one, or null
    frmHeaders* headersWindow() const;
    // The index built ahead for the next opening, never shown yet; or null.
    frmHeaders* readyHeadersWindow() const { return m_readyHeaders.get(); }

    // The seven query terms, kept for the run (never stored).
    QueryStatement::Terms gQueryTerms;

    // Builds the index ahead now, if it is kept ready and not built yet.
    void readyHeaders();

private:
    RecordCursor& cursor() const;
    frmHeaders* newHeaders();

    AppContext& m_ctx;
    Book& m_book;
    frmMain& m_window;
    SearchWidgets m_w;
    PageView& m_page;
    FindText* m_find;
    QPointer<frmQuery> m_query;
    QPointer<frmHeaders> m_headers;
    // Never shown, without an owner while it waits (so it is nobody's child window).
    std::unique_ptr<frmHeaders> m_readyHeaders;
    bool m_keepReady = false;
    QTimer m_idle;
};
