// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The note box's own behaviour on top of its binding to the current
// section's note: a box the reader has emptied does not stay empty, but
// shows a single blank as soon as the reader leaves it or moves the mouse
// over it, and that blank is what the section's note becomes.

#include <QObject>

class QPlainTextEdit;
class QWidget;

class NoteBox : public QObject {
    Q_OBJECT
public:
    explicit NoteBox(QPlainTextEdit* txtNote, QObject* parent = nullptr);

    QPlainTextEdit* box() const { return m_box; }

    // The empty-note rule: an edited box whose text is exactly empty gets
    // one blank. Text of blanks, and a box the reader has not touched since
    // it was filled with its section's note, are left alone.
    void applyEmptyNoteRule();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* m_box;
    // Kept, not asked for: events still arrive while the box is being
    // destroyed, when it is no longer a scroll area to ask.
    QWidget* m_viewport;
};
