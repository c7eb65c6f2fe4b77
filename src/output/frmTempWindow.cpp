// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmTempWindow.h"

#include "AppContext.h"
#include "CenterForm.h"
#include "CopySelection.h"
#include "DisplayLook.h"
#include "FontChoice.h"
#include "Twips.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

// Shows an editable copy of a page with buttons to copy from it, select all of it and close. The
// constructor builds the controls and has ScreenSetup place the window and fill the box; from then
// on each button click arrives in cmdTempClick with that button's index. Key presses in the box
// pass through eventFilter first, where a plain Enter becomes a click on Copy. The window is
// deleted after it closes, so whoever keeps a pointer to it needs one that notices this.
frmTempWindow::frmTempWindow(AppContext& context, const QString& pageText, QWidget* owner)
    : QDialog(
        owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_ctx(context)
{
    setObjectName(QStringLiteral("frmTempWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Temporary Window"));
    setFixedSize(Twips::toPixels(7905), Twips::toPixels(5100));

    txtTempWindow = new QPlainTextEdit(this);
    txtTempWindow->setObjectName(QStringLiteral("txtTempWindow"));
    txtTempWindow->setAccessibleName(QStringLiteral("Page text"));
    txtTempWindow->setGeometry(Twips::rect(0, 0, 7815, 4575));
    txtTempWindow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtTempWindow->setFont(fontOrFallback(QStringLiteral("MS Sans Serif"), 9.75, QFont::SansSerif));
    // Tab moves on to the buttons rather than into the text.
    txtTempWindow->setTabChangesFocus(true);
    // Enter belongs to the default button, even in the text.
    txtTempWindow->installEventFilter(this);

    // The rows follow the screen from left to right, while index is the slot in cmdTemp and the
    // number cmdTempClick receives: Close stands last but is 0.
    const struct {
        int index;
        const char* caption;
        int left;
    } buttons[] = { { 1, "&Copy", 4320 }, { 2, "Select &All", 5520 }, { 0, "Cl&ose", 6720 } };
    for (const auto& button : buttons) {
        QPushButton* cmd = new QPushButton(QString::fromLatin1(button.caption), this);
        cmd->setObjectName(QStringLiteral("cmdTemp(%1)").arg(button.index));
        cmd->setGeometry(Twips::rect(button.left, 4680, 1095, 375));
        // The index is captured by value, since the loop variable no longer exists when a click
        // arrives.
        connect(cmd, &QPushButton::clicked, this, [this, index = button.index] { cmdTempClick(index); });
        cmdTemp[size_t(button.index)] = cmd;
    }
    cmdTemp[1]->setDefault(true);
    setTabOrder(txtTempWindow, cmdTemp[1]);
    setTabOrder(cmdTemp[1], cmdTemp[2]);
    setTabOrder(cmdTemp[2], cmdTemp[0]);

    ScreenSetup(pageText);
}

bool frmTempWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtTempWindow && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter on the keypad carries KeypadModifier, and masking it out makes both Enter keys
            // act alike.
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
            if (modifiers == Qt::NoModifier) {
                cmdTemp[1]->click();
                // Returning true ends the key press here, so the box does not insert a line break
                // as well.
                return true;
            }
            // The reader who edits the copy still has a way to break a line,
            // as with a default button on the desktop's own text boxes.
            if (modifiers == Qt::ControlModifier || modifiers == Qt::ShiftModifier) {
                txtTempWindow->insertPlainText(QStringLiteral("\n"));
                return true;
            }
        }
    }
    // Other keys, and Enter with a modifier such as Alt, take their usual way.
    return QDialog::eventFilter(watched, event);
}

void frmTempWindow::ScreenSetup(const QString& pageText)
{
    CenterForm(this);
    const DisplaySettings& display = m_ctx.display();
    applyDisplayLook(txtTempWindow, display, false); // the desktop's colours
    txtTempWindow->setPlainText(pageText);
}

void frmTempWindow::cmdTempClick(int index)
{
    switch (index) {
    case 0:
        close();
        break;
    case 1:
        CopySelection(m_ctx, txtTempWindow, QStringLiteral("Please highlight some test first"));
        break;
    case 2:
        // The box takes the focus from the button, so the keyboard acts on the new selection
        // straight away.
        txtTempWindow->setFocus(Qt::OtherFocusReason);
        txtTempWindow->selectAll();
        break;
    }
}
