/*
 * Builds a row of four arrow buttons around a caption and turns each press into a move of the
 * widget's own record cursor. A button passes its index to step(), which works out a target from
 * the cursor's count and position and moves only if needed. The caption text is held by the label
 * alone; setting it or resizing the widget fits the font again.
 */
#include "DataControl.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

DataControl::DataControl(QWidget* parent)
    : QWidget(parent)
    , m_caption(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    struct Button {
        const char* name;
        QStyle::StandardPixmap icon;
        const char* accessible;
    };
    static const Button buttons[4] = {
        { "cmdFirst", QStyle::SP_MediaSkipBackward, "First section" },
        { "cmdPrevious", QStyle::SP_MediaSeekBackward, "Previous section" },
        { "cmdNext", QStyle::SP_MediaSeekForward, "Next section" },
        { "cmdLast", QStyle::SP_MediaSkipForward, "Last section" },
    };
    for (int i = 0; i < 4; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(buttons[i].name));
        button->setIcon(style()->standardIcon(buttons[i].icon));
        button->setAccessibleName(QLatin1String(buttons[i].accessible));
        button->setToolTip(QLatin1String(buttons[i].accessible));
        button->setAutoRaise(false);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        button->setFixedWidth(16);
        button->setIconSize(QSize(10, 10));
        // The index is captured by value and is the meaning step() switches on, so the order of
        // the table above must match its cases.
        connect(button, &QToolButton::clicked, this, [this, i] { step(i); });
        m_buttons[i] = button;
    }
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFrameShape(QFrame::StyledPanel);
    // Ignored keeps a long text from widening the layout; fitCaption() adapts the font to the
    // width instead.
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

// The control keeps its fixed size, so a caption too wide for the desktop's
// font is set a little smaller rather than cut.
void DataControl::fitCaption()
{
    // Starts from the widget's own font, not the label's, so a caption shrunk earlier grows back
    // when there is room.
    QFont font = this->font();
    const int room = m_caption->contentsRect().width() - 4;
    // A 9-point font is tried at 9, 8.5 and so on down to 6.5, which stays even if the text is
    // still too wide.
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
    const int count = m_cursor.recordCount();
    // Without records the upper bound of the clamp below would be -1, under its lower bound.
    if (count == 0)
        return;
    const int here = m_cursor.absolutePosition();
    int target = 0;
    switch (which) {
    case 0:
        target = 0;
        break;
    case 1:
        // On record 0 this gives -1, which the clamp turns back into 0, so nothing moves.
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
