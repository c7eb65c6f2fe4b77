// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialog that lists the bookmarks for editing their descriptions or
// removing them: one row per bookmark, each with a Clear button; Ok writes
// the rows back packed towards the first slot and rebuilds the BookMark menu,
// Cancel and the close box change nothing. Modeless; Esc does not close it.

#include "DisplaySettings.h"

#include <QDialog>
#include <array>
#include <functional>

struct AppContext;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmBookMark : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRows = 9;

    frmBookMark(AppContext& context, std::function<void()> createMenu, QWidget* owner);

    // Brings the open dialog to the front as it stands, or opens a new one,
    // centred, with the rows filled from the bookmarks.
    static frmBookMark* open(AppContext& context, std::function<void()> createMenu, QWidget* owner);

    // Fills the rows from the bookmarks; tells the reader when there is none.
    void SetupScreen();
    void cmdClearClick(int row);
    void cmdBookmarkClick(int index); // 0 Cancel, 1 Ok
    void done(int result) override; // hands the reader back to the main window

    QGroupBox* famBookMark;
    std::array<QLabel*, kRows> lblSection {};
    std::array<QLabel*, kRows> Label1 {};
    std::array<QLineEdit*, kRows> txtBookmark {};
    std::array<QPushButton*, kRows> cmdClear {};
    std::array<QLabel*, 12> txtID {};
    std::array<QPushButton*, 2> cmdBookmark {};

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void writeBack();
    void setRowVisible(int row, bool visible);

    AppContext& m_ctx;
    std::function<void()> m_createMenu;
    Bookmarks m_shown; // the bookmarks as the rows were filled from them
};
