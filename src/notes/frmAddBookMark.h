// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialog that adds a bookmark for the section the reading view stands on:
// the reader describes it, and Ok keeps it in the lowest free slot and
// rebuilds the BookMark menu. Modeless; the caption names the section that
// Ok will keep, following the reader's moves while the dialog is open.

#include <QDialog>
#include <array>
#include <functional>

struct AppContext;
class QGroupBox;
class QLineEdit;
class QPushButton;
class RecordCursor;

class frmAddBookMark : public QDialog {
    Q_OBJECT
public:
    frmAddBookMark(
        AppContext& context, RecordCursor& cursor, std::function<void()> createMenu, QWidget* owner);

    // Brings the open dialog to the front, or builds, centres and shows a new one.
    static frmAddBookMark* open(
        AppContext& context, RecordCursor& cursor, std::function<void()> createMenu, QWidget* owner);

    // "Add BookMark to Section: " with the current section's label and page.
    static QString captionFor(const RecordCursor& cursor);

    void cmdAddBookMarkClick(int index); // 0 Ok, 1 Cancel
    void done(int result) override; // hands the reader back to the main window

    QGroupBox* famAddBookMark;
    QLineEdit* txtAddBookMark;
    std::array<QPushButton*, 2> cmdAddBookMark {};

private:
    void add();
    void followCursor();

    AppContext& m_ctx;
    RecordCursor& m_cursor;
    std::function<void()> m_createMenu;
};
