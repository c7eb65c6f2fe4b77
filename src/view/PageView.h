// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reading view: composes the page from the main cursor's current record
// into the page box, sets the window caption, keeps the note box bound to the
// current record's note, and answers the cursor's reposition event.

#include <QObject>
#include <QString>
#include <functional>

struct AppContext;
class RecordCursor;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

struct PageWidgets {
    QWidget* window = nullptr; // its caption names the page
    QPlainTextEdit* txtMain = nullptr;
    QPlainTextEdit* txtNote = nullptr;
    QLineEdit* txtFind = nullptr;
    RecordCursor* cursor = nullptr;
    std::function<void()> applyFontsAndColours; // to both boxes
};

class PageView : public QObject {
    Q_OBJECT
public:
    PageView(AppContext& context, PageWidgets widgets, QObject* parent = nullptr);

    // Opens the book on its first record, which composes the first page.
    // False (after a message naming the file) when the book cannot be read.
    bool open();

    void WriteTextToScreen();
    void AssignCaption(int fromPage, const QString& toPage);
    void ApplyDisplaySettings();

    // The composed text of the page, with CR LF line ends: what export and
    // print use (the page box holds one character per line break).
    QString pageText() const { return m_pageText; }

    // Off while the reader has been told once that the book cannot take notes.
    void setReportNoteFailures(bool report) { m_reportNoteFailures = report; }

private:
    void onReposition();
    void bindNote();
    void noteEdited();
    void reportNoteFailure(const QString& error);

    AppContext& m_ctx;
    PageWidgets m_w;
    QString m_pageText;
    bool m_bindingNote = false;
    bool m_reportNoteFailures = true;
};
