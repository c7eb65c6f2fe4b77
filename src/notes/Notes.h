// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Notes and bookmarks from the main window: the note box's own rules, the
// Tools entry that opens the note search, and the BookMark menu with its
// entries for the bookmarks, the jump to one, and the two bookmark dialogs.

#include <QObject>

struct AppContext;
class NoteBox;
class RecordCursor;
class frmAddBookMark;
class frmBookMark;
class frmMain;
class frmNoteSearch;

class Notes : public QObject {
    Q_OBJECT
public:
    // Builds the bookmark entries of the menu at once.
    Notes(AppContext& context, frmMain& window, QObject* parent = nullptr);

    // Rebuilds the BookMark menu's entries 3 to 11 from the bookmark slots.
    void CreateMenu();

    // Moves the reading view to the bookmark of menu entry `index` (3 to 11).
    void jumpToBookmark(int index);

    frmNoteSearch* showNoteSearch();
    frmAddBookMark* showAddBookmark();
    frmBookMark* showEditBookmarks();

    NoteBox& noteBox() const { return *m_noteBox; }

private:
    RecordCursor& cursor() const;

    AppContext& m_ctx;
    frmMain& m_window;
    NoteBox* m_noteBox;
};
