// SPDX-License-Identifier: GPL-3.0-or-later
#include "ComboLabel.h"

#include <QLabel>

QLabel* labelForScreenReaders(QWidget* combo, const QString& text)
{
    // A sibling: Qt looks for a combo box's labels among its parent's children.
    auto* label = new QLabel(text, combo->parentWidget());
    label->setObjectName(combo->objectName() + QStringLiteral("Label"));
    label->setBuddy(combo);
    label->hide();
    return label;
}
