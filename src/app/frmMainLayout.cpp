// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmMain.h"

#include "AppContext.h"
#include "Twips.h"

#include <QGroupBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <limits>

// Lays out the main window's controls and lets the reader drag the bar that sets the note box's
// height. A resize, a return from minimized and the end of a drag lead to resizeHandler(), which
// goes through MainFormResize() to applyLayout(). m_layout holds the last layout in twips and is
// an input of the next one; until the button is released, a drag changes just its bar position and
// the display setting NoteHeight.
void frmMain::resizeHandler()
{
    if (isMinimized())
        return;
    const int minimum = Twips::toPixels(1000);
    // resize() can bring the client's Resize event back into this handler; the nested call finds
    // the minimum met and goes straight on to the layout.
    if (width() < minimum || height() < minimum)
        resize(std::max(width(), minimum), std::max(height(), minimum));
    MainFormResize();
}

void frmMain::MainFormResize()
{
    if (isMinimized())
        return;
    const TwipsRect client = TwipsRect::fromPixels(QRect(QPoint(0, 0), m_client->size()));
    const DisplaySettings& display = m_ctx.display();
    applyLayout(::MainFormResize(m_layout, client, display.ViewNote, display.NoteHeight));
}

void frmMain::applyLayout(const MainLayout& layout)
{
    m_layout = layout;
    const std::pair<QWidget*, const TwipsRect*> targets[] = {
        { famHidden, &layout.famHidden },
        { txtMain, &layout.txtMain },
        { cmdBar, &layout.cmdBar },
        { txtNote, &layout.txtNote },
        { famTextToLookFor, &layout.famTextToLookFor },
        { famMove, &layout.famMove },
        { famQuery, &layout.famQuery },
        { famGoTo, &layout.famGoTo },
    };
    for (const auto& [widget, rect] : targets) {
        const QRect pixels = rect->toPixels();
        if (widget->geometry() != pixels)
            widget->setGeometry(pixels);
    }

    // A note box out of sight stays loaded and bound, but the keyboard must
    // not wander into it: the reader would type where nothing shows.
    const bool noteInSight = !isOutOfSight(layout.txtNote);
    if (!noteInSight && txtNote->hasFocus())
        txtMain->setFocus(Qt::OtherFocusReason);
    txtNote->setFocusPolicy(noteInSight ? Qt::StrongFocus : Qt::NoFocus);
}

bool frmMain::noteBarEvent(QEvent* event)
{
    DisplaySettings& display = m_ctx.display();
    if (event->type() == QEvent::MouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        cmdBar->setCursor(Qt::SizeVerCursor);
        if (!(mouse->buttons() & Qt::LeftButton))
            return false;
        txtMain->lower();
        txtNote->lower();
        cmdBar->raise();
        // The bar's top follows the pointer; the boxes wait for the release.
        m_layout.cmdBar.top += Twips::fromPixels(qRound(mouse->position().y()));
        // The pointer's y is measured from the bar's own top, so each move adds only what the bar
        // still lacks; moving the bar at once keeps the next offset right.
        cmdBar->move(cmdBar->x(), Twips::toPixels(m_layout.cmdBar.top));
        // With a frame 6000 high, the page box at 100 and the bar at 4000, the note height becomes
        // 1900.
        const int height = m_layout.famHidden.height - m_layout.txtMain.top - m_layout.cmdBar.top;
        display.NoteHeight = qint16(
            std::clamp<int>(height, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // In a frame 800 high, a height dragged to 200 is raised to 500, then cut to 300.
            if (display.NoteHeight < 500)
                display.NoteHeight = 500;
            // Second, so that in a frame lower than 1000 this limit wins.
            if (display.NoteHeight > m_layout.famHidden.height - 500)
                display.NoteHeight = qint16(m_layout.famHidden.height - 500);
            cmdBar->unsetCursor();
            resizeHandler();
        }
        txtNote->setFocus(Qt::MouseFocusReason);
    }
    // False lets the bar handle the event as well; eventFilter() does not use this result.
    return false;
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cmdBar)
        noteBarEvent(event);
    else if (watched == m_client && event->type() == QEvent::Resize)
        resizeHandler();
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Coming back from the task bar lays everything out again.
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        resizeHandler();
}
