// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A button's mnemonic (Alt+N for "Find &Next") presses it at once. Qt shows
// the button held down for 100 ms first and only then clicks it, so a find
// or a dialog's OK by keyboard came six frames after the key; a click of the
// mouse never waited. Installed on the application, for every window.

#include <QObject>

class ImmediateMnemonics : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
