// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The query dialog: up to seven texts joined by AND or OR narrow the main
// cursor to the sections whose body holds them, until UnQuery. Modeless; it
// keeps itself in front by closing and opening again whenever another window
// of the program takes the activation. The terms live on for the whole run.

#include "QueryStatement.h"

#include <QDialog>
#include <array>
#include <functional>

struct AppContext;
class ActivationWatch;
class PageView;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTimer;
class RecordCursor;

class frmQuery : public QDialog {
    Q_OBJECT
public:
    // openHeaders shows the headers index and returns it (null when it did not open).
    frmQuery(AppContext& context, RecordCursor& cursor, QWidget& window, QLineEdit* txtFind, PageView& page,
        QueryStatement::Terms& gQueryTerms, std::function<QWidget*()> openHeaders);

    // Centres the dialog, sets every connector to AND, clears the check box
    // and fills the boxes from the terms kept for the run.
    void Load();
    // Keeps the seven boxes' texts for the run.
    void Unload();

    void cmdQueryClick(int index);
    // Runs the query ("&OK").
    void DisplaySQLResults();
    // The statement for the boxes as they stand, into text; false (after
    // telling the reader) when the first box is empty.
    bool MakeSQLString(QString& text);
    // The count message, unless choice is "Clear" or the whole book is shown.
    void ShowNumberFound(const QString& choice);

    QGroupBox* famQuery;
    QCheckBox* chkHeader;
    std::array<QLineEdit*, QueryStatement::kTerms> txtQuery {};
    std::array<QComboBox*, QueryStatement::kTerms - 1> cboAndOr {};
    std::array<QPushButton*, 3> cmdQuery {};

    static const QString kEmptyFirstBoxMessage;

public Q_SLOTS:
    void reject() override; // Esc is Cancel

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RecordCursor& cursor() const;
    void clearForm();
    void cancel();
    void closeDialog();
    void activationLost();
    void prepareStatement();
    QString statement() const; // the terms and connectors as they stand

    AppContext& m_ctx;
    RecordCursor& m_cursor;
    QWidget& m_window; // the main window
    QLineEdit* m_txtFind; // the main window's find box, which the first term goes to
    PageView& m_page;
    QueryStatement::Terms& m_terms;
    std::function<QWidget*()> m_openHeaders;
    ActivationWatch* m_watch = nullptr;
    bool m_running = false; // the query runs and moves the activation itself
    QTimer* m_pause = nullptr; // the reader's pause after a change of the terms
};
