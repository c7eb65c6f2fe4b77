// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The feast preparation from the main window: the Tools entry opens the
// wizard (or brings the open one to the front), and the programme of
// writings it builds lives here for the whole run.

#include <QObject>
#include <QPointer>
#include <QStringList>

struct AppContext;
class Book;
class frmFeast;
class frmMain;

class FeastPreparation : public QObject {
    Q_OBJECT
public:
    FeastPreparation(AppContext& context, Book& book, frmMain& window, QObject* parent = nullptr);

    // Opens the wizard on step 1, or brings the open one to the front as it stands.
    frmFeast* showWizard();
    frmFeast* wizard() const;

    // The last confirmed programme, one text per writing; empty at start.
    QStringList gFeastWritings;

private:
    AppContext& m_ctx;
    Book& m_book;
    frmMain& m_window;
    QPointer<frmFeast> m_wizard;
};
