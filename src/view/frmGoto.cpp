// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmGoto.h"

#include "ActivationWatch.h"
#include "AppContext.h"
#include "CenterForm.h"
#include "ComboLabel.h"
#include "OneAtATime.h"
#include "PageSearch.h"
#include "Prompter.h"
#include "Twips.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

frmGoto::frmGoto(AppContext& context, RecordCursor& cursor, QWidget* owner)
    : QDialog(owner,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
    , m_ctx(context)
    , m_cursor(cursor)
{
    setObjectName(QStringLiteral("frmGoto"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Go to page..."));
    setFixedSize(Twips::toPixels(3360), Twips::toPixels(1065));

    cmbPage = new QComboBox(this);
    cmbPage->setObjectName(QStringLiteral("cmbPage"));
    cmbPage->setGeometry(Twips::rect(120, 120, 3120, 315));
    cmbPage->setEditable(true);
    // Enter means Go!, never "add what I typed to the list".
    cmbPage->setInsertPolicy(QComboBox::NoInsert);
    // Nor "accept the completion": the list's completer took the first Enter
    // on the selected "1" the dialog opens with, and Go! waited for a second.
    cmbPage->setCompleter(nullptr);
    cmbPage->setAccessibleName(QStringLiteral("Page"));
    labelForScreenReaders(cmbPage, cmbPage->accessibleName());
    // A screen reader names the typing box inside the list on its own.
    cmbPage->lineEdit()->setAccessibleName(QStringLiteral("Page to go to"));
    QStringList pages;
    for (int page = kFirstPage; page <= kLastPage; ++page)
        pages.append(QString::number(page));
    cmbPage->addItems(pages);
    cmbPage->setCurrentIndex(0);

    static const char* const captions[2] = { "&Go!", "&Cancel" };
    for (int i = 0; i < 2; ++i) {
        cmdGoto[size_t(i)] = new QPushButton(QString::fromLatin1(captions[i]), this);
        cmdGoto[size_t(i)]->setObjectName(QStringLiteral("cmdGoto(%1)").arg(i));
        cmdGoto[size_t(i)]->setGeometry(Twips::rect(i == 0 ? 840 : 2085, 570, 1155, 375));
        connect(cmdGoto[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdGotoClick(i); });
    }
    cmdGoto[0]->setDefault(true);

    m_watch = new ActivationWatch(this, ActivationWatch::Rule::KeepsFront, [this] { activationLost(); });
}

frmGoto* frmGoto::open(AppContext& context, RecordCursor& cursor, QWidget* owner)
{
    frmGoto* dialog = showOneAtATime<frmGoto>(owner, [&]() -> frmGoto* {
        auto* made = new frmGoto(context, cursor, owner);
        CenterForm(made);
        made->show();
        // Typing replaces the "1" the list starts on.
        made->cmbPage->lineEdit()->selectAll();
        return made;
    });
    dialog->cmbPage->setFocus(Qt::OtherFocusReason);
    return dialog;
}

int frmGoto::readPageNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    qint64 number = 0;
    for (; i < text.size() && text.at(i).isDigit(); ++i) {
        // Past any page there is; the range check says so.
        number = std::min<qint64>(number * 10 + text.at(i).digitValue(), std::numeric_limits<int>::max());
    }
    return int(number);
}

void frmGoto::cmdGotoClick(int index)
{
    if (index == 0)
        go();
    else
        reject();
}

void frmGoto::go()
{
    if (m_going)
        return;
    const int page = readPageNumber(cmbPage->currentText());
    if (page < kFirstPage || page > kLastPage) {
        m_ctx.prompter->message(QStringLiteral("Please enter or choose a number between ")
                + QString::number(kFirstPage) + QStringLiteral(" and ") + QString::number(kLastPage),
            MsgIcon::Information);
        cmbPage->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_going = true;
    m_watch->setSuspended(true);
    PageSearch search(m_ctx.flags, m_cursor);
    try {
        {
            WaitCursor wait;
            search.begin(page);
        }
        search.finish(page);
    } catch (const std::exception&) {
        // The search lowers its flag itself; the dialog ends as after any Go!.
    }
    QWidget* owner = parentWidget();
    accept();
    // The reader goes on in the page found.
    if (owner)
        owner->activateWindow();
}

void frmGoto::reject()
{
    if (m_going)
        return;
    QDialog::reject();
}

void frmGoto::activationLost()
{
    m_ctx.prompter->beep();
    raise();
    activateWindow();
}
