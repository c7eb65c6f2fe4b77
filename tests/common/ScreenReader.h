// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a screen reader is told of a control, read back through Qt's
// accessibility interfaces: its name, and the names of the labels it is
// labelled by (on Linux a drop-down list's own name is the entry it shows).

#include <QAccessible>
#include <QStringList>

inline QString spokenName(QObject* control)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    return face ? face->text(QAccessible::Name) : QString();
}

inline QStringList spokenLabels(QObject* control)
{
    QStringList labels;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    if (!face)
        return labels;
    for (const auto& relation : face->relations(QAccessible::Label))
        labels.append(relation.first->text(QAccessible::Name));
    return labels;
}
