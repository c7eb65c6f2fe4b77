// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The note search window: finds the sections whose note contains a text,
// first, next or previous from wherever the reading view stands, over the
// book or the query's sections, and shows the found text in the note box.
// Modeless; it stays open beside the main window until Close or Esc.

#include <QDialog>
#include <array>
#include <functional>

struct AppContext;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RecordCursor;

class frmNoteSearch : public QDialog {
    Q_OBJECT
public:
    // Button indexes as the control array numbers them.
    enum Command { FindFirst = 0, Close = 1, FindNext = 2, FindPrevious = 3 };

    frmNoteSearch(AppContext& context, RecordCursor& cursor, QPlainTextEdit* txtNote, QWidget* owner);

    // Brings the open window to the front with its text, or opens a new one
    // in the top right corner of the screen. noteInSight brings the note
    // pane up before a found note takes the keyboard.
    static frmNoteSearch* open(AppContext& context, RecordCursor& cursor, QPlainTextEdit* txtNote,
        QWidget* owner, std::function<void()> noteInSight = {});

    // The criteria that matches a note containing the text anywhere; the
    // text's own wildcards keep their meaning.
    static QString noteCriteria(const QString& text);
    // The same test on one note, as the criteria makes it; a Null note has no text.
    static bool noteContains(const QString& note, const QString& text);

    void cmdNoteSearchClick(int index);
    void done(int result) override; // hands the reader back to the main window

    std::array<QPushButton*, 4> cmdNoteSearch {};
    QLabel* lblNoteSearch;
    QLineEdit* txtNoteSearch;

private:
    void search(Command direction);
    void selectFoundText(const QString& text);
    void placeTopRight();

    AppContext& m_ctx;
    RecordCursor& m_cursor;
    QPlainTextEdit* m_txtNote;
    std::function<void()> m_noteInSight;
};
