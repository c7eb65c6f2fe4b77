// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmQuery.h"

#include "ActivationWatch.h"
#include "AppContext.h"
#include "CenterForm.h"
#include "ComboLabel.h"
#include "PageView.h"
#include "Prompter.h"
#include "RecordCursor.h"
#include "Twips.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <optional>

const QString frmQuery::kEmptyFirstBoxMessage
    = QStringLiteral("Please enter some text to look for in at least the first text box.");

namespace {
// A box the reader must answer shows the normal pointer.
struct NormalPointer {
    NormalPointer() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~NormalPointer() { QApplication::restoreOverrideCursor(); }
    NormalPointer(const NormalPointer&) = delete;
    NormalPointer& operator=(const NormalPointer&) = delete;
};

// The rows of the frame, in twips: the check box, then one row per term.
constexpr int kRowTop = 675;
constexpr int kRowStep = 405;
constexpr int kRowHeight = 315;
}

frmQuery::frmQuery(AppContext& context, RecordCursor& cursor, QWidget& window, QLineEdit* txtFind,
    PageView& page, QueryStatement::Terms& gQueryTerms, std::function<QWidget*()> openHeaders)
    : QDialog(&window,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_ctx(context)
    , m_cursor(cursor)
    , m_window(window)
    , m_txtFind(txtFind)
    , m_page(page)
    , m_terms(gQueryTerms)
    , m_openHeaders(std::move(openHeaders))
{
    setObjectName(QStringLiteral("frmQuery"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Query to view only certain paragraphs"));
    setFixedSize(Twips::toPixels(5520), Twips::toPixels(4215));

    famQuery = new QGroupBox(QStringLiteral("Enter text(s) to search for"), this);
    famQuery->setObjectName(QStringLiteral("famQuery"));
    famQuery->setGeometry(Twips::rect(120, 60, 5280, 3540));

    chkHeader = new QCheckBox(QStringLiteral("View results in a header index (Like a list)"), famQuery);
    chkHeader->setObjectName(QStringLiteral("chkHeader"));
    chkHeader->setGeometry(Twips::rect(120, 270, 5040, 285));

    for (int k = 0; k < QueryStatement::kTerms; ++k) {
        const int top = kRowTop + k * kRowStep;
        if (k > 0) {
            QComboBox* connector = new QComboBox(famQuery);
            connector->setObjectName(QStringLiteral("cboAndOr(%1)").arg(k - 1));
            connector->setGeometry(Twips::rect(120, top, 915, kRowHeight));
            connector->setEditable(false);
            connector->addItems({ QStringLiteral("AND"), QStringLiteral("OR") });
            connector->setAccessibleName(QStringLiteral("Joins text %1 with").arg(k + 1));
            cboAndOr[size_t(k - 1)] = connector;
        }
        QLineEdit* box = new QLineEdit(famQuery);
        box->setObjectName(QStringLiteral("txtQuery(%1)").arg(k));
        box->setGeometry(Twips::rect(1110, top, 4050, kRowHeight));
        box->setAccessibleName(QStringLiteral("Text %1 to search for").arg(k + 1));
        box->installEventFilter(this);
        txtQuery[size_t(k)] = box;
    }

    static const struct {
        const char* caption;
        int left;
    } buttons[3] = { { "&OK", 1515 }, { "Clear &Form", 2850 }, { "&Cancel", 4185 } };
    for (int i = 0; i < 3; ++i) {
        QPushButton* button = new QPushButton(QString::fromLatin1(buttons[i].caption), this);
        button->setObjectName(QStringLiteral("cmdQuery(%1)").arg(i));
        button->setGeometry(Twips::rect(buttons[i].left, 3720, 1215, 375));
        connect(button, &QPushButton::clicked, this, [this, i] { cmdQueryClick(i); });
        cmdQuery[size_t(i)] = button;
    }
    cmdQuery[0]->setDefault(true);

    // The tab order follows the rows: each connector, then the box it joins.
    QList<QWidget*> chain { chkHeader, txtQuery[0] };
    for (int k = 1; k < QueryStatement::kTerms; ++k)
        chain << cboAndOr[size_t(k - 1)] << txtQuery[size_t(k)];
    chain << cmdQuery[0] << cmdQuery[1] << cmdQuery[2];
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    // After the tab order, so they stand at the end of the focus chain.
    for (QComboBox* connector : cboAndOr)
        labelForScreenReaders(connector, connector->accessibleName());

    m_watch = new ActivationWatch(this, ActivationWatch::Rule::KeepsFront, [this] { activationLost(); });

    // The records are found while the reader pauses before OK, so OK has
    // only the count to show. A key pressed meanwhile waits for the finding
    // (a few milliseconds on a large book), never for a frame.
    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(RecordCursor::kPauseBeforeFindingAheadMs);
    connect(m_pause, &QTimer::timeout, this, &frmQuery::prepareStatement);
    for (QLineEdit* box : txtQuery)
        connect(box, &QLineEdit::textChanged, m_pause, qOverload<>(&QTimer::start));
    for (QComboBox* connector : cboAndOr)
        connect(connector, &QComboBox::currentIndexChanged, m_pause, qOverload<>(&QTimer::start));
}

void frmQuery::prepareStatement()
{
    if (m_running || txtQuery[0]->text().isEmpty() || !isVisible())
        return;
    cursor().prepareRecordSource(statement());
}

QString frmQuery::statement() const
{
    QueryStatement::Terms terms;
    QueryStatement::Connectors connectors;
    for (size_t k = 0; k < terms.size(); ++k)
        terms[k] = txtQuery[k]->text();
    for (size_t k = 0; k < connectors.size(); ++k)
        connectors[k] = cboAndOr[k]->currentText();
    return QueryStatement::build(terms, connectors);
}

RecordCursor& frmQuery::cursor() const
{
    return m_cursor;
}

void frmQuery::Load()
{
    CenterForm(this);
    for (QComboBox* connector : cboAndOr)
        connector->setCurrentIndex(0);
    chkHeader->setChecked(false);
    for (size_t k = 0; k < txtQuery.size(); ++k)
        txtQuery[k]->setText(m_terms[k]);
}

void frmQuery::Unload()
{
    for (size_t k = 0; k < txtQuery.size(); ++k)
        m_terms[k] = txtQuery[k]->text();
}

void frmQuery::cmdQueryClick(int index)
{
    switch (index) {
    case 0:
        DisplaySQLResults();
        break;
    case 1:
        clearForm();
        break;
    case 2:
        cancel();
        break;
    }
}

void frmQuery::clearForm()
{
    for (QLineEdit* box : txtQuery)
        box->clear();
    for (QComboBox* connector : cboAndOr)
        connector->setCurrentIndex(1);
}

void frmQuery::reject()
{
    cancel();
}

void frmQuery::cancel()
{
    if (m_running)
        return;
    closeDialog();
    m_window.show();
    m_window.activateWindow();
}

void frmQuery::closeDialog()
{
    Unload();
    m_watch->setSuspended(true); // closing hands the activation on
    close();
}

void frmQuery::closeEvent(QCloseEvent* event)
{
    // However it closes, the terms are kept. (QDialog's own handler would
    // turn the close into a Cancel.)
    Unload();
    event->accept();
}

bool frmQuery::MakeSQLString(QString& text)
{
    if (txtQuery[0]->text().isEmpty()) {
        m_ctx.prompter->message(kEmptyFirstBoxMessage, MsgIcon::Information);
        txtQuery[0]->setFocus(Qt::OtherFocusReason);
        return false;
    }
    text = statement();
    return true;
}

void frmQuery::ShowNumberFound(const QString& choice)
{
    if (choice == QLatin1String("Clear") || cursor().sourceIsTable())
        return;
    NormalPointer normal;
    m_ctx.prompter->message(QueryStatement::numberFoundMessage(cursor().recordCount()), MsgIcon::Information);
}

void frmQuery::DisplaySQLResults()
{
    if (m_running)
        return;
    QString statement;
    if (!MakeSQLString(statement))
        return;

    // The run moves the activation itself: the page box takes the focus, the
    // headers index opens in front. The dialog's rule keeps out of it.
    m_running = true;
    m_pause->stop();
    m_watch->setSuspended(true);
    QPointer<frmQuery> self(this);
    QPointer<QWidget> headers;
    RecordCursor& cursor = this->cursor();
    QString failure;
    try {
        WaitCursor wait;
        m_ctx.flags.gQueryActive = true;
        cursor.setRecordSource(statement);
        // An empty result has been reported, and the whole book put back, by
        // the time the refresh returns. Without the headers index the cursor
        // goes on to the last record at once: the first page is not seen.
        {
            std::optional<PageView::Unseen> unseen;
            if (!chkHeader->isChecked())
                unseen.emplace(m_page);
            cursor.refresh();
        }
        m_txtFind->setText(txtQuery[0]->text());
        if (chkHeader->isChecked()) {
            ShowNumberFound(QStringLiteral("Clear"));
            headers = m_openHeaders ? m_openHeaders() : nullptr;
        } else {
            cursor.moveLast();
            ShowNumberFound(QString());
        }
        if (!self)
            return;
        if (cursor.sourceIsTable()) {
            // The headers index, when it opened, stays in front.
            if (!headers)
                m_window.raise();
            m_window.repaint();
            m_page.WriteTextToScreen();
        }
        cursor.moveFirst();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
        if (failure.isEmpty())
            failure = QStringLiteral("The query could not be run.");
    }
    if (!self)
        return;
    m_running = false;
    if (!failure.isEmpty()) {
        // The dialog stays with its terms; the reader can change them, or
        // cancel and use UnQuery.
        m_watch->setSuspended(false);
        m_ctx.prompter->message(QueryStatement::errorMessage(failure), MsgIcon::None);
        return;
    }
    closeDialog();
    // The reader goes on in the page, or in the headers index that opened.
    if (!headers)
        m_window.activateWindow();
}

void frmQuery::activationLost()
{
    if (m_running)
        return;
    // Closed (the terms kept) and loaded again, so it is back in front with
    // the terms, every connector on AND and the check box clear.
    Unload();
    Load();
    show();
    raise();
    activateWindow();
    txtQuery[0]->setFocus(Qt::OtherFocusReason);
}

bool frmQuery::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        for (QLineEdit* box : txtQuery) {
            if (watched == box) {
                box->selectAll();
                break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
