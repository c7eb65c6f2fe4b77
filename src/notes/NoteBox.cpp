// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoteBox.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

NoteBox::NoteBox(QPlainTextEdit* txtNote, QObject* parent)
    : QObject(parent)
    , m_box(txtNote)
{
    m_box->installEventFilter(this);
    // Moves over the text arrive at the viewport, and only with tracking on
    // do they arrive without a button held.
    m_viewport = m_box->viewport();
    m_viewport->setMouseTracking(true);
    m_viewport->installEventFilter(this);
}

bool NoteBox::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_box && event->type() == QEvent::FocusOut)
        || (watched == m_viewport && event->type() == QEvent::MouseMove))
        applyEmptyNoteRule();
    return QObject::eventFilter(watched, event);
}

void NoteBox::applyEmptyNoteRule()
{
    QTextDocument* document = m_box->document();
    // Filling the box with a section's note leaves the document unmodified;
    // only the reader's typing (or code standing in for it) modifies it. A
    // section without a note keeps none until the reader writes one.
    if (!document->isModified() || !document->isEmpty())
        return;
    // Typed in rather than set, so the reader can still undo it, and so the
    // binding takes it for the edit it is.
    QTextCursor cursor(document);
    cursor.insertText(QStringLiteral(" "));
    // The caret stays before the blank, as in a box whose text was set to it:
    // what the reader types next does not begin with a blank.
    QTextCursor caret = m_box->textCursor();
    caret.setPosition(0);
    m_box->setTextCursor(caret);
}
