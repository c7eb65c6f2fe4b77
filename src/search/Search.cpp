// SPDX-License-Identifier: GPL-3.0-or-later
#include "Search.h"

#include "AppContext.h"
#include "Book.h"
#include "FindText.h"
#include "Prompter.h"
#include "RecordCursor.h"
#include "ShowInFront.h"
#include "frmHeaders.h"
#include "frmMain.h"
#include "frmQuery.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {
// After the message box the prompter keeps ready (half a second after the
// first page), so the two are not built in the same moment.
constexpr int kHeadersAfterStartMs = 700;
// Once the page the reader went to has been painted.
constexpr int kHeadersAfterCloseMs = 50;
}

SearchWidgets SearchWidgets::of(const MainControls& window)
{
    return SearchWidgets { FindWidgets::of(window), window.cmdQuery, window.cmdGoTo };
}

Search::Search(
    AppContext& context, Book& book, frmMain& window, SearchWidgets widgets, PageView& page, QObject* parent)
    : QObject(parent)
    , m_ctx(context)
    , m_book(book)
    , m_window(window)
    , m_w(widgets)
    , m_page(page)
    , m_find(new FindText(context, book, widgets.find, page, this))
{
    connect(m_w.cmdQuery[0], &QPushButton::clicked, this, &Search::showQuery);
    connect(m_w.cmdQuery[1], &QPushButton::clicked, this, &Search::UnQuery);
    connect(m_w.cmdGoTo, &QPushButton::clicked, this, &Search::showHeaders);
    connect(&m_window, &frmMain::headersIndexRequested, this, &Search::showHeaders);
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, &Search::readyHeaders);
    // The query and the headers were of the last book; the new one opens unqueried.
    connect(m_ctx.bookChanges.get(), &BookChanges::bookOpened, this, [this] {
        if (m_query)
            m_query->close();
        if (m_headers)
            m_headers->close();
        m_ctx.flags.gQueryActive = false;
    });
}

Search::~Search() = default;

RecordCursor& Search::cursor() const
{
    return m_book.cursor();
}

frmQuery* Search::showQuery()
{
    if (!m_query || !m_query->isVisible()) {
        m_query = new frmQuery(m_ctx, m_book.cursor(), m_window, m_w.find.txtFind, m_page, gQueryTerms,
            [this] { return showHeaders(); });
        m_query->Load();
        m_query->show();
        m_query->txtQuery[0]->setFocus(Qt::OtherFocusReason);
    }
    m_query->raise();
    m_query->activateWindow();
    return m_query;
}

void Search::UnQuery()
{
    m_ctx.flags.gQueryActive = false;
    RecordCursor& cursor = this->cursor();
    cursor.setRecordSource(QStringLiteral("tblMain"));
    try {
        cursor.refresh();
    } catch (const std::exception& error) {
        m_ctx.prompter->message(QString::fromUtf8(error.what()), MsgIcon::Exclamation);
    }
}

frmHeaders* Search::showHeaders()
{
    // Every opening lists afresh from the position or query of the moment.
    if (m_headers)
        m_headers->close();
    m_headers = newHeaders();
    m_headers->Load();
    showInFront(m_headers, QApplication::activeWindow(), m_headers->lstAll);
    return m_headers;
}

void Search::keepHeadersReady()
{
    m_keepReady = true;
    if (!m_readyHeaders && !m_idle.isActive())
        m_idle.start(kHeadersAfterStartMs);
}

void Search::readyHeaders()
{
    m_idle.stop();
    if (!m_keepReady || m_readyHeaders)
        return;
    m_readyHeaders = std::make_unique<frmHeaders>(m_ctx, cursor());
    m_readyHeaders->prepareWindow();
}

frmHeaders* Search::newHeaders()
{
    std::unique_ptr<frmHeaders> ready = std::move(m_readyHeaders);
    if (!ready)
        return new frmHeaders(m_ctx, cursor(), &m_window);
    // Top level to top level: Qt keeps the native window and makes it the
    // main window's dependant, as an index built now would be.
    ready->setParent(&m_window, ready->windowFlags());
    // The next one once this one is gone, while the reader reads the page it chose.
    connect(ready.get(), &QObject::destroyed, this, [this] {
        if (m_keepReady && !m_readyHeaders)
            m_idle.start(kHeadersAfterCloseMs);
    });
    return ready.release();
}

frmQuery* Search::queryDialog() const
{
    return m_query.data();
}

frmHeaders* Search::headersWindow() const
{
    return m_headers.data();
}
