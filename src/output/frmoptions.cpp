// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmoptions.h"

#include "ActivationWatch.h"
#include "AppContext.h"
#include "CaptionFit.h"
#include "CenterForm.h"
#include "CommonDialog.h"
#include "DisplayLook.h"
#include "FrameStyle.h"
#include "OneAtATime.h"
#include "QtCommonDialog.h"
#include "Twips.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <limits>

// Lets the reader change the display settings on a working copy that takes effect only with Ok.
// SetControls loads WorkingSettings from the context; the combo box and the font and colour
// buttons then edit that copy, and FormatSample shows its look in the sample box. Ok writes the
// copy back and runs the callback, while Cancel drops it. Font and colour dialogs come from the
// caller's CommonDialog or, without one, from a QtCommonDialog that this window owns.
frmoptions::frmoptions(
    AppContext& context, CommonDialog* dialog, std::function<void()> applied, QWidget* owner)
    : QDialog(
        owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_ctx(context)
    , cdlFont(dialog)
    , m_applied(std::move(applied))
{
    setObjectName(QStringLiteral("frmoptions"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Options"));
    setFixedSize(Twips::toPixels(5475), Twips::toPixels(2310));
    // The button handlers use cdlFont without a null check, so it has to point to a dialog from
    // here on.
    if (!cdlFont) {
        m_ownDialog = std::make_unique<QtCommonDialog>(this);
        cdlFont = m_ownDialog.get();
    }

    // setStyle does not take ownership, so the window becomes the style's parent and both group
    // boxes can share it.
    auto* style = new FrameStyle;
    style->setParent(this);

    famGeneral = new QGroupBox(QStringLiteral("General settings"), this);
    famGeneral->setObjectName(QStringLiteral("famGeneral"));
    famGeneral->setStyle(style);
    famGeneral->setGeometry(Twips::rect(0, 105, 2415, 1695));

    Label1 = new QLabel(QStringLiteral("# of sections to display per page"), famGeneral);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(Twips::rect(120, 360, 1455, 615));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    cboParagraphsPerPage = new QComboBox(famGeneral);
    cboParagraphsPerPage->setObjectName(QStringLiteral("cboParagraphsPerPage"));
    cboParagraphsPerPage->setAccessibleName(QStringLiteral("Sections to display per page"));
    cboParagraphsPerPage->setGeometry(Twips::rect(1560, 480, 735, 315));
    // Count i sits at index i - 1, and both SetControls and the combo box handler rely on that.
    for (int i = 1; i <= 10; ++i)
        cboParagraphsPerPage->addItem(QString::number(i));
    Label1->setBuddy(cboParagraphsPerPage);
    // Connected after the entries are in, because adding the first one makes it current and would
    // already run the handler.
    connect(
        cboParagraphsPerPage, &QComboBox::currentIndexChanged, this, &frmoptions::cboParagraphsPerPageClick);

    famFont = new QGroupBox(QStringLiteral("Display font"), this);
    famFont->setObjectName(QStringLiteral("famFont"));
    famFont->setStyle(style);
    famFont->setGeometry(Twips::rect(2520, 120, 2895, 1695));

    txtSample = new QLineEdit(QStringLiteral("Sample"), famFont);
    txtSample->setObjectName(QStringLiteral("txtSample"));
    txtSample->setAccessibleName(QStringLiteral("Sample of the display font"));
    txtSample->setGeometry(Twips::rect(120, 240, 1575, 1335));
    txtSample->setAlignment(Qt::AlignCenter);
    txtSample->setReadOnly(true);

    const auto button = [](const char* name, const char* caption, QWidget* parent, const QRect& place) {
        auto* cmd = new QPushButton(QString::fromUtf8(caption), parent);
        cmd->setObjectName(QLatin1String(name));
        cmd->setGeometry(place);
        return cmd;
    };
    cmdChangeFont = button("cmdChangeFont", "&Font", famFont, Twips::rect(1800, 240, 975, 375));
    cmdColor = button("cmdColor", "Text C&olor", famFont, Twips::rect(1800, 720, 975, 375));
    cmdBackColor = button("cmdBackColor", "Back C&olor", famFont, Twips::rect(1800, 1200, 975, 375));
    connect(cmdChangeFont, &QPushButton::clicked, this, &frmoptions::cmdChangeFontClick);
    connect(cmdColor, &QPushButton::clicked, this, &frmoptions::cmdColorClick);
    connect(cmdBackColor, &QPushButton::clicked, this, &frmoptions::cmdBackColorClick);

    cmdOptions[0] = button("cmdOptions(0)", "&Ok", this, Twips::rect(3360, 1890, 975, 375));
    cmdOptions[1] = button("cmdOptions(1)", "&Cancel", this, Twips::rect(4410, 1890, 975, 375));
    cmdOptions[0]->setDefault(true);
    // The desktop's font may be wider than the captions' room: one size for
    // all the buttons, the largest at which every caption fits.
    fitCaptions({ cmdColor, cmdChangeFont, cmdBackColor, cmdOptions[0], cmdOptions[1] });
    for (int i = 0; i < 2; ++i)
        connect(cmdOptions[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdOptionsClick(i); });

    setTabOrder(cboParagraphsPerPage, txtSample);
    setTabOrder(txtSample, cmdChangeFont);
    setTabOrder(cmdChangeFont, cmdColor);
    setTabOrder(cmdColor, cmdBackColor);
    setTabOrder(cmdBackColor, cmdOptions[0]);
    setTabOrder(cmdOptions[0], cmdOptions[1]);

    // Closing this way loses the changes in WorkingSettings, just as Cancel does.
    new ActivationWatch(this, [this] { close(); });

    CenterForm(this);
    // Needs the combo box and the sample box, so it follows their creation.
    SetControls();
}

// Defined here, where QtCommonDialog is a complete type, as unique_ptr requires to destroy
// m_ownDialog.
frmoptions::~frmoptions() = default;

frmoptions* frmoptions::open(
    AppContext& context, CommonDialog* cdlFont, std::function<void()> applied, QWidget* owner)
{
    frmoptions* dialog = showOneAtATime<frmoptions>(owner, [&]() -> frmoptions* {
        auto* made = new frmoptions(context, cdlFont, std::move(applied), owner);
        made->show();
        return made;
    });
    dialog->cboParagraphsPerPage->setFocus(Qt::OtherFocusReason);
    return dialog;
}

// Rounds to a whole size, with halves going to the even neighbour: 11.25 gives 11, 11.5 gives 12
// and 12.5 gives 12 too. The result stays between 1 and 32767, so 0.4 becomes 1 and 40000 becomes
// 32767.
int frmoptions::roundFontSize(double size)
{
    // NaN would pass through the clamp below, and converting it to int is undefined.
    if (!std::isfinite(size))
        return 1;
    const double whole = std::floor(size);
    const double rest = size - whole;
    double rounded = whole;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0))
        rounded = whole + 1;
    // A size the settings cannot hold is the nearest one they can.
    return int(std::clamp(rounded, 1.0, double(std::numeric_limits<qint16>::max())));
}

void frmoptions::SetControls()
{
    WorkingSettings = m_ctx.display();
    // A stored count outside the list moves to its nearest end: 0 selects index 0, and 25 selects
    // index 9.
    const int index = std::clamp<int>(WorkingSettings.ParagraphsPerPage, 1, 10) - 1;
    // setCurrentIndex sends no signal when the index stays the same, so the handler is called
    // directly. Otherwise a stored count of 0 would show as 1 but remain 0 in WorkingSettings.
    if (cboParagraphsPerPage->currentIndex() == index)
        cboParagraphsPerPageClick(index);
    else
        cboParagraphsPerPage->setCurrentIndex(index);
    FormatSample();
}

void frmoptions::FormatSample()
{
    applyDisplayLook(txtSample, WorkingSettings);
}

void frmoptions::cboParagraphsPerPageClick(int index)
{
    // An index of -1 means that no entry is selected, and the count then stays as it is.
    if (index >= 0)
        WorkingSettings.ParagraphsPerPage = qint16(index + 1);
}

void frmoptions::cmdChangeFontClick()
{
    // The dialog opens on the font chosen so far in this window, which may not have been applied
    // yet.
    cdlFont->FontName = WorkingSettings.FontName;
    cdlFont->FontSize = WorkingSettings.FontSize;
    cdlFont->FontBold = WorkingSettings.FontBold;
    cdlFont->FontItalic = WorkingSettings.FontItalic;
    cdlFont->Flags = 3;
    // A cancel or an exception returns before anything is copied back, so the working font and the
    // sample stay unchanged.
    try {
        if (!cdlFont->ShowFont())
            return;
    } catch (const std::exception&) {
        return;
    }
    WorkingSettings.FontName = cdlFont->FontName;
    // The dialog's size can be fractional; roundFontSize returns a whole number within the 16-bit
    // range, so the cast cannot overflow.
    WorkingSettings.FontSize = qint16(roundFontSize(cdlFont->FontSize));
    WorkingSettings.FontBold = cdlFont->FontBold;
    WorkingSettings.FontItalic = cdlFont->FontItalic;
    FormatSample();
}

// Changes the caller's colour in place, and only when it returns true, so text and background
// colour can share it.
bool frmoptions::chooseColor(OleColor& colour)
{
    cdlFont->Color = colour;
    try {
        if (!cdlFont->ShowColor())
            return false;
    } catch (const std::exception&) {
        return false;
    }
    // Only the low 24 bits are kept, so 0x12345678 would become 0x345678.
    colour = cdlFont->Color & 0xFFFFFF;
    return true;
}

void frmoptions::cmdColorClick()
{
    if (chooseColor(WorkingSettings.ForeColor))
        FormatSample();
}

void frmoptions::cmdBackColorClick()
{
    if (chooseColor(WorkingSettings.BackColor))
        FormatSample();
}

void frmoptions::cmdOptionsClick(int index)
{
    if (index == 0) {
        // Stored before the callback runs, so that whatever it sets off finds the new values in
        // the context.
        m_ctx.display() = WorkingSettings;
        // Calling an empty std::function throws, and this test lets a caller pass none.
        if (m_applied)
            m_applied();
        accept();
    } else {
        reject();
    }
}
