// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Options dialog: the number of sections per page and the font and
// colours of the reading view, edited on a working copy of the display
// settings that Ok makes the program's. Modeless; it closes, dropping what
// was not confirmed, as soon as another window of the program is activated.

#include "DisplaySettings.h"

#include <QDialog>
#include <array>
#include <functional>
#include <memory>

struct AppContext;
class CommonDialog;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmoptions : public QDialog {
    Q_OBJECT
public:
    // cdlFont serves the font and colour dialogs; without one the dialog has
    // the desktop's own. applied runs after Ok has put the settings in force.
    frmoptions(
        AppContext& context, CommonDialog* cdlFont, std::function<void()> applied, QWidget* owner = nullptr);
    ~frmoptions() override;

    // Brings the open dialog to the front, or builds, centres and shows a new one.
    static frmoptions* open(
        AppContext& context, CommonDialog* cdlFont, std::function<void()> applied, QWidget* owner);

    void SetControls();
    void FormatSample();
    void cboParagraphsPerPageClick(int index);
    void cmdChangeFontClick();
    void cmdColorClick();
    void cmdBackColorClick();
    void cmdOptionsClick(int index); // 0 Ok, 1 Cancel

    // A font size as a whole number of points; halves go to the even one.
    static int roundFontSize(double size);

    const DisplaySettings& workingSettings() const { return WorkingSettings; }

    QGroupBox* famGeneral;
    QLabel* Label1;
    QComboBox* cboParagraphsPerPage;
    QGroupBox* famFont;
    QLineEdit* txtSample;
    QPushButton* cmdChangeFont;
    QPushButton* cmdColor;
    QPushButton* cmdBackColor;
    std::array<QPushButton*, 2> cmdOptions {};

private:
    // Shows a colour dialog preset with colour; true with the choice in it.
    bool chooseColor(OleColor& colour);

    AppContext& m_ctx;
    std::unique_ptr<CommonDialog> m_ownDialog;
    CommonDialog* cdlFont;
    std::function<void()> m_applied;
    DisplaySettings WorkingSettings;
};
