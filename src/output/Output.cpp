// SPDX-License-Identifier: GPL-3.0-or-later
#include "Output.h"

#include "AppContext.h"
#include "Book.h"
#include "BookLocator.h"
#include "BoxText.h"
#include "CommonDialog.h"
#include "CopySelection.h"
#include "PageView.h"
#include "PrintText.h"
#include "Prompter.h"
#include "RecordCursor.h"
#include "TextFile.h"
#include "frmMain.h"
#include "frmTempWindow.h"
#include "frmoptions.h"

#include <QFileInfo>
#include <QPlainTextEdit>

namespace {
// Connects the main window's print, export, copy, text window and options requests to the work
// behind them. Printing and exporting take the text from the page view, while copying and the text
// window read the page box itself. Both printing and exporting go through the dialog object in the
// context, and they stop without a message when it is absent, cancelled or throws. The static
// formatters only join strings and touch neither a widget nor a dialog.
const QString kCrLf = QStringLiteral("\r\n");

// The reader confirmed the dialog; a cancel or a failing dialog is false.
template <typename Show> bool confirmed(Show show)
{
    try {
        return show();
    } catch (const std::exception&) {
        return false;
    }
}
}

OutputWidgets OutputWidgets::of(const MainControls& window)
{
    return OutputWidgets { window.txtMain, window.txtNote };
}

Output::Output(
    AppContext& context, Book& book, frmMain& window, OutputWidgets widgets, PageView& page, QObject* parent)
    : QObject(parent)
    , m_ctx(context)
    , m_book(book)
    , m_window(window)
    , m_w(widgets)
    , m_page(page)
{
    connect(&m_window, &frmMain::printRequested, this, &Output::PrintPage);
    connect(&m_window, &frmMain::exportRequested, this, &Output::ExportText);
    connect(&m_window, &frmMain::copyRequested, this, &Output::CopyPage);
    connect(&m_window, &frmMain::textWindowRequested, this, &Output::showTextWindow);
    connect(&m_window, &frmMain::optionsRequested, this, &Output::showOptions);
}

QString Output::printText(const QString& pageText, int page)
{
    return pageText + kCrLf + kCrLf + kTitle + QStringLiteral(" p.") + QString::number(page);
}

QString Output::exportText(const QString& caption, const QString& pageText, const QString& note)
{
    // With caption "T", page text "P" and note "ab" the result is T, an empty line, P, the note
    // heading and ab, each part on its own line, inside one pair of quotes.
    QString text = caption + kCrLf + kCrLf + pageText + kCrLf;
    // A single character, such as the space an emptied note keeps, is no note.
    if (note.size() > 1)
        text += QStringLiteral("Your Note:") + kCrLf + note;
    return QLatin1Char('"') + text + QLatin1Char('"') + kCrLf;
}

void Output::PrintPage()
{
    CommonDialog* cdlPrint = m_ctx.cdlPrint;
    if (!cdlPrint)
        return;
    CancelReporting reporting(*cdlPrint);
    if (!confirmed([cdlPrint] { return cdlPrint->ShowPrinter(); }))
        return;
    const RecordCursor& cursor = m_book.cursor();
    // Without a current record there is no page to ask for, so the footer shows 0.
    PrintText(m_ctx, printText(m_page.pageText(), cursor.hasCurrent() ? cursor.page() : 0));
}

void Output::ExportText()
{
    CommonDialog* cdlPrint = m_ctx.cdlPrint;
    if (!cdlPrint)
        return;
    cdlPrint->Filter = QStringLiteral("Text File (*.txt)|*.txt");
    cdlPrint->InitDir = QStringLiteral("c:\\");
    CancelReporting reporting(*cdlPrint);
    cdlPrint->DialogTitle = QStringLiteral("Save current page as text");
    if (!confirmed([cdlPrint] { return cdlPrint->ShowSave(); }))
        return;
    const QString path = cdlPrint->FileName;
    if (path.isEmpty())
        return;
    // A folder is not a file to overwrite; the write below says why it fails.
    if (FileExists(path) && !QFileInfo(path).isDir()
        && m_ctx.prompter->message(
               QStringLiteral("File Exists. Overwrite it?"), MsgIcon::Question, MsgButtons::YesNo)
            != MsgAnswer::Yes)
        return;
    // exportText joins its parts with CR LF but takes each one as it is, so the note is converted
    // before it goes in.
    const QString text
        = exportText(m_window.windowTitle(), m_page.pageText(), withCrLf(boxText(*m_w.txtNote)));
    try {
        writeTextFile(path, text);
    } catch (const TextFileError& error) {
        // The two-argument arg() fills both places in one pass, so a path that itself contains
        // "%2" stays as it is.
        m_ctx.prompter->message(QStringLiteral("The page could not be saved in the file \"%1\".\r\n\r\n%2")
                                    .arg(error.path(), error.reason()),
            MsgIcon::Exclamation);
    }
}

void Output::CopyPage()
{
    CopySelection(m_ctx, m_w.txtMain, QStringLiteral("Please highlight some text first"));
}

frmTempWindow* Output::showTextWindow()
{
    // The window deletes itself after closing, and the QPointer then turns null, so this test
    // never reaches a window that is gone.
    if (m_textWindow)
        m_textWindow->close();
    m_textWindow = new frmTempWindow(m_ctx, boxText(*m_w.txtMain), &m_window);
    m_textWindow->show();
    m_textWindow->raise();
    m_textWindow->activateWindow();
    return m_textWindow;
}

frmoptions* Output::showOptions()
{
    // The callback runs once the dialog's Ok has stored the new settings.
    return frmoptions::open(
        m_ctx, m_cdlFont, [this] { m_ctx.displayChanges->changed(); }, &m_window);
}

frmTempWindow* Output::textWindow() const
{
    // Null before the first window is opened and again after a closed one has been deleted.
    return m_textWindow.data();
}
