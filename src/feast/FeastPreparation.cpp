// SPDX-License-Identifier: GPL-3.0-or-later
#include "FeastPreparation.h"

#include "AppContext.h"
#include "Book.h"
#include "frmFeast.h"
#include "frmMain.h"

// Ties the main window's wizard request and the book's change signal to a single wizard, which
// fills gFeastWritings by reference, so the programme outlasts the wizard.
FeastPreparation::FeastPreparation(AppContext& context, Book& book, frmMain& window, QObject* parent)
    : QObject(parent)
    , m_ctx(context)
    , m_book(book)
    , m_window(window)
{
    connect(&m_window, &frmMain::feastWizardRequested, this, &FeastPreparation::showWizard);
    // The wizard's own cursor reads the last book: it closes with it.
    connect(m_ctx.bookChanges.get(), &BookChanges::bookOpened, this, [this] {
        // Closing deletes the wizard, which clears the QPointer.
        if (m_wizard)
            m_wizard->close();
    });
}

frmFeast* FeastPreparation::showWizard()
{
    // Null when the book cannot be read, after the reader has been told.
    m_wizard = frmFeast::open(m_ctx, m_book.cursor(), gFeastWritings, &m_window);
    return m_wizard;
}

frmFeast* FeastPreparation::wizard() const
{
    return m_wizard.data();
}
