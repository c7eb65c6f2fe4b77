// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmHeaders.h"

#include "ActivationWatch.h"
#include "AppContext.h"
#include "CenterForm.h"
#include "Prompter.h"
#include "RecordCursor.h"
#include "TextCut.h"
#include "Twips.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <optional>
#include <utility>

namespace {
constexpr int kTextLength = 70;
}

frmHeaders::frmHeaders(AppContext& context, RecordCursor& cursor, QWidget* owner)
    : QDialog(owner,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
    , m_ctx(context)
    , m_cursor(cursor)
{
    setObjectName(QStringLiteral("frmHeaders"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("All Headers"));
    setFixedSize(Twips::toPixels(9000), Twips::toPixels(5715));

    famAll = new QGroupBox(QStringLiteral("Double-Click the Paragraph to View"), this);
    famAll->setObjectName(QStringLiteral("famAll"));
    famAll->setGeometry(Twips::rect(120, 60, 8760, 5040));

    lstAll = new QListWidget(famAll);
    lstAll->setObjectName(QStringLiteral("lstAll"));
    lstAll->setGeometry(Twips::rect(120, 270, 8520, 4650));
    lstAll->setSelectionMode(QAbstractItemView::SingleSelection);
    lstAll->setSortingEnabled(false);
    // Every line is one text of one height: the list lays out without measuring each.
    lstAll->setUniformItemSizes(true);
    lstAll->setAccessibleName(QStringLiteral("Headers"));
    lstAll->installEventFilter(this);
    connect(lstAll, &QListWidget::itemDoubleClicked, this, [this] { goToSelected(); });

    cmdOk = new QPushButton(QStringLiteral("&Go to this text"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setGeometry(Twips::rect(5160, 5220, 1800, 375));
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, &frmHeaders::goToSelected);

    cmdAll = new QPushButton(QStringLiteral("&Close"), this);
    cmdAll->setObjectName(QStringLiteral("cmdAll"));
    cmdAll->setGeometry(Twips::rect(7080, 5220, 1800, 375));
    // Esc rejects the dialog, which closes it as the button does.
    connect(cmdAll, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(lstAll, cmdOk);
    setTabOrder(cmdOk, cmdAll);

    m_watch = new ActivationWatch(this, ActivationWatch::Rule::KeepsFront, [this] { activationLost(); });
}

QString frmHeaders::entryText(int page, const QString& body)
{
    return QStringLiteral(" Page: ") + QString::number(page) + QStringLiteral("  ")
        + firstCharacters(QStringView(body).trimmed(), kTextLength).toString() + QStringLiteral("...");
}

void frmHeaders::Load()
{
    WaitCursor wait;
    SetupHeaderList();
}

void frmHeaders::prepareWindow()
{
    m_placement.prepare(this);
}

void frmHeaders::SetupHeaderList()
{
    const AppFlags& flags = m_ctx.flags;
    m_placement.centreForShowing(this);
    // Read from the cursor's set without moving it, so the page and its
    // note stay as they are: the current section onward, or a query's
    // sections from its first.
    const int from = flags.gQueryActive ? 0 : std::max(0, m_cursor.absolutePosition());
    const std::vector<SectionText> sections = m_cursor.sectionsFrom(from, kMaxEntries);
    QStringList entries;
    m_headerIds.clear();
    for (const SectionText& section : sections) {
        entries.append(entryText(section.page, section.body));
        m_headerIds.push_back(section.id);
    }
    const QString count = QString::number(entries.size());
    if (int(sections.size()) == kMaxEntries)
        setWindowTitle(QStringLiteral("Only 500 headers can be shown"));
    else
        setWindowTitle(flags.gQueryActive
                ? QStringLiteral("Headers from your 'Query' (") + count + QStringLiteral(" displayed)")
                : QStringLiteral("All headers from current page onward (") + count
                    + QStringLiteral(" displayed)"));
    lstAll->addItems(entries);
    lstAll->setCurrentRow(0);
}

void frmHeaders::goToSelected()
{
    if (m_going)
        return;
    const int row = lstAll->currentRow();
    if (row < 0 || row >= int(m_headerIds.size()) || !lstAll->item(row)->isSelected())
        return;
    // The page shown takes the focus; the index is on its way out.
    m_going = true;
    m_watch->setSuspended(true);
    QPointer<QWidget> owner = parentWidget();
    try {
        m_cursor.findFirst(QStringLiteral("ID = ") + QString::number(m_headerIds[size_t(row)]));
    } catch (const std::exception&) {
        // "ID = n" always parses; the window closes as after any go.
    }
    close();
    if (owner)
        owner->activateWindow();
}

void frmHeaders::activationLost()
{
    if (m_going)
        return;
    show();
    raise();
    activateWindow();
    m_ctx.prompter->beep();
}

bool frmHeaders::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstAll && event->type() == QEvent::FocusIn)
        m_enterPressed = false;
    if (watched == lstAll && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !keyEvent->isAutoRepeat()) {
            // Only an Enter pressed here: the one that opened the index (OK
            // in the query dialog) is let go in the list.
            if (event->type() == QEvent::KeyPress)
                m_enterPressed = true;
            else if (std::exchange(m_enterPressed, false))
                goToSelected();
        }
    }
    return QDialog::eventFilter(watched, event);
}
