// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataControl.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPolygonF>
#include <QStyle>
#include <QToolButton>

namespace {
enum class Arrow { First, Previous, Next, Last };

// The arrows drawn, not looked up in the desktop's icon theme: a theme
// lookup reads icon folders from disk and costs the start-up several ms, and
// the look stays the same on every desktop.
QIcon arrowIcon(Arrow arrow, const QColor& colour)
{
    QIcon icon;
    for (const int scale : { 1, 2 }) {
        QPixmap pixmap(10 * scale, 10 * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        const bool back = arrow == Arrow::First || arrow == Arrow::Previous;
        // Two triangles pointing the way, and a bar at the end for First and Last.
        auto triangle = [&](qreal tip, qreal base) {
            painter.drawPolygon(QPolygonF({ QPointF(tip, 5), QPointF(base, 1.5), QPointF(base, 8.5) }));
        };
        if (back) {
            triangle(1.5, 5.5);
            triangle(5, 9);
        } else {
            triangle(8.5, 4.5);
            triangle(5, 1);
        }
        if (arrow == Arrow::First)
            painter.drawRect(QRectF(0, 1.5, 1.2, 7));
        else if (arrow == Arrow::Last)
            painter.drawRect(QRectF(8.8, 1.5, 1.2, 7));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
}

DataControl::DataControl(RecordCursor& cursor, QWidget* parent)
    : QWidget(parent)
    , m_cursor(cursor)
    , m_caption(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    struct Button {
        const char* name;
        Arrow icon;
        const char* accessible;
    };
    static const Button buttons[4] = {
        { "cmdFirst", Arrow::First, "First section" },
        { "cmdPrevious", Arrow::Previous, "Previous section" },
        { "cmdNext", Arrow::Next, "Next section" },
        { "cmdLast", Arrow::Last, "Last section" },
    };
    for (int i = 0; i < 4; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(buttons[i].name));
        button->setIcon(arrowIcon(buttons[i].icon, palette().color(QPalette::ButtonText)));
        button->setAccessibleName(QLatin1String(buttons[i].accessible));
        button->setToolTip(QLatin1String(buttons[i].accessible));
        button->setAutoRaise(false);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        button->setFixedWidth(16);
        button->setIconSize(QSize(10, 10));
        connect(button, &QToolButton::clicked, this, [this, i] { step(i); });
        m_buttons[i] = button;
    }
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFrameShape(QFrame::StyledPanel);
    m_caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);

    layout->addWidget(m_buttons[0]);
    layout->addWidget(m_buttons[1]);
    layout->addWidget(m_caption, 1);
    layout->addWidget(m_buttons[2]);
    layout->addWidget(m_buttons[3]);
}

void DataControl::setCaption(const QString& caption)
{
    m_caption->setText(caption);
    setAccessibleName(caption);
    fitCaption();
}

void DataControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitCaption();
}

void DataControl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fitCaption();
}

void DataControl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitCaption();
}

// The control keeps its fixed size, so a caption too wide for the desktop's
// font is set a little smaller rather than cut. Only a control on screen has
// its caption laid out; a hidden one is fitted as it is shown.
void DataControl::fitCaption()
{
    if (!isVisible())
        return;
    QFont font = this->font();
    const int room = m_caption->contentsRect().width() - 4;
    Fit fit { m_caption->text(), font, room };
    if (fit.room == m_fitted.room && fit.text == m_fitted.text && fit.font == m_fitted.font)
        return;
    m_fitted = std::move(fit);
    for (qreal size = font.pointSizeF(); size > 6; size -= 0.5) {
        font.setPointSizeF(size);
        if (QFontMetrics(font).horizontalAdvance(m_caption->text()) <= room)
            break;
    }
    m_caption->setFont(font);
}

QString DataControl::caption() const
{
    return m_caption->text();
}

void DataControl::step(int which)
{
    const int here = m_cursor.absolutePosition();
    // Only Last, or a step past the rows read so far, needs the whole count:
    // the other arrows must not wait for the rest of the book.
    const int count = which == 3 || !m_cursor.hasRecordAt(here + 1) ? m_cursor.recordCount() : here + 2;
    if (count == 0)
        return;
    int target = 0;
    switch (which) {
    case 0:
        target = 0;
        break;
    case 1:
        target = here - 1;
        break;
    case 2:
        target = here + 1;
        break;
    default:
        target = count - 1;
        break;
    }
    // Stepping beyond either end stays on the end record, and a press that
    // would not move the cursor leaves the page alone.
    target = std::clamp(target, 0, count - 1);
    if (target != here || !m_cursor.hasCurrent())
        m_cursor.setAbsolutePosition(target);
}
