// SPDX-License-Identifier: GPL-3.0-or-later
#include "FitDialogFont.h"

#include "CaptionFit.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

// Collects the captioned widgets at any depth below the dialog and sets one common size on the
// dialog's own font, from which children inherit.
void fitDialogFont(QWidget* dialog)
{
    QList<QWidget*> captioned;
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        if (qobject_cast<QAbstractButton*>(child) || qobject_cast<QLabel*>(child)
            || qobject_cast<QGroupBox*>(child))
            captioned.append(child);
    }
    const qreal size = dialog->font().pointSizeF();
    const qreal fitting = fittingPointSize(captioned, size);
    // The font is replaced just when it must shrink; it is never enlarged.
    if (fitting < size) {
        QFont font = dialog->font();
        font.setPointSizeF(fitting);
        dialog->setFont(font);
    }
}
