// SPDX-License-Identifier: GPL-3.0-or-later
#include "Search.h"

#include "AppContext.h"
#include "DataControl.h"
#include "FindText.h"
#include "Prompter.h"
#include "RecordCursor.h"
#include "frmHeaders.h"
#include "frmMain.h"
#include "frmQuery.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

Search::Search(AppContext& context, frmMain& window, PageView& page, QObject* parent)
    : QObject(parent)
    , m_ctx(context)
    , m_window(window)
    , m_page(page)
    , m_find(new FindText(context, window, this))
{
    connect(m_window.cmdQuery[0], &QPushButton::clicked, this, &Search::showQuery);
    connect(m_window.cmdQuery[1], &QPushButton::clicked, this, &Search::UnQuery);
    connect(m_window.cmdGoTo, &QPushButton::clicked, this, &Search::showHeaders);
    connect(&m_window, &frmMain::headersIndexRequested, this, &Search::showHeaders);
}

RecordCursor& Search::cursor() const
{
    return m_window.datMain->cursor();
}

frmQuery* Search::showQuery()
{
    if (!m_query || !m_query->isVisible()) {
        m_query = new frmQuery(m_ctx, m_window, m_page, gQueryTerms, [this] { return showHeaders(); });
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
    m_headers = new frmHeaders(m_ctx, cursor(), &m_window);
    m_headers->Load();
    m_headers->show();
    m_headers->raise();
    m_headers->activateWindow();
    m_headers->lstAll->setFocus(Qt::OtherFocusReason);
    return m_headers;
}

frmQuery* Search::queryDialog() const
{
    return m_query.data();
}

frmHeaders* Search::headersWindow() const
{
    return m_headers.data();
}
