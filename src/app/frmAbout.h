// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About box: the program's title and a Close button. Modeless, one at a
// time, and gone as soon as another window of the program becomes active.

#include <QDialog>

class QLabel;
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    // Brings the open box to the front, or builds and shows a new one.
    static frmAbout* open(QWidget* owner);

    QLabel* lblTitle;
    QPushButton* cmdClose;
};
