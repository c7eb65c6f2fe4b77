// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A button's mnemonic (Alt+N for "Find &Next") presses it at once. Qt shows
// the button held down for 100 ms first and only then clicks it, so a find
// or a dialog's OK by keyboard came six frames after the key; a click of the
// mouse never waited. Where a button shares its key with a menu of its
// window's menu bar (Alt+F: "&File" and "&First"), the menu wins, as on the
// desktop: Qt would move the focus to the button at every other press
// instead of opening the menu. An Alt+letter that nothing takes is not typed
// into a text box. Installed on the application, for every window.

#include <QObject>

class ImmediateMnemonics : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
