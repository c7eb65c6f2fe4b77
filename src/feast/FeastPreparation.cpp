// SPDX-License-Identifier: GPL-3.0-or-later
#include "FeastPreparation.h"

#include "Book.h"
#include "frmFeast.h"
#include "frmMain.h"

FeastPreparation::FeastPreparation(AppContext& context, Book& book, frmMain& window, QObject* parent)
    : QObject(parent)
    , m_ctx(context)
    , m_book(book)
    , m_window(window)
{
    connect(&m_window, &frmMain::feastWizardRequested, this, &FeastPreparation::showWizard);
}

frmFeast* FeastPreparation::showWizard()
{
    m_wizard = frmFeast::open(m_ctx, m_book.cursor(), gFeastWritings, &m_window);
    return m_wizard;
}

frmFeast* FeastPreparation::wizard() const
{
    return m_wizard.data();
}
