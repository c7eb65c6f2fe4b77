// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The splash shown while the main window loads: the program's picture and
// its title, centred on the screen, without a frame or a task-bar entry.
// The main window's load closes it; whoever created it keeps ownership.

#include <QWidget>

class QLabel;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    QWidget* picSplash;
    QLabel* lblTitle;
};
