// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaptionFit.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {
QString shown(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

// The caption of one control as shown, and the room it has.
struct Caption {
    const QWidget* control;
    QString text; // empty for a control without a caption
    qreal room;
};

Caption captionOf(const QWidget* control)
{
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
    return { control, caption, room };
}

struct Measure {
    bool fits = true; // every caption within its room
    qreal overflow = 0; // the widest caption's width over its room
};

Measure measureAt(const std::vector<Caption>& captions, qreal size)
{
    Measure measure;
    for (const Caption& caption : captions) {
        if (caption.text.isEmpty())
            continue;
        QFont font = caption.control->font();
        font.setPointSizeF(size);
        const qreal width = QFontMetricsF(font).horizontalAdvance(shown(caption.text));
        measure.fits = measure.fits && width <= caption.room;
        measure.overflow = std::max(measure.overflow, caption.room > 0 ? width / caption.room : qreal(1e9));
    }
    return measure;
}
}

// Each size tried loads the fonts at that size, so the sizes are not tried
// one by one from the top. A caption's width grows in step with the size, so
// the overflow at the largest size tells where the answer lies; from there
// the walk goes down until a size fits, or up while the size above fits,
// which ends where a search from the top would.
qreal fittingPointSize(const QList<QWidget*>& controls, qreal largest, qreal smallest)
{
    if (largest <= smallest)
        return smallest;
    std::vector<Caption> captions;
    captions.reserve(size_t(controls.size()));
    for (const QWidget* control : controls)
        captions.push_back(captionOf(control));

    const Measure top = measureAt(captions, largest);
    if (top.fits)
        return largest;
    // The sizes are largest - 0.5 * step for steps 0 to last, all above
    // smallest; a step past the last stands for smallest itself.
    const int last = int(std::ceil((largest - smallest) / 0.5)) - 1;
    auto sizeAt = [&](int step) { return step > last ? smallest : largest - 0.5 * step; };
    auto fits = [&](int step) { return measureAt(captions, sizeAt(step)).fits; };

    const qreal estimate = largest / top.overflow;
    int step = std::clamp(int(std::ceil((largest - estimate) / 0.5)), 1, last + 1);
    if (step <= last && !fits(step)) {
        do
            ++step;
        while (step <= last && !fits(step));
        return sizeAt(step);
    }
    while (step > 1 && fits(step - 1))
        --step;
    return sizeAt(step);
}

qreal fitCaptions(const QList<QWidget*>& controls)
{
    if (controls.isEmpty())
        return 0;
    const qreal size = fittingPointSize(controls, controls.first()->font().pointSizeF());
    for (QWidget* control : controls) {
        QFont font = control->font();
        font.setPointSizeF(size);
        control->setFont(font);
    }
    return size;
}
