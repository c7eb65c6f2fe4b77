// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageView.h"

#include "AppContext.h"
#include "BookError.h"
#include "CriteriaError.h"
#include "PageText.h"
#include "Prompter.h"
#include "RecordCursor.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace {
// The hourglass over a window on screen; before the window is shown there
// is nothing for it to stand over (and its first use reads the cursor theme
// from disk, on the way to the first page).
struct WaitCursor {
    explicit WaitCursor(const QWidget* window)
        : shown(window && window->isVisible())
    {
        if (shown)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (shown)
            QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    const bool shown;
};

// Line breaks of the composed text are CR LF; the page box keeps one
// character per break, so it is given LF alone.
QString forTextBox(const QString& text)
{
    QString box = text;
    box.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return box;
}
}

PageView::PageView(AppContext& context, PageWidgets widgets, QObject* parent)
    : QObject(parent)
    , m_ctx(context)
    , m_w(std::move(widgets))
{
    connect(m_w.cursor, &RecordCursor::reposition, this, &PageView::onReposition);
    // Queued: the write fails inside a move, often in the middle of a page
    // composition; the reader is told once the page stands.
    connect(
        m_w.cursor, &RecordCursor::noteWriteFailed, this, &PageView::reportNoteFailure, Qt::QueuedConnection);
    connect(m_w.txtNote, &QPlainTextEdit::textChanged, this, &PageView::noteEdited);
}

bool PageView::open()
{
    try {
        m_w.cursor->setRecordSource(QStringLiteral("tblMain"));
        m_w.cursor->refresh();
        return true;
    } catch (const BookError& error) {
        m_ctx.prompter->message(error.message(), MsgIcon::Critical);
    } catch (const CriteriaError& error) {
        m_ctx.prompter->message(error.message(), MsgIcon::Critical);
    }
    return false;
}

void PageView::onReposition()
{
    AppFlags& flags = m_ctx.flags;
    RecordCursor& cursor = *m_w.cursor;
    flags.gRepositioned = true;
    if (cursor.noMatch()) {
        if (flags.gSilentFind) {
            flags.gRepositioned = false;
            return;
        }
        m_ctx.prompter->message(
            QStringLiteral("No more text found with your attributes."), MsgIcon::Information);
    }
    if (cursor.eof() && cursor.bof()) {
        // A book without a single section would come straight back here.
        if (cursor.sourceIsTable()) {
            m_pageText.clear();
            m_w.txtMain->clear();
            m_w.window->setWindowTitle(kTitle);
            bindNote();
            return;
        }
        m_ctx.prompter->message(
            QStringLiteral("There were no paragraphs with the text you chose. Try other text, or less text."),
            MsgIcon::Information);
        cursor.setRecordSource(QStringLiteral("tblMain"));
        try {
            cursor.refresh();
        } catch (const std::exception&) {
        }
        return;
    }
    if (!flags.gComposing) {
        WriteTextToScreen();
    }
}

void PageView::WriteTextToScreen()
{
    AppFlags& flags = m_ctx.flags;
    RecordCursor& cursor = *m_w.cursor;
    if (flags.gComposing || !cursor.hasCurrent())
        return;
    {
        WaitCursor wait(m_w.window);
        QString built;
        m_w.txtMain->clear();
        flags.gComposing = true;
        const CursorBookmark first = cursor.bookmark();
        const int fromPage = cursor.page();
        const int sections = std::max<int>(1, m_ctx.display().ParagraphsPerPage);
        for (int i = 1; i <= sections; ++i) {
            built += cursor.body();
            built += QLatin1String("\r\n\r\n");
            cursor.moveNext();
            if (cursor.eof()) {
                cursor.movePrevious();
                break;
            }
        }
        m_pageText = PageText::limit(built);
        m_w.txtMain->setPlainText(forTextBox(m_pageText));
        const QString toPage = QString::number(cursor.page());
        cursor.setBookmark(first);
        AssignCaption(fromPage, toPage);
        flags.gComposing = false;
    }
    bindNote();

    const int start = PageText::highlightStart(m_w.txtMain->toPlainText(), m_w.txtFind->text());
    if (start > 0) {
        m_w.txtMain->setFocus();
        QTextCursor selection(m_w.txtMain->document());
        selection.setPosition(start);
        selection.setPosition(start + int(m_w.txtFind->text().size()), QTextCursor::KeepAnchor);
        m_w.txtMain->setTextCursor(selection);
        m_w.txtMain->setFocus();
    }
}

void PageView::AssignCaption(int fromPage, const QString& toPage)
{
    m_w.window->setWindowTitle(
        PageText::caption(m_w.cursor->roman(), fromPage, toPage, m_ctx.flags.gQueryActive));
}

void PageView::ApplyDisplaySettings()
{
    if (m_w.applyFontsAndColours)
        m_w.applyFontsAndColours();
    WriteTextToScreen();
}

void PageView::bindNote()
{
    m_bindingNote = true;
    m_w.txtNote->setPlainText(m_w.cursor->note());
    m_bindingNote = false;
}

void PageView::noteEdited()
{
    if (m_bindingNote || m_ctx.flags.gComposing)
        return;
    m_w.cursor->editNote(m_w.txtNote->toPlainText());
}

void PageView::reportNoteFailure(const QString& error)
{
    if (!m_reportNoteFailures)
        return;
    m_ctx.prompter->message(QStringLiteral("Your note could not be saved to the book:\r\n\r\n%1\r\n\r\n"
                                           "It is kept, and will be saved at the next chance.")
                                .arg(error),
        MsgIcon::Exclamation);
}
