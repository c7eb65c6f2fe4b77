// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page scroll bar takes the keyboard focus, as few scroll bars do. Qt's
// horizontal scroll bar steps its Left and Right keys the other way (they
// scroll content, not a value) and draws no mark of the focus; this one steps
// the way its arrows point and is framed while it has the focus.

#include <QScrollBar>

class PageScrollBar final : public QScrollBar {
public:
    explicit PageScrollBar(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
