// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmNoteSearch.h"

#include "AppContext.h"
#include "BoxText.h"
#include "CriteriaError.h"
#include "FitDialogFont.h"
#include "LikePattern.h"
#include "OneAtATime.h"
#include "Prompter.h"
#include "RecordCursor.h"
#include "Twips.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>

namespace {
struct ButtonPlace {
    int index;
    const char* caption;
    int left, top, width, height;
};
// In the order of the layout, which is also the tab order.
constexpr ButtonPlace kButtons[] = {
    { frmNoteSearch::FindFirst, "Find &First", 1050, 105, 1080, 375 },
    { frmNoteSearch::FindNext, "Find &Next", 2205, 105, 1080, 375 },
    { frmNoteSearch::FindPrevious, "Find &Previous", 3360, 105, 1110, 375 },
    { frmNoteSearch::Close, "&Close", 3360, 525, 1110, 375 },
};
}

frmNoteSearch::frmNoteSearch(
    AppContext& context, RecordCursor& cursor, QPlainTextEdit* txtNote, QWidget* owner)
    : QDialog(
        owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_ctx(context)
    , m_cursor(cursor)
    , m_txtNote(txtNote)
{
    setObjectName(QStringLiteral("frmNoteSearch"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Search Notes"));
    setFixedSize(Twips::toPixels(4530), Twips::toPixels(990));

    for (const ButtonPlace& place : kButtons) {
        auto* button = new QPushButton(QString::fromLatin1(place.caption), this);
        button->setObjectName(QStringLiteral("cmdNoteSearch(%1)").arg(place.index));
        button->setGeometry(Twips::rect(place.left, place.top, place.width, place.height));
        connect(
            button, &QPushButton::clicked, this, [this, index = place.index] { cmdNoteSearchClick(index); });
        cmdNoteSearch[size_t(place.index)] = button;
    }
    cmdNoteSearch[FindFirst]->setDefault(true);

    lblNoteSearch = new QLabel(QStringLiteral("Find what:"), this);
    lblNoteSearch->setObjectName(QStringLiteral("lblNoteSearch"));
    lblNoteSearch->setGeometry(Twips::rect(105, 630, 840, 255));

    txtNoteSearch = new QLineEdit(this);
    txtNoteSearch->setObjectName(QStringLiteral("txtNoteSearch"));
    txtNoteSearch->setGeometry(Twips::rect(945, 600, 2325, 285));
    txtNoteSearch->setAccessibleName(QStringLiteral("Find what"));
    txtNoteSearch->setAccessibleDescription(QStringLiteral("The text to look for in your notes"));
    lblNoteSearch->setBuddy(txtNoteSearch);

    setTabOrder(cmdNoteSearch[FindFirst], cmdNoteSearch[FindNext]);
    setTabOrder(cmdNoteSearch[FindNext], cmdNoteSearch[FindPrevious]);
    setTabOrder(cmdNoteSearch[FindPrevious], txtNoteSearch);
    setTabOrder(txtNoteSearch, cmdNoteSearch[Close]);
    fitDialogFont(this);
}

frmNoteSearch* frmNoteSearch::open(AppContext& context, RecordCursor& cursor, QPlainTextEdit* txtNote,
    QWidget* owner, std::function<void()> noteInSight)
{
    frmNoteSearch* window = showOneAtATime<frmNoteSearch>(owner, [&]() -> frmNoteSearch* {
        auto* made = new frmNoteSearch(context, cursor, txtNote, owner);
        made->placeTopRight();
        made->show();
        // The frame is known once shown; the corner is the frame's.
        made->placeTopRight();
        return made;
    });
    window->m_noteInSight = std::move(noteInSight);
    window->txtNoteSearch->setFocus(Qt::OtherFocusReason);
    return window;
}

void frmNoteSearch::placeTopRight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const int width = isVisible() ? frameGeometry().width() : this->width();
    move(area.x() + area.width() - width, area.y());
}

bool frmNoteSearch::noteContains(const QString& note, const QString& text)
{
    return !note.isNull() && LikePattern(QLatin1Char('*') + text + QLatin1Char('*')).matches(note);
}

QString frmNoteSearch::noteCriteria(const QString& text)
{
    QString literal = text;
    literal.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("note LIKE '*") + literal + QStringLiteral("*'");
}

void frmNoteSearch::cmdNoteSearchClick(int index)
{
    switch (index) {
    case FindFirst:
    case FindNext:
    case FindPrevious:
        search(Command(index));
        break;
    case Close:
        close();
        break;
    }
}

void frmNoteSearch::search(Command direction)
{
    const QString text = txtNoteSearch->text();
    if (text.isEmpty()) {
        m_ctx.prompter->message(QStringLiteral("Please enter text to search for."), MsgIcon::Information);
        txtNoteSearch->setFocus(Qt::OtherFocusReason);
        return;
    }
    try {
        bool found = false;
        CursorBookmark saved;
        {
            WaitCursor wait;
            saved = m_cursor.bookmark();
            const int from = m_cursor.absolutePosition();
            const QString criteria = noteCriteria(text);
            if (direction == FindFirst)
                m_cursor.findFirst(criteria);
            else if (direction == FindNext)
                m_cursor.findNext(criteria);
            else
                m_cursor.findPrevious(criteria);
            // The page composed on the find's reposition has moved the cursor
            // since, which clears its no-match flag: a find that matched either
            // moved the cursor, or (Find First alone) found the section it
            // stood on.
            found = m_cursor.absolutePosition() != from
                || (direction == FindFirst && noteContains(m_cursor.note(), text));
        }
        if (!found) {
            m_ctx.prompter->message(
                QStringLiteral("No more notes contain the text: \n\n") + text, MsgIcon::Information);
            m_cursor.setBookmark(saved);
            return;
        }
        selectFoundText(text);
    } catch (const CriteriaError& error) {
        // A wildcard pattern the reader typed that does not parse: the reader
        // is told why, and keeps the window and the text to mend it.
        m_ctx.prompter->message(error.message(), MsgIcon::Exclamation);
        txtNoteSearch->setFocus(Qt::OtherFocusReason);
    } catch (const std::exception&) {
        // Any other failed step ends the search and the window, the view
        // staying wherever that step left it.
        close();
    }
}

void frmNoteSearch::selectFoundText(const QString& text)
{
    // The reader goes on in the note that was found, so it must be in sight
    // (the pane may have been switched off since the window opened): typing
    // into the box out of sight would change the note unseen.
    if (m_noteInSight)
        m_noteInSight();
    if (QWidget* main = m_txtNote->window())
        main->activateWindow();
    m_txtNote->setFocus(Qt::OtherFocusReason);
    // The exact letter case first; a note that matched only in another case
    // is selected from its start.
    const qsizetype at = boxText(*m_txtNote).indexOf(text, 0, Qt::CaseSensitive);
    const int start = at < 0 ? 0 : int(at);
    QTextCursor selection(m_txtNote->document());
    const int end = std::min<int>(start + int(text.size()), selection.document()->characterCount() - 1);
    selection.setPosition(start);
    selection.setPosition(end, QTextCursor::KeepAnchor);
    m_txtNote->setTextCursor(selection);
}

void frmNoteSearch::done(int result)
{
    QWidget* owner = parentWidget();
    QDialog::done(result);
    // Without this the activation would go wherever the desktop puts it.
    if (owner)
        owner->activateWindow();
}
