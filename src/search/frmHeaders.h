// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The headers index: one line per section ahead of the reader (or of the
// query's result), its page and the start of its text, at most 500 of them;
// going to a line shows the page beginning with that section. Built afresh on
// every opening; it beeps and comes back to the front whenever another window
// of the program takes the activation, until it is closed.

#include "CenterForm.h"
#include <QDialog>
#include <QRect>
#include <vector>

struct AppContext;
class ActivationWatch;
class QGroupBox;
class QListWidget;
class QPushButton;
class RecordCursor;

class frmHeaders : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 500;

    frmHeaders(AppContext& context, RecordCursor& cursor, QWidget* owner = nullptr);

    // Fills the list under the hourglass.
    void Load();
    // For a window built ahead of its showing: centred and its native window
    // made now.
    void prepareWindow();
    // Fills lstAll and HeaderIDs from the cursor and sets the caption; the
    // cursor is put back where it stood and no page is composed.
    void SetupHeaderList();
    // Goes to the selected entry's section and closes; nothing without a selection.
    void goToSelected();

    // " Page: 12  " and the first 70 characters of the trimmed body, then "...".
    static QString entryText(int page, const QString& body);

    // The record ID of each entry, at the entry's position.
    const std::vector<int>& HeaderIDs() const { return m_headerIds; }

    QGroupBox* famAll;
    QListWidget* lstAll;
    QPushButton* cmdOk;
    QPushButton* cmdAll;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void activationLost();

    AppContext& m_ctx;
    RecordCursor& m_cursor;
    ActivationWatch* m_watch = nullptr;
    // Held as int: a 16-bit ID would send the reader to the wrong section in
    // a book of more than 32767 sections.
    std::vector<int> m_headerIds;
    bool m_going = false;
    bool m_enterPressed = false; // in lstAll, not yet let go
    // Centred ahead while it waits to be shown.
    CentredAhead m_placement;
};
