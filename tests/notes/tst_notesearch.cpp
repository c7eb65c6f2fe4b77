// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotesHarness.h"
#include "TestMain.h"
#include "frmNoteSearch.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>

namespace {
// The first of two messages when a find hits nothing. The tests compare it letter for letter, so a
// change of wording in the program has to be made here too.
const QString kNoMoreText = QStringLiteral("No more text found with your attributes.");

// The second message of a failed find. The searched text stands at the end exactly as typed,
// without quotation marks and with its blanks and wildcards.
QString noMoreNotesText(const QString& text)
{
    return QStringLiteral("No more notes contain the text: \n\n") + text;
}

// Opens the note search as the reader does, by Ctrl+Y in the main window.
frmNoteSearch* openByKeyboard(NotesHarness& h)
{
    // The key goes to the main window, so the shortcut itself is under test. The lookup works
    // because the search window is a child of the main window; it gives null when none came up,
    // which callers check.
    QTest::keyClick(h.window.get(), Qt::Key_Y, Qt::ControlModifier);
    return h.window->findChild<frmNoteSearch*>();
}

// Replaces what the box holds by the given text. The two encodings agree only for pure ASCII:
// "unity" gives the same bytes in both, while the é of "café" is one byte in Latin-1 and two in
// UTF-8, so that text goes in by insert().
void typeSearch(frmNoteSearch* window, const QString& text)
{
    window->txtNoteSearch->clear();
    // QTest types only the keys of an ASCII keyboard; other letters come as
    // an input method gives them, as one insertion.
    if (text.toLatin1() == text.toUtf8())
        QTest::keyClicks(window->txtNoteSearch, text);
    else
        window->txtNoteSearch->insert(text);
}

// A selection in the note box, counted in characters of the box's own text, where a line break is
// one character.
struct Selection {
    int start;
    int length;
};

// Reads what is selected in the note box. The start is the smaller end whichever way the selection
// was made, so the length is never negative, and it is 0 when nothing is selected.
Selection noteSelection(const NotesHarness& h)
{
    const QTextCursor cursor = h.window->controls().txtNote->textCursor();
    return { cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart() };
}
}

