// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Taking the page out of the main window: File, Print and Export to Text
// File; Edit, Copy; the text window of the View menu; and Tools, Options.

#include <QObject>
#include <QPointer>
#include <QString>

struct AppContext;
struct MainControls;
class Book;
class CommonDialog;
class PageView;
class frmMain;
class frmTempWindow;
class frmoptions;
class QPlainTextEdit;

// What output works on in the main window: the page box and the note box.
struct OutputWidgets {
    QPlainTextEdit* txtMain = nullptr;
    QPlainTextEdit* txtNote = nullptr;
    static OutputWidgets of(const MainControls& window);
};

class Output : public QObject {
    Q_OBJECT
public:
    Output(AppContext& context, Book& book, frmMain& window, OutputWidgets widgets, PageView& page,
        QObject* parent = nullptr);

    // The printer dialog of cdlPrint, then the page with its page footer.
    void PrintPage();
    // The save dialog of cdlPrint, then the page with its note as a text file.
    void ExportText();
    // The selection of the page box onto the clipboard.
    void CopyPage();
    // Closes an open text window and opens a fresh one on the page.
    frmTempWindow* showTextWindow();
    frmTempWindow* textWindow() const;
    // Opens the Options dialog, or brings the open one to the front.
    frmoptions* showOptions();

    // The font and colour dialogs of the Options dialog; without one (the
    // program's case) each Options dialog has the desktop's own.
    void setFontDialog(CommonDialog* cdlFont) { m_cdlFont = cdlFont; }

    // The printed page: the page text, a blank line, and the title with the
    // page on which the view begins ("Corvessa p.12").
    static QString printText(const QString& pageText, int page);
    // The file's one quoted item: the caption, a blank line, the page text, a
    // line end, and the note under its heading when it holds more than one
    // character.
    static QString exportText(const QString& caption, const QString& pageText, const QString& note);

private:
    AppContext& m_ctx;
    Book& m_book;
    frmMain& m_window;
    OutputWidgets m_w;
    PageView& m_page;
    CommonDialog* m_cdlFont = nullptr;
    QPointer<frmTempWindow> m_textWindow;
};
