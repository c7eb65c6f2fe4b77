// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The print surface: a white window holding the text to print in its box, in
// bold Arial. It exists only while a text is printed, and the printed page is
// drawn from it: the box's lines that fit into it, as the box lays them out.

#include <QWidget>

class QPlainTextEdit;

class frmPrint : public QWidget {
    Q_OBJECT
public:
    explicit frmPrint(QWidget* parent = nullptr);

    // The surface and its box as the page shows them, in logical pixels.
    QSize pageSize() const;
    void drawPage(QPainter& painter) const;
    // The text of the lines drawPage draws: the box's paragraphs joined with
    // CR LF, cut after the last line that fits wholly into the box.
    QString printedText() const;

    QPlainTextEdit* txtPrint;

private:
    // Calls visit(block, line, origin) for each line that fits wholly, in order.
    template <typename Visit> void forEachFittingLine(Visit visit) const;
};
