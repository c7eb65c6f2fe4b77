// SPDX-License-Identifier: GPL-3.0-or-later
#include "CopySelection.h"

#include "AppContext.h"
#include "Prompter.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTextCursor>

// Reads a text box's selection as plain text and hands it to the clipboard. A selection of fewer
// than two characters brings up a message instead and leaves the clipboard alone.
QString selectedText(const QPlainTextEdit* box)
{
    QString text = box->textCursor().selectedText();
    // The cursor returns a paragraph break as U+2029, not as a newline, so without this step
    // pasted text could run together.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

bool CopySelection(AppContext& ctx, const QPlainTextEdit* box, const QString& tooShort)
{
    const QTextCursor selection = box->textCursor();
    // Counted in the box's own text, where a line break is one character.
    if (selection.selectionEnd() - selection.selectionStart() < 2) {
        if (ctx.prompter)
            ctx.prompter->message(tooShort, MsgIcon::Information);
        return false;
    }
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(selectedText(box));
    return true;
}
