// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtPrompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace {
QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox* createBox(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title)
{
    auto* box = new QMessageBox(QApplication::activeWindow());
    box->setWindowTitle(title.isEmpty() ? kTitle : title);
    box->setIcon(qtIcon(icon));
    // Messages quote what the reader typed; never let that turn into markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    if (buttons == MsgButtons::YesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::Yes);
        // Esc and the close box give the cautious answer.
        box->setEscapeButton(QMessageBox::No);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
        box->setDefaultButton(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Ok);
    }
    return box;
}
}

MsgAnswer QtPrompter::message(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title)
{
    // The parent may close while the box is open (a window that closes itself
    // on deactivation); the guard keeps us off a deleted box.
    QPointer<QMessageBox> box = createBox(text, icon, buttons, title);
    box->exec();
    if (!box)
        return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    const QMessageBox::StandardButton clicked = box->standardButton(box->clickedButton());
    delete box.data();
    if (buttons == MsgButtons::Ok)
        return MsgAnswer::Ok;
    return clicked == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
}

void QtPrompter::beep()
{
    QApplication::beep();
}
