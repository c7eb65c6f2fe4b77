// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaitCursor.h"

#include "BookTable.h"

#include <QApplication>
#include <QWidget>

// Qt keeps override cursors on a stack, so each one set needs one restore; the flag taken at
// construction tells the destructor whether it has one to undo.
WaitCursor::WaitCursor()
    : m_shown(true)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::WaitCursor(const QWidget* window)
    : m_shown(window && window->isVisible())
{
    if (m_shown)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    if (m_shown)
        QApplication::restoreOverrideCursor();
}

void WaitCursor::readAhead(QWidget& leaving)
{
    leaving.setCursor(Qt::WaitCursor);
}

void WaitCursor::installForBook()
{
    // Calls with true and false must pair up, or the hourglass stays on.
    BookTable::setWaitIndicator([](bool waiting) {
        if (waiting)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}
