// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Go to page dialog: the reader types or chooses a page of the printed
// book and Go! shows the first section that begins there. Modeless, but it
// beeps and comes back to the front whenever another window of the program
// takes the activation, until Go! or Cancel ends it.

#include <QDialog>
#include <array>

struct AppContext;
class ActivationWatch;
class QComboBox;
class QPushButton;
class RecordCursor;

class frmGoto : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFirstPage = 1;
    static constexpr int kLastPage = 305;

    frmGoto(AppContext& context, RecordCursor& cursor, QWidget* owner = nullptr);

    // Brings the open dialog to the front, or builds, centres and shows a new one.
    static frmGoto* open(AppContext& context, RecordCursor& cursor, QWidget* owner);

    // The number the text begins with, blanks before it skipped and anything
    // after it ignored; 0 when the text does not begin with a number.
    static int readPageNumber(const QString& text);

    void cmdGotoClick(int index);

    QComboBox* cmbPage;
    std::array<QPushButton*, 2> cmdGoto {};

public Q_SLOTS:
    void reject() override; // Cancel, Esc and the close box

private:
    void go();
    void activationLost();

    AppContext& m_ctx;
    RecordCursor& m_cursor;
    ActivationWatch* m_watch = nullptr;
    bool m_going = false; // Go! moves the page, which may activate the main window
};
