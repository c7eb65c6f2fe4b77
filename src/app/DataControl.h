// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data-control widget: a caption between four arrow buttons (first,
// previous, next, last) over the book's record cursor. Stepping beyond
// either end stays on the end record.

#include "RecordCursor.h"

#include <QWidget>

class QLabel;
class QToolButton;

class DataControl : public QWidget {
    Q_OBJECT
public:
    explicit DataControl(RecordCursor& cursor, QWidget* parent = nullptr);
    RecordCursor& cursor() { return m_cursor; }
    const RecordCursor& cursor() const { return m_cursor; }
    void setCaption(const QString& caption);
    QString caption() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void step(int which);
    void fitCaption();

    RecordCursor& m_cursor;
    QLabel* m_caption;
    QToolButton* m_buttons[4];
    // What the caption was last fitted to, so that the same fit is not
    // measured again (each point size tried loads a font).
    struct Fit {
        QString text;
        QFont font;
        int room = -1;
    } m_fitted;
};
