// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text window: a copy of the page, made when it opens, in the display
// font but in the desktop's own colours, from which the reader copies what
// they need. Edits in it go nowhere; moves in the main window leave it alone.

#include <QDialog>
#include <array>

struct AppContext;
class QPlainTextEdit;
class QPushButton;

class frmTempWindow : public QDialog {
    Q_OBJECT
public:
    frmTempWindow(AppContext& context, const QString& pageText, QWidget* owner = nullptr);

    // Centres the window, sets the display font and copies the page in.
    void ScreenSetup(const QString& pageText);
    // 0 Close, 1 Copy, 2 Select All.
    void cmdTempClick(int index);

    QPlainTextEdit* txtTempWindow;
    std::array<QPushButton*, 3> cmdTemp {};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppContext& m_ctx;
};
