// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialogs' places are fixed in twips, and a desktop font can be wider
// than the one they were drawn for: this lowers a dialog's font size, down to
// a readable floor, until the caption of every button, label and frame in it
// fits its control.

class QWidget;

void fitDialogFont(QWidget* dialog);
