// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageView.h"

#include "AppContext.h"
#include "Book.h"
#include "BookError.h"
#include "BoxText.h"
#include "CriteriaError.h"
#include "PageText.h"
#include "Prompter.h"
#include "RecordCursor.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// Keeps the page box in step with the cursor. A reposition reaches onReposition(), which reports a
// miss, goes back to the whole book after an empty result, or has WriteTextToScreen() compose,
// cut, show and caption the page. A change of display settings joins the same path through
// ApplyDisplaySettings(). The handler also writes gRepositioned, from which a silent search learns
// whether it landed.
PageView::PageView(AppContext& context, Book& book, PageWidgets widgets, QObject* parent)
    : QObject(parent)
    , m_ctx(context)
    , m_book(book)
    , m_cursor(book.cursor())
    , m_w(std::move(widgets))
{
    connect(&m_cursor, &RecordCursor::reposition, this, &PageView::onReposition);
    connect(
        m_ctx.displayChanges.get(), &DisplayChanges::displayChanged, this, &PageView::ApplyDisplaySettings);
}

bool PageView::open()
{
    try {
        m_book.open();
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
    RecordCursor& cursor = m_cursor;
    // Set before the tests, so a miss that is reported leaves it true as well. Only a silent miss
    // takes it back, and that returns before the page is composed again.
    flags.gRepositioned = true;
    if (cursor.noMatch()) {
        if (flags.gSilentFind) {
            flags.gRepositioned = false;
            return;
        }
        m_ctx.prompter->message(
            QStringLiteral("No more text found with your attributes."), MsgIcon::Information);
    }
    // Both ends at once mean an empty set. A query falls back to the whole table, but the table
    // itself has nothing to fall back to, so the page is emptied.
    if (cursor.eof() && cursor.bof()) {
        // A book without a single section would come straight back here.
        if (cursor.sourceIsTable()) {
            m_pageText.clear();
            m_w.txtMain->clear();
            m_w.window->setWindowTitle(kTitle);
            Q_EMIT sectionShown();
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
    // Once the set is the book again (an empty result), its page is seen.
    if (m_unseen > 0 && !cursor.sourceIsTable())
        return;
    if (!flags.gComposing) {
        WriteTextToScreen();
    }
}

void PageView::WriteTextToScreen()
{
    AppFlags& flags = m_ctx.flags;
    RecordCursor& cursor = m_cursor;
    if (flags.gComposing || !cursor.hasCurrent())
        return;
    {
        WaitCursor wait(m_w.window);
        // Read from the book as it stands: the cursor stays on the page's
        // first section, so nothing else hears of a move.
        const ComposedPage page = m_book.composePage(m_ctx.display().ParagraphsPerPage);
        m_pageText = PageText::limit(page.text);
        const QString shown = forBox(m_pageText);
        QTextDocument* document = m_w.txtMain->document();
        // Equal text is not enough: the document's revision rises with an edit, so a box altered
        // since the last page is filled anew.
        if (shown == m_shown && document->revision() == m_shownRevision) {
            // The page already shown (a find that found nothing puts the
            // cursor back where it stood): laid out and painted as it is,
            // with only what setting the text resets reset.
            m_w.txtMain->setTextCursor(QTextCursor(document));
            m_w.txtMain->verticalScrollBar()->setValue(0);
        } else {
            m_w.txtMain->setPlainText(shown);
            m_shown = shown;
            m_shownRevision = document->revision();
        }
        AssignCaption(page.fromPage, QString::number(page.toPage));
    }
    // The block above has closed, so the wait cursor object is gone before the listeners run.
    Q_EMIT sectionShown();

    const QString findText = m_w.txtFind->text();
    if (PageText::highlightStart(boxText(*m_w.txtMain), findText) > 0)
        selectOccurrence(findText);
}

bool PageView::selectOccurrence(const QString& text)
{
    // The offset is taken from the box's own text, where a line break is one character; an offset
    // into m_pageText, with its CR LF, would drift by one for each line.
    const int start = PageText::occurrenceStart(boxText(*m_w.txtMain), text);
    if (start < 0)
        return false;
    m_w.txtMain->setFocus();
    QTextCursor selection(m_w.txtMain->document());
    selection.setPosition(start);
    // The anchor stays at start while the position moves past the match: five characters found at
    // 12 select 12 to 17.
    selection.setPosition(start + int(text.size()), QTextCursor::KeepAnchor);
    m_w.txtMain->setTextCursor(selection);
    m_w.txtMain->setFocus();
    return true;
}

void PageView::AssignCaption(int fromPage, const QString& toPage)
{
    m_w.window->setWindowTitle(
        PageText::caption(m_cursor.roman(), fromPage, toPage, m_ctx.flags.gQueryActive));
}

void PageView::ApplyDisplaySettings()
{
    // The callback is optional, and calling an empty std::function would throw.
    if (m_w.applyFontsAndColours)
        m_w.applyFontsAndColours();
    WriteTextToScreen();
}
