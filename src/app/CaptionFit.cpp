#include "CaptionFit.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

namespace {
QString shown(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

// Room for the caption, and the caption itself, of one control.
bool fits(const QWidget* control, const QFont& font)
{
    const QFontMetricsF metrics(font);
    const QStyle* style = control->style();
    QString caption;
    qreal room = control->width();
    if (const auto* radio = qobject_cast<const QRadioButton*>(control)) {
        caption = radio->text();
        QStyleOptionButton option;
        option.initFrom(radio);
        room = style->subElementRect(QStyle::SE_RadioButtonContents, &option, radio).width();
    } else if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        caption = button->text();
        room -= 2
            * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, control) / 2
                + style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, control));
    } else if (const auto* frame = qobject_cast<const QGroupBox*>(control)) {
        caption = frame->title();
        room -= 16;
    } else if (const auto* label = qobject_cast<const QLabel*>(control)) {
        caption = label->text();
        room -= 2 * label->margin() + 2 * label->frameWidth();
    }
    return caption.isEmpty() || metrics.horizontalAdvance(shown(caption)) <= room;
}
}

qreal fittingPointSize(const QList<QWidget*>& controls, qreal largest, qreal smallest)
{
    for (qreal size = largest; size > smallest; size -= 0.5) {
        bool all = true;
        for (const QWidget* control : controls) {
            QFont font = control->font();
            font.setPointSizeF(size);
            if (!fits(control, font)) {
                all = false;
                break;
            }
        }
        if (all)
            return size;
    }
    return smallest;
}
