// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmPrint.h"

#include "FontChoice.h"
#include "Twips.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

namespace {
// The box's own layout, which paints the surface, lays out the page too.
class PrintBox : public QPlainTextEdit {
public:
    using QPlainTextEdit::blockBoundingRect;
    using QPlainTextEdit::contentOffset;
    using QPlainTextEdit::firstVisibleBlock;
    using QPlainTextEdit::QPlainTextEdit;
};
}

// Lays text out in a borderless white window and repeats that layout on a painter. The text box
// does the wrapping, and forEachFittingLine walks the resulting lines from the top until one would
// cross the bottom edge. Both drawPage and printedText use that walk, so the drawn page and the
// text reported for it agree. The text has to be in txtPrint before either is called.
frmPrint::frmPrint(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Print"));
    // Put up for a moment while printing: it must not take the activation
    // from the window the reader is in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setGeometry(Twips::rect(225, 525, 11400, 8775));
    // Fixed colours keep the desktop's theme, a dark one for example, off the page.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    setPalette(white);
    setAutoFillBackground(true);

    txtPrint = new PrintBox(this);
    txtPrint->setObjectName(QStringLiteral("txtPrint"));
    txtPrint->setAccessibleName(QStringLiteral("Text to print"));
    txtPrint->setGeometry(Twips::rect(105, 105, 11250, 8100));
    txtPrint->setFrameShape(QFrame::NoFrame);
    txtPrint->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtPrint->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtPrint->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtPrint->setReadOnly(true);
    txtPrint->setFocusPolicy(Qt::NoFocus);
    QFont font = fontOrFallback(QStringLiteral("Arial"), 11.25, QFont::SansSerif);
    font.setBold(true);
    txtPrint->setFont(font);
}

QSize frmPrint::pageSize() const
{
    return size();
}

template <typename Visit> void frmPrint::forEachFittingLine(Visit visit) const
{
    // The cast holds because the constructor made txtPrint as a PrintBox, which opens up layout
    // functions that QPlainTextEdit keeps protected.
    auto* box = static_cast<PrintBox*>(txtPrint);
    const qreal bottom = box->viewport()->height();
    // The walk the box's own painting takes, from its first visible block.
    QPointF offset = box->contentOffset();
    for (QTextBlock block = box->firstVisibleBlock(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue;
        const QRectF bounds = box->blockBoundingRect(block).translated(offset);
        const QTextLayout* layout = block.layout();
        const QPointF origin = offset + layout->position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // With the bottom at 100, a line that starts at 84 and is 16 high still fits, while
            // one that starts at 85 ends the whole walk, not just its own block.
            if (origin.y() + line.y() + line.height() > bottom)
                return;
            visit(block, line, origin);
        }
        offset.ry() += bounds.height();
    }
}

void frmPrint::drawPage(QPainter& painter) const
{
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), pageSize()), Qt::white);
    // Line positions count from the viewport, so the origin moves by the box's place in the window
    // and then by the viewport's place in the box.
    painter.translate(txtPrint->geometry().topLeft() + txtPrint->viewport()->geometry().topLeft());
    painter.setPen(txtPrint->palette().color(QPalette::Text));
    painter.setFont(txtPrint->font());
    forEachFittingLine([&painter](const QTextBlock&, const QTextLine& line, const QPointF& origin) {
        line.draw(&painter, origin);
    });
    painter.restore();
}

QString frmPrint::printedText() const
{
    QString text;
    int lastBlock = -1;
    forEachFittingLine([&text, &lastBlock](const QTextBlock& block, const QTextLine& line, const QPointF&) {
        // Lines wrapped from one paragraph share a block number and are joined without a break, so
        // "ab cd" wrapped after "ab " comes out whole again. The starting value of -1 keeps a
        // break from coming before the first line.
        if (lastBlock >= 0 && block.blockNumber() != lastBlock)
            text += QLatin1String("\r\n");
        lastBlock = block.blockNumber();
        text += block.text().mid(line.textStart(), line.textLength());
    });
    return text;
}
