// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's geometry is fixed in twips, and a desktop font can be
// wider than the one the layout was drawn for; this finds the largest point
// size, down to a readable floor, at which every caption of a set of
// controls fits its control.

#include <QList>

class QWidget;

qreal fittingPointSize(const QList<QWidget*>& controls, qreal largest, qreal smallest = 7.0);
// Gives each of the controls that size, the largest being the first
// control's own; returns it.
qreal fitCaptions(const QList<QWidget*>& controls);
