#pragma once
// The data-control widget: a caption between four arrow buttons (first,
// previous, next, last) over its own record cursor. Stepping beyond either end
// stays on the end record.

#include "RecordCursor.h"

#include <QWidget>

class QLabel;
class QToolButton;

class DataControl : public QWidget {
    Q_OBJECT
public:
    explicit DataControl(QWidget* parent = nullptr);
    RecordCursor& cursor() { return m_cursor; }
    const RecordCursor& cursor() const { return m_cursor; }
    void setCaption(const QString& caption);
    QString caption() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void step(int which);
    void fitCaption();

    RecordCursor m_cursor;
    QLabel* m_caption;
    QToolButton* m_buttons[4];
};
