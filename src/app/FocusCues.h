// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window shows where its focus is once the reader works it by keyboard.
// Qt draws the focus frame of a button, a list or a combo box only after the
// first Tab in that window, so a dialog opened by its shortcut (Ctrl+O), or
// a wizard step reached by Alt+N, showed no focus at all until then: the
// reader could not see which control Space or an arrow would act on. A
// window opened by a key, or whose focus a key moves, draws it at once; a
// click in a window hides it again until the next key. Installed on the
// application, for every window.

#include <QObject>

class FocusCues : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_keyboard = false; // the reader's last input was a key
};