// Drives the note search window against a book of its own in each test and checks where the cursor
// lands, what the note box selects and which messages appear. An answer has to be queued with
// expect() before the click or key that raises the message. Tests that look at keyboard focus or
// the active window show the main window first; the others leave it hidden. In the data tables a
// section is named by its ID, the number the cursor reports.
class TestNoteSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opening()
    {
        NotesHarness h(notedBook());
        QVERIFY(h.loaded && h.opened);
        // Setting and menu tick are both switched off by hand, so the checks below can only pass
        // if opening the search switches both on again.
        h.ctx.display().ViewNote = false;
        h.window->controls().mnuView[2]->setChecked(false);
        QVERIFY(h.show());

        // A guarded pointer, because closing destroys the window: it turns null by itself, which
        // is how the tests notice the end of it.
        QPointer<frmNoteSearch> window = openByKeyboard(h);
        QVERIFY(window);
        QVERIFY(becomesActive(window));
        // The note pane comes up first, ticked in the View menu.
        QVERIFY(h.ctx.display().ViewNote);
        QVERIFY(h.window->controls().mnuView[2]->isChecked());

        QCOMPARE(window->objectName(), QStringLiteral("frmNoteSearch"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Search Notes"));
        QCOMPARE(window->parentWidget(), h.window.get()); // no task-bar entry of its own
        // The reader has to be able to work in the main window while the search stays open, as the
        // walk through the notes does.
        QVERIFY(!window->isModal());
        // The title bar offers no close button; the ways out are the Close button and Esc, both
        // tried in closing().
        QVERIFY(!(window->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // Equal smallest and largest sizes mean the window cannot be resized, so the captions have
        // to fit as they are.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        // The order is that of the button indexes: 0 finds first, 1 closes, 2 finds next, 3 finds
        // previous. The letters after the ampersands, F, C, N and P, differ, so each Alt key
        // reaches one button.
        const QStringList captions { "Find &First", "&Close", "Find &Next", "Find &Previous" };
        for (int i = 0; i < 4; ++i) {
            auto* button = window->findChild<QPushButton*>(QStringLiteral("cmdNoteSearch(%1)").arg(i));
            QVERIFY(button);
            QCOMPARE(button->text(), captions[i]);
        }
        // Being the default button is what lets Enter in the text box start Find First, which
        // findFirst() relies on.
        QVERIFY(window->cmdNoteSearch[frmNoteSearch::FindFirst]->isDefault());
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblNoteSearch"))->text(),
            QStringLiteral("Find what:"));
        QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("txtNoteSearch")), window->txtNoteSearch);
        QVERIFY(window->txtNoteSearch->hasFocus());
        // A line edit has no caption of its own, so a screen reader needs this name to announce
        // it.
        QVERIFY(!window->txtNoteSearch->accessibleName().isEmpty());
        // Every caption fits its fixed place in the window's font.
        for (QWidget* captioned :
            std::initializer_list<QWidget*> { window->cmdNoteSearch[0], window->cmdNoteSearch[1],
                window->cmdNoteSearch[2], window->cmdNoteSearch[3], window->lblNoteSearch }) {
            // Null for the label, the one entry in the list that is no button; its text is then
            // taken from the label.
            const auto* button = qobject_cast<QPushButton*>(captioned);
            // The ampersand is not drawn as a character, so it must not be measured: "Find &First"
            // is as wide as "Find First".
            const QString text
                = (button ? button->text() : window->lblNoteSearch->text()).remove(QLatin1Char('&'));
            QVERIFY2(QFontMetrics(captioned->font()).horizontalAdvance(text) < captioned->width(),
                qPrintable(text));
        }

        // The top right corner of the screen, not the centre.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The frame is compared, not the inside of the window, so the title bar counts too. Both
        // right edges follow QRect's rule of left plus width minus one, so they can be compared
        // directly.
        QCOMPARE(window->frameGeometry().top(), screen.top());
        QCOMPARE(window->frameGeometry().right(), screen.right());

        // Asked again while open: the same window to the front, its text kept.
        typeSearch(window, QStringLiteral("unity"));
        // With the main window in front again, the second Ctrl+Y has to raise the search window
        // itself.
        h.window->activateWindow();
        QVERIFY(becomesActive(h.window.get()));
        QCOMPARE(openByKeyboard(h), window.data());
        QVERIFY(becomesActive(window));
        // The lookup above returns one window even if there were two, so the count is needed to
        // show that no second one was made.
        QCOMPARE(h.window->findChildren<frmNoteSearch*>().size(), 1);
        QCOMPARE(window->txtNoteSearch->text(), QStringLiteral("unity"));

        // Opened again after a close, it starts empty.
        QTest::mouseClick(window->cmdNoteSearch[frmNoteSearch::Close], Qt::LeftButton);
        // The window does not have to be gone when the click returns; this lets events run until
        // it is. Opening again before that could find the old window with its old text.
        QTRY_VERIFY(window.isNull());
        window = h.notes->showNoteSearch();
        QVERIFY(window);
        QCOMPARE(window->txtNoteSearch->text(), QString());
        QVERIFY(h.prompter.messages.isEmpty());
    }

    void emptyTextIsRefused()
    {
        NotesHarness h(notedBook());
        QVERIFY(h.loaded && h.opened);
        QVERIFY(h.show());
        // A section away from the start, so that a search wrongly begun with an empty text would
        // show as a move.
        h.standOn(4);
        QPointer<frmNoteSearch> window = h.notes->showNoteSearch();
        QVERIFY(becomesActive(window));
        // The three find buttons; index 1 is Close, which needs no text.
        for (int index : { 0, 2, 3 }) {
            h.prompter.expect(MsgAnswer::Ok);
            QTest::mouseClick(window->cmdNoteSearch[size_t(index)], Qt::LeftButton);
            QCOMPARE(h.prompter.messages.size(), 1);
            QCOMPARE(h.prompter.last().text, QStringLiteral("Please enter text to search for."));
            QCOMPARE(h.prompter.last().icon, MsgIcon::Information);
            QCOMPARE(h.prompter.last().buttons, MsgButtons::Ok);
            QCOMPARE(h.prompter.last().title, QStringLiteral("Corvessa"));
            // Empties the list, so that the count of one message holds for the next button as
            // well.
            h.prompter.takeMessages();
            QCOMPARE(h.cursor().id(), 4);
            // The click may have moved the focus to the button; the reader must be able to type
            // the missing text at once.
            QVERIFY(window->txtNoteSearch->hasFocus());
        }
        QVERIFY(window->isVisible());
    }

    // Find First, then Next to the end, then Previous back to the start: the
    // walk goes one matching section at a time, and the note box shows the
    // hit selected, in exact letter case where the note has it.
    void walkingThroughTheNotes()
    {
        NotesHarness h(notedBook());
        QVERIFY(h.loaded && h.opened);
        QVERIFY(h.show());
        // Section 5 lies after the first match, so landing on 2 shows that Find First starts from
        // the beginning and not from the current section.
        h.standOn(5);
        QPointer<frmNoteSearch> window = h.notes->showNoteSearch();
        QVERIFY(becomesActive(window));
        typeSearch(window, QStringLiteral("unity"));

        // The walk meets the matches 2, 3 and 7 and passes over 4 to 6. In section 7 the text
        // stands as typed, five characters in, so the selection starts there.
        const struct {
            int button;
            int landsOn;
            int selectionStart;
        } steps[] = {
            { frmNoteSearch::FindFirst, 2, 0 }, // only "Unity": from the note's start
            { frmNoteSearch::FindNext, 3, 0 },
            { frmNoteSearch::FindNext, 7, 5 },
            { frmNoteSearch::FindPrevious, 3, 0 },
            { frmNoteSearch::FindPrevious, 2, 0 },
        };
        for (const auto& step : steps) {
            QTest::mouseClick(window->cmdNoteSearch[size_t(step.button)], Qt::LeftButton);
            QCOMPARE(h.cursor().id(), step.landsOn);
            // The blank after the number matters: without it, "Section 1" would also accept a page
            // that starts with section 10.
            QVERIFY(h.page->pageText().startsWith(QStringLiteral("Section %1 ").arg(step.landsOn)));
            QCOMPARE(h.window->controls().txtNote->toPlainText(), h.cursor().note());
            // The reader goes on in the note found.
            QTRY_VERIFY(h.window->isActiveWindow());
            QVERIFY(h.window->controls().txtNote->hasFocus());
            const Selection selected = noteSelection(h);
            QCOMPARE(selected.start, step.selectionStart);
            // The length of "unity". It is the same for a hit in another letter case, where the
            // selection starts at 0.
            QCOMPARE(selected.length, 5);
            QVERIFY(window->isVisible());
            // No busy cursor may be left behind; an unbalanced override would stay for the whole
            // application.
            QVERIFY(!QApplication::overrideCursor());
        }
        QVERIFY(h.prompter.messages.isEmpty());
        QVERIFY(!h.cursor().hasPendingNote()); // selecting is not editing
    }

    // The search does not go round: Next from 7 does not return to 2, and Previous from 2 does not
    // jump to 7.
    void noMoreNotes_data()
    {
        QTest::addColumn<int>("standOn");
        QTest::addColumn<int>("button");
        QTest::newRow("next on the last match") << 7 << int(frmNoteSearch::FindNext);
        QTest::newRow("previous on the first match") << 2 << int(frmNoteSearch::FindPrevious);
        QTest::newRow("next past every match") << 8 << int(frmNoteSearch::FindNext);
    }
    void noMoreNotes()
    {
        QFETCH(int, standOn);
        QFETCH(int, button);
        NotesHarness h(notedBook());
        QVERIFY(h.loaded && h.opened);
        h.standOn(standOn);
        QPointer<frmNoteSearch> window = h.notes->showNoteSearch();
        typeSearch(window, QStringLiteral("unity"));
        // The reading view reports the failed find first, then the search.
        h.prompter.expect(MsgAnswer::Ok).expect(MsgAnswer::Ok);
        QTest::mouseClick(window->cmdNoteSearch[size_t(button)], Qt::LeftButton);
        // Both texts in this order, and nothing else. The first comes from the reading view's
        // find, the second from the search window.
        QCOMPARE(h.prompter.texts(), QStringList({ kNoMoreText, noMoreNotesText(QStringLiteral("unity")) }));
        QCOMPARE(h.prompter.last().icon, MsgIcon::Information);
        // A find without a hit must leave cursor and page where they were.
        QCOMPARE(h.cursor().id(), standOn);
        QVERIFY(h.page->pageText().startsWith(QStringLiteral("Section %1 ").arg(standOn)));
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(!QApplication::overrideCursor());
    }

    void findFirst_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("landsOn"); // 0: no note has it
        // Not looked at when landsOn is 0, since the test returns before it checks the selection.
        QTest::addColumn<int>("selectionStart");
        QTest::newRow("an apostrophe") << "reader's" << 5 << 7;
        // The first quote in note 5 is selected, at 2. The one inside "reader's" comes later, at 7
        // + 6 = 13.
        QTest::newRow("a single quote alone") << "'" << 5 << 2;
        // Each quote counts as a character to find, so a pair is not taken for one quote; if it
        // were, section 5 would be found.
        QTest::newRow("two quotes in a row") << "''" << 0 << 0;
        QTest::newRow("upper case finds lower") << "SEEK" << 7 << 0;
        // The question mark stands for any one character, so "Unity" matches. The typed text
        // itself is nowhere in the note, so the selection falls back to the start.
        QTest::newRow("a wildcard keeps its meaning") << "un?ty" << 2 << 0;
        QTest::newRow("a digit wildcard") << "#" << 0 << 0;
        // The blanks are not trimmed: the selection starts at the leading blank, at 9, and covers
        // six characters.
        QTest::newRow("blanks are searched as typed") << " more " << 3 << 9;
        QTest::newRow("a word of a body is no note") << "Section" << 0 << 0;
        // No closing bracket means no pattern, so this ends as an ordinary miss with two messages.
        // A closed but unreadable bracket is the case of unreadablePatternIsExplained().
        QTest::newRow("an unclosed bracket is looked for as typed") << "[unity" << 0 << 0;
    }
    void findFirst()
    {
        QFETCH(QString, text);
        QFETCH(int, landsOn);
        QFETCH(int, selectionStart);
        NotesHarness h(notedBook());
        QVERIFY(h.loaded && h.opened);
        h.standOn(8);
        QPointer<frmNoteSearch> window = h.notes->showNoteSearch();
        typeSearch(window, text);
        if (!landsOn)
            h.prompter.expect(MsgAnswer::Ok).expect(MsgAnswer::Ok);
        // Enter in the text box is Find First.
        QTest::keyClick(window->txtNoteSearch, Qt::Key_Return);
        if (!landsOn) {
            QCOMPARE(h.prompter.last().text, noMoreNotesText(text));
            QCOMPARE(h.cursor().id(), 8);
            return;
        }
        QVERIFY(h.prompter.messages.isEmpty());
        QCOMPARE(h.cursor().id(), landsOn);
        const Selection selected = noteSelection(h);
        QCOMPARE(selected.start, selectionStart);
        // As many characters as were typed. This fits a wildcard hit too, as the question mark in
        // "un?ty" stands for exactly one.
        QCOMPARE(selected.length, int(text.size()));
    }

    // A note found while the pane is switched off brings it up: the found
    // note takes the keyboard, and typing must not go where nothing shows.
    void foundNoteIsInSight()
    {
        NotesHarness h(notedBook());
        QVERIFY(h.loaded && h.opened);
        QVERIFY(h.show());
        QPointer<frmNoteSearch> window = h.notes->showNoteSearch();
        // Opening the search has switched the pane on. The menu call below toggles it, so it only
        // switches the pane off if this holds.
        QVERIFY(h.ctx.display().ViewNote);
        h.window->viewMenu(2); // the pane off, the search window still open
        QVERIFY(!h.ctx.display().ViewNote);
        typeSearch(window, QStringLiteral("note"));
        QTest::keyClick(window->txtNoteSearch, Qt::Key_Return);
        QVERIFY(h.prompter.messages.isEmpty());
        QVERIFY(h.ctx.display().ViewNote);
        QPlainTextEdit* note = h.window->controls().txtNote;
        QVERIFY(note->hasFocus());
        // A widget counts as visible even when it lies outside its parent, so the right edge is
        // checked as well: at 0 or less the box would be out of sight on the left.
        QVERIFY(note->isVisible() && note->geometry().right() > 0);
    }

    // Notes in another language: the search folds their letters' case.
    void otherLetters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("landsOn");
        QTest::addColumn<int>("selectionStart");
        // As in English, a note found in another letter case is selected
        // from its start, one found as typed where it is.
        QTest::newRow("Ñ finds ñ") << "ÑANDÚ" << 2 << 0;
        // Counted in "Leí del ñandú.": "Leí " takes 0 to 3, "del " 4 to 7, so ñ stands at 8.
        QTest::newRow("ñ as typed") << "ñandú" << 2 << 8;
        // "ÁRBOL" really stands at 3 in its note, but a hit in another letter case is selected
        // from 0.
        QTest::newRow("á finds Á") << "árbol" << 3 << 0;
        QTest::newRow("É finds é") << "CAFÉ" << 3 << 0;
        QTest::newRow("é as typed, after other letters") << "café" << 3 << 11;
        // The capital ẞ has to fold to the single letter ß and not to "ss", so five typed letters
        // match the five of "grüße".
        QTest::newRow("ẞ finds ß") << "GRÜẞE" << 4 << 0;
    }
    void otherLetters()
    {
        QFETCH(QString, text);
        QFETCH(int, landsOn);
        QFETCH(int, selectionStart);
        // The sections get the IDs 1 to 4 in the order of this list. The first has no note and is
        // where the search is started from.
        NotesHarness h({ { 1, QStringLiteral("Uno."), QStringLiteral("1"), QString() },
            { 1, QStringLiteral("Dos."), QStringLiteral("1"), QStringLiteral("Leí del ñandú.") },
            { 2, QStringLiteral("Tres."), QStringLiteral("1"), QStringLiteral("Mi ÁRBOL y café.") },
            { 2, QStringLiteral("Vier."), QStringLiteral("2"), QStringLiteral("grüße an alle") } });
        QVERIFY(h.loaded && h.opened);
        h.standOn(1);
        QPointer<frmNoteSearch> window = h.notes->showNoteSearch();
        typeSearch(window, text);
        QTest::keyClick(window->txtNoteSearch, Qt::Key_Return);
        QVERIFY(h.prompter.messages.isEmpty());
        QCOMPARE(h.cursor().id(), landsOn);
        const Selection selected = noteSelection(h);
        QCOMPARE(selected.start, selectionStart);
        QCOMPARE(selected.length, int(text.size()));
    }

    void onlyTheQuerysSectionsAreSearched()
    {
        NotesHarness h(notedBook());
        QVERIFY(h.loaded && h.opened);
        // A running query is set up by hand: the flag and the record source belong together, and
        // the cursor reads the new source only on refresh(). It then stands on the first row,
        // section 3.
        h.ctx.flags.gQueryActive = true;
        h.cursor().setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE page >= 2"));
        h.cursor().refresh();
        QCOMPARE(h.cursor().id(), 3);
        h.standOn(7);
        QPointer<frmNoteSearch> window = h.notes->showNoteSearch();
        typeSearch(window, QStringLiteral("Unity"));
        QTest::mouseClick(window->cmdNoteSearch[frmNoteSearch::FindFirst], Qt::LeftButton);
        QCOMPARE(h.cursor().id(), 3); // 2 has "Unity", but is not in the query
        QCOMPARE(noteSelection(h).start, 0);
        h.prompter.expect(MsgAnswer::Ok).expect(MsgAnswer::Ok);
        // Section 2 would match if the search went back through the whole table; within the query
        // nothing comes before 3.
        QTest::mouseClick(window->cmdNoteSearch[frmNoteSearch::FindPrevious], Qt::LeftButton);
        QCOMPARE(h.prompter.last().text, noMoreNotesText(QStringLiteral("Unity")));
        QCOMPARE(h.cursor().id(), 3);
        // The search must not swap the query for the whole table, nor end it, on a hit or a miss.
        QVERIFY(!h.cursor().sourceIsTable());
        QVERIFY(h.ctx.flags.gQueryActive);
    }

    // Each search starts wherever the view stands, however it got there.
    void searchStartsFromTheCurrentSection()
    {
        NotesHarness h(notedBook());
        QVERIFY(h.loaded && h.opened);
        QPointer<frmNoteSearch> window = h.notes->showNoteSearch();
        typeSearch(window, QStringLiteral("unity"));
        QTest::mouseClick(window->cmdNoteSearch[frmNoteSearch::FindFirst], Qt::LeftButton);
        QCOMPARE(h.cursor().id(), 2);
        // The view moves without the search window taking part. Had the search gone on from its
        // last hit, 2, Next would give 3 instead of 7.
        h.standOn(4);
        QTest::mouseClick(window->cmdNoteSearch[frmNoteSearch::FindNext], Qt::LeftButton);
        QCOMPARE(h.cursor().id(), 7);
        h.standOn(6);
        QTest::mouseClick(window->cmdNoteSearch[frmNoteSearch::FindPrevious], Qt::LeftButton);
        QCOMPARE(h.cursor().id(), 3);
    }

    // A note edited in the box is searched as it now stands.
    void anEditedNoteIsFound()
    {
        NotesHarness h(notedBook());
        QVERIFY(h.loaded && h.opened);
        QVERIFY(h.show());
        h.standOn(6);
        h.window->controls().txtNote->setFocus();
        // Typed key by key into the box, so it counts as the reader's edit and waits to be
        // written.
        QTest::keyClicks(h.window->controls().txtNote, QStringLiteral("a fresh thought"));
        // Leaves the edited section, so that the find has to come back to it from another one.
        h.standOn(1);
        QPointer<frmNoteSearch> window = h.notes->showNoteSearch();
        typeSearch(window, QStringLiteral("FRESH"));
        QTest::mouseClick(window->cmdNoteSearch[frmNoteSearch::FindFirst], Qt::LeftButton);
        QCOMPARE(h.cursor().id(), 6);
        // The new text has also reached the book, and in the letter case typed, not that of the
        // search.
        QCOMPARE(h.book.storedNote(6), QStringLiteral("a fresh thought"));
    }

    // A pattern the reader typed that cannot be read is explained; the
    // window and the text stay to be mended.
    void unreadablePatternIsExplained()
    {
        NotesHarness h(notedBook());
        QVERIFY(h.loaded && h.opened);
        h.standOn(4);
        QPointer<frmNoteSearch> window = h.notes->showNoteSearch();
        // The range runs backwards, from z to a, which makes the bracket unreadable although it is
        // closed.
        typeSearch(window, QStringLiteral("[z-a]unity"));
        // One answer only: a pattern that cannot be read is reported once, and the two messages of
        // a miss do not follow.
        h.prompter.expect(MsgAnswer::Ok);
        QTest::mouseClick(window->cmdNoteSearch[frmNoteSearch::FindFirst], Qt::LeftButton);
        QCOMPARE(h.prompter.messages.size(), 1);
        QCOMPARE(h.prompter.last().icon, MsgIcon::Exclamation);
        // It quotes what the reader typed, not the pattern made of it.
        const QString told = h.prompter.last().text;
        QVERIFY2(told.contains(QStringLiteral("\"z-a\"")), qPrintable(told));
        // A star before the bracket would show that the message quotes the widened pattern that
        // finds the text anywhere in a note.
        QVERIFY2(!told.contains(QStringLiteral("*[")), qPrintable(told));
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->txtNoteSearch->text(), QStringLiteral("[z-a]unity"));
        QCOMPARE(h.cursor().id(), 4);
        // The busy cursor has to be taken back on this way out too, not only after a search that
        // ran to its end.
        QVERIFY(!QApplication::overrideCursor());
    }

    void closing_data()
    {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("Close") << false;
        QTest::newRow("Esc") << true;
    }
    // Both ways of leaving have to destroy the window without searching, although a text that
    // would match is in the box.
    void closing()
    {
        QFETCH(bool, byEsc);
        NotesHarness h(notedBook());
        QVERIFY(h.loaded && h.opened);
        QVERIFY(h.show());
        h.standOn(5);
        QPointer<frmNoteSearch> window = h.notes->showNoteSearch();
        QVERIFY(becomesActive(window));
        typeSearch(window, QStringLiteral("unity"));
        if (byEsc)
            QTest::keyClick(window->txtNoteSearch, Qt::Key_Escape);
        else
            QTest::keyClick(window->cmdNoteSearch[frmNoteSearch::Close], Qt::Key_Space);
        QTRY_VERIFY(window.isNull());
        QCOMPARE(h.cursor().id(), 5);
        QVERIFY(h.prompter.messages.isEmpty());
        // The reader is back in the main window.
        QVERIFY(becomesActive(h.window.get()));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the code moc makes for it has to be
// included below, after the class is complete.
CORVESSA_TEST(TestNoteSearch)
#include "tst_notesearch.moc"
