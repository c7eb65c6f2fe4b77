// SPDX-License-Identifier: GPL-3.0-or-later
#include "FindText.h"

#include "AppContext.h"
#include "Book.h"
#include "BoxText.h"
#include "CriteriaError.h"
#include "PageView.h"
#include "Prompter.h"
#include "RecordCursor.h"
#include "TextCut.h"
#include "frmMain.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <optional>

const QString FindText::kEmptyMessage = QStringLiteral("Please enter some text to first look for.");
const QString FindText::kNotFoundMessage
    = QStringLiteral("There were no more paragraphs found containing your search text.");

namespace {
QString likeBody(QString pattern)
{
    pattern.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("body LIKE '*") + pattern + QStringLiteral("*'");
}
}

FindWidgets FindWidgets::of(const MainControls& window)
{
    return FindWidgets { window.txtMain, window.txtFind, window.optFind, window.cmdFind };
}

FindText::FindText(AppContext& context, Book& book, FindWidgets widgets, PageView& page, QObject* parent)
    : QObject(parent)
    , m_ctx(context)
    , m_book(book)
    , m_w(widgets)
    , m_page(page)
    , m_txtFind(widgets.txtFind)
{
    for (int i = 0; i < int(m_w.cmdFind.size()); ++i)
        connect(m_w.cmdFind[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdFindClick(i); });
    m_txtFind->installEventFilter(this);
}

RecordCursor& FindText::cursor() const
{
    return m_book.cursor();
}

QString FindText::criterion(const QString& findText)
{
    return likeBody(findText);
}

QString FindText::literalCriterion(const QString& findText)
{
    QString literal = findText;
    literal.replace(QLatin1Char('['), QLatin1String("[[]"));
    return likeBody(literal);
}

void FindText::cmdFindClick(int index)
{
    if (index < Next || index > Last)
        return;
    QLineEdit* txtFind = m_w.txtFind;
    // Trimmed first, so the blanks of Whole Word never pile up from one click to the next.
    QString text = withoutOuterBlanks(txtFind->text());
    txtFind->setText(text);
    if (m_w.optFind[0]->isChecked()) {
        text = QLatin1Char(' ') + text + QLatin1Char(' ');
        txtFind->setText(text);
    }
    if (withoutOuterBlanks(text).isEmpty()) {
        m_ctx.prompter->message(kEmptyMessage, MsgIcon::Information);
        return;
    }

    RecordCursor& cursor = this->cursor();
    const std::optional<CursorBookmark> saved
        = cursor.hasCurrent() ? std::optional<CursorBookmark>(cursor.bookmark()) : std::nullopt;
    m_w.txtMain->setFocus();

    if (index == Next && SearchCurrentTxtBox(text))
        return;
    if (!find(index, text)) {
        if (saved) {
            try {
                cursor.setBookmark(*saved);
            } catch (const std::exception&) {
                // The set was replaced under the find; the page stands where it is.
            }
        }
        m_ctx.prompter->message(kNotFoundMessage, MsgIcon::Information);
        return;
    }

    // The page composed from the find has highlighted a find text of two
    // characters or more already; this covers one of a single character.
    m_page.selectOccurrence(text);
}

bool FindText::find(int kind, const QString& text)
{
    RecordCursor& cursor = this->cursor();
    auto run = [&](const QString& criteria) {
        switch (kind) {
        case Next:
            cursor.findNext(criteria);
            break;
        case Previous:
            cursor.findPrevious(criteria);
            break;
        case First:
            cursor.findFirst(criteria);
            break;
        case Last:
            cursor.findLast(criteria);
            break;
        }
    };
    try {
        run(criterion(text));
    } catch (const CriteriaError&) {
        // A set the pattern language cannot read (a backward range, "[z-a]") is
        // what the reader typed: look for it as written. The wildcards
        // keep their meaning.
        try {
            run(literalCriterion(text));
        } catch (const CriteriaError&) {
            return false;
        }
    }
    return cursor.lastFindMatched();
}

bool FindText::SearchCurrentTxtBox(const QString& locate)
{
    QPlainTextEdit* txtMain = m_w.txtMain;
    const int start = txtMain->textCursor().selectionStart();
    if (start == 0 || locate.isEmpty())
        return false;
    // From the last character of the occurrence selected before, so that two
    // whole-word occurrences sharing the blank between them are both found;
    // a one-character text goes on from the next character.
    const qsizetype from = start + std::max<qsizetype>(locate.size() - 1, 1);
    const qsizetype at = boxText(*txtMain).indexOf(locate, from, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    select(int(at), int(locate.size()));
    txtMain->setFocus();
    return true;
}

void FindText::select(int start, int length)
{
    QPlainTextEdit* txtMain = m_w.txtMain;
    QTextCursor selection(txtMain->document());
    selection.setPosition(start);
    selection.setPosition(start + length, QTextCursor::KeepAnchor);
    txtMain->setTextCursor(selection);
}

bool FindText::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == m_txtFind) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter)
            m_w.cmdFind[Next]->click();
        // Every key leaves the caret where the occurrence begins, nothing selected.
        QPlainTextEdit* txtMain = m_w.txtMain;
        QTextCursor caret = txtMain->textCursor();
        if (caret.hasSelection()) {
            caret.setPosition(caret.selectionStart());
            txtMain->setTextCursor(caret);
        }
        if (enter)
            return true;
    }
    return QObject::eventFilter(watched, event);
}
