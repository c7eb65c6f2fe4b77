// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchHarness.h"
#include "TestMain.h"

namespace {
const QString kNoMoreText = QStringLiteral("No more text found with your attributes.");

// One section per page unless a test asks for more.
QStringList findBodies()
{
    // Section n of the book is entry n - 1 here, so adding or moving a body shifts the expected
    // landings of many rows. The word "light" stands before a colon and a full stop in 3, at both
    // ends of 4, between blanks in 7, and twice running in 8.
    return {
        QStringLiteral("In the beginning God created the heaven and the earth."), // 1
        QStringLiteral(
            "And the earth was without form, and void; and darkness was upon the face of the deep."),
        QStringLiteral("And God said, Let there be light: and there was light."), // 3
        QStringLiteral("light at the start and the end is light"), // 4
        QStringLiteral("The man's lamp; a \"quoted\" word."), // 5
        QStringLiteral("Nothing here [see note]."), // 6
        QStringLiteral("And there was light again, light of day."), // 7
        QStringLiteral("a light light day and xox xox"), // 8
    };
}

// The values index controls().cmdFind, so they have to follow the order of the four buttons there.
// The data tables cast them to int because a value streamed into a row must have exactly the type
// of its column.
enum Button { Next = 0, Previous = 1, First = 2, Last = 3 };
}

// Drives the find box and its four buttons through SearchHarness and checks three things that have
// to agree: the section the cursor lands on, the text selected on the page, and the messages
// shown. A search has two stages: Next first looks further along the page on show, and when
// nothing is left there the cursor moves on through the book. A failed find leaves the cursor
// where it stood. Each test builds its own harness, so no cursor or page state passes from one to
// another; criterion() tests the text of the search condition without any window.
class TestFind : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before matching() and then runs matching() once per row. QFETCH looks the
    // columns up by name, so a renamed column has to be renamed in both methods.
    void matching_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("landsOn"); // 0: nothing found
        QTest::newRow("any part, first") << "light" << false << int(First) << 1 << 3;
        // Section 3 has "light:" and "light.", and section 4 has the word as its first and last
        // characters, so neither holds " light " with both blanks. Section 7, "there was light
        // again", is the first that does.
        QTest::newRow("whole word skips a body's start, end and a colon")
            << "light" << true << int(First) << 1 << 7;
        QTest::newRow("whole word, last") << "light" << true << int(Last) << 1 << 8;
        QTest::newRow("whole word before a full stop is not found") << "deep" << true << int(First) << 1 << 0;
        QTest::newRow("whole word at a body's start is not found") << "In" << true << int(First) << 1 << 0;
        // Section 1 ends in "earth." and so lacks the second blank; "the earth was" in section 2
        // has both.
        QTest::newRow("whole word inside a body") << "earth" << true << int(First) << 1 << 2;
        QTest::newRow("letter case is ignored") << "GOD SAID" << false << int(First) << 1 << 3;
        // Sections 1 and 2 both hold "earth". Standing on 1, Next begins with the section after it
        // and lands on 2, where First would have given 1.
        QTest::newRow("next skips the page's first section") << "earth" << false << int(Next) << 1 << 2;
        // Section 8 holds "light" itself, but the search begins before it and reaches 7.
        QTest::newRow("previous looks only before the page") << "light" << false << int(Previous) << 8 << 7;
        QTest::newRow("previous from the first section") << "light" << false << int(Previous) << 1 << 0;
        QTest::newRow("an apostrophe") << "man's" << false << int(First) << 1 << 5;
        QTest::newRow("a double quote") << "\"quoted\"" << false << int(First) << 1 << 5;
        QTest::newRow("an unclosed bracket is looked for as typed")
            << "[see" << false << int(First) << 1 << 6;
        QTest::newRow("a backward range is looked for as typed") << "[z-a]" << false << int(First) << 1 << 0;
        QTest::newRow("quote and SQL words stay text") << "' OR 1=1 --" << false << int(First) << 1 << 0;
    }
    void matching()
    {
        QFETCH(QString, text);
        QFETCH(bool, wholeWord);
        QFETCH(int, button);
        QFETCH(int, from);
        QFETCH(int, landsOn);
        SearchHarness h(sectionsOf(findBodies()));
        QVERIFY(h.ready());
        // Next and Previous count from this section, and a failed find is later checked to have
        // come back to it.
        h.standOn(from);
        // The answers must be queued before the find, because the boxes appear while it runs. A
        // failed find shows two of them, hence two answers.
        if (!landsOn)
            h.prompter.expect(MsgAnswer::Ok).expect(MsgAnswer::Ok);
        h.find(text, wholeWord, button);

        // A whole word is looked for as the word with a blank on either side: "light" becomes "
        // light ". The padded text is what the find box then shows and what gets selected, so the
        // checks below compare with this and not with the typed text.
        const QString shown = wholeWord ? QLatin1Char(' ') + text + QLatin1Char(' ') : text;
        QCOMPARE(h.window->controls().txtFind->text(), shown);
        if (!landsOn) {
            // The cursor's own report of the failed find, then this one's.
            QCOMPARE(h.prompter.texts(), QStringList({ kNoMoreText, FindText::kNotFoundMessage }));
            QCOMPARE(h.prompter.last().icon, MsgIcon::Information);
            // The search may have moved the cursor on its way through the book; afterwards both it
            // and the composed page have to be those of the starting section.
            QCOMPARE(h.cursor().id(), from);
            QCOMPARE(h.page->pageText(), findBodies()[from - 1] + QStringLiteral("\r\n\r\n"));
            return;
        }
        QVERIFY(h.prompter.messages.isEmpty());
        QCOMPARE(h.cursor().id(), landsOn);
        QVERIFY(h.page->pageText().startsWith(findBodies()[landsOn - 1]));
        const int at
            = int(h.window->controls().txtMain->toPlainText().indexOf(shown, 0, Qt::CaseInsensitive));
        // This rules out -1, a text missing from the page, and also 0: an occurrence at the very
        // start of the page is not selected, so the selection checks below would not hold for it.
        // A new row must land on a section where the text stands further in.
        QVERIFY(at > 0);
        // The offset is taken from the text box and not from pageText(), whose line ends are
        // "\r\n". The box counts a line break as one character, and selection positions follow
        // that count.
        QCOMPARE(h.selectionStart(), at);
        QCOMPARE(h.selectedText().toLower(), shown.toLower());
        // The window is not shown in this test, so it is asked for its own focus widget;
        // QApplication::focusWidget() needs an active window.
        QCOMPARE(h.window->focusWidget(), h.window->controls().txtMain);
    }

    // A book in another language: its letters fold as English ones do.
    void otherLetters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<int>("landsOn");
        QTest::addColumn<QString>("selected");
        QTest::newRow("Á finds á") << "ÁRBOL" << false << 1 << "árbol";
        QTest::newRow("á finds Á") << "ágil" << false << 2 << "ÁGIL";
        QTest::newRow("ñ finds Ñ, whole word") << "ñandú" << true << 3 << " ÑANDÚ ";
        QTest::newRow("É finds é, whole word") << "ÉL" << true << 4 << " él ";
        // The capital ẞ and ß are one character each, so the match keeps its length. Folding ß to
        // "ss" would make the found length differ from the length on the page.
        QTest::newRow("ẞ finds ß") << "STRAẞE" << false << 5 << "Straße";
        // The text looked for is " ñan ", and in "el ÑANDÚ grande" a D follows where the closing
        // blank would have to be. The last column is not read when nothing is found.
        QTest::newRow("a word is not a part of a longer one") << "ñan" << true << 0 << "";
    }
    void otherLetters()
    {
        QFETCH(QString, text);
        QFETCH(bool, wholeWord);
        QFETCH(int, landsOn);
        QFETCH(QString, selected);
        const QStringList bodies { "Bajo el árbol de la vida.", "Un gato ÁGIL y negro.",
            "Dijo el ÑANDÚ grande.", "Y él vino al pueblo.", "In der Straße steht ein Haus.", "Nada más." };
        SearchHarness h(sectionsOf(bodies));
        QVERIFY(h.ready());
        // Section 6 is the landing of no row, so a find that succeeds has to move the cursor, and
        // one that fails is seen to leave it here.
        h.standOn(6);
        if (!landsOn)
            h.prompter.expect(MsgAnswer::Ok).expect(MsgAnswer::Ok);
        h.find(text, wholeWord, int(First));
        if (!landsOn) {
            QCOMPARE(h.cursor().id(), 6);
            // The not-found message is the second of the two. value(1) gives an empty string if it
            // never came, so the comparison fails cleanly instead of reading past the list.
            QCOMPARE(h.prompter.texts().value(1), FindText::kNotFoundMessage);
            return;
        }
        QVERIFY(h.prompter.messages.isEmpty());
        QCOMPARE(h.cursor().id(), landsOn);
        QCOMPARE(h.selectedText(), selected);
    }

    // Wildcards keep their meaning in the book, not on the page.
    void wildcardMovesWithoutSelecting()
    {
        SearchHarness h(sectionsOf(findBodies()));
        QVERIFY(h.ready());
        h.find(QStringLiteral("l?ght"), false, First);
        QCOMPARE(h.cursor().id(), 3);
        // The question mark stands for one character in the book search, so "l?ght" reaches
        // "light" in section 3. The page is searched for the characters as typed, and "l?ght" is
        // not there to select.
        QVERIFY(!h.window->controls().txtMain->textCursor().hasSelection());
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // Follows Next through both stages: along the page from one occurrence to the next, then on to
    // another section once the page has no more.
    void nextAlongThePageThenOn()
    {
        // With four sections to a page, the page found at section 3 runs from 3 to 6, which is
        // what gives four occurrences to step through.
        SearchHarness h(sectionsOf(findBodies()), 4);
        QVERIFY(h.ready());
        const QString light = QStringLiteral("light");
        h.find(light, false, First);
        QCOMPARE(h.cursor().id(), 3);
        const QString page = h.window->controls().txtMain->toPlainText();
        QList<int> hits;
        // Collects the expected positions from the page itself, independently of the code that
        // selects them. Starting again at at + 1 guarantees progress.
        for (qsizetype at = page.indexOf(light); at >= 0; at = page.indexOf(light, at + 1))
            hits << int(at);
        QCOMPARE(hits.size(), 4); // two in section 3, two in section 4
        QCOMPARE(h.selectionStart(), hits[0]);
        for (int i = 1; i < hits.size(); ++i) {
            QTest::mouseClick(h.window->controls().cmdFind[Next], Qt::LeftButton);
            QCOMPARE(h.cursor().id(), 3); // the cursor stays while the page has more
            QCOMPARE(h.selectionStart(), hits[i]);
            QCOMPARE(h.selectedText(), light);
        }
        // None left on the page: the next section after the page's first,
        // which the page already showed; its occurrence at the very start is
        // not selected.
        QTest::mouseClick(h.window->controls().cmdFind[Next], Qt::LeftButton);
        QCOMPARE(h.cursor().id(), 4);
        QCOMPARE(h.selectionStart(), 0);
        QVERIFY(!h.window->controls().txtMain->textCursor().hasSelection());
        // Nothing selected at the start: straight to the cursor.
        QTest::mouseClick(h.window->controls().cmdFind[Next], Qt::LeftButton);
        // The page now starts with section 4, whose last word is "light" too. That one is passed
        // over, because with nothing selected the search does not go along the page; the next
        // section after 4 with the text is 7.
        QCOMPARE(h.cursor().id(), 7);
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // A text with a no-break space is found along the page as in the book.
    void noBreakSpaceAlongThePage()
    {
        // QPlainTextEdit::toPlainText() turns no-break spaces into ordinary blanks, so looking for
        // this text in that string would miss it although the book search finds it.
        const QString amen = QStringLiteral("Amen\u00a0\u00bb");
        SearchHarness h(sectionsOf({ QStringLiteral("Rien."),
            QStringLiteral("Dit \u00ab\u00a0Amen\u00a0\u00bb puis \u00ab\u00a0Amen\u00a0\u00bb."),
            QStringLiteral("Fin.") }));
        QVERIFY(h.ready());
        h.find(amen, false, First);
        QCOMPARE(h.cursor().id(), 2);
        QCOMPARE(h.selectedText(), amen);
        const int first = h.selectionStart();
        QTest::mouseClick(h.window->controls().cmdFind[Next], Qt::LeftButton);
        QCOMPARE(h.cursor().id(), 2);
        // From one "A" to the next are 6 characters of the text itself, 6 of " puis " and 2 for
        // the opening quotation mark with its no-break space: 14 in all.
        QCOMPARE(h.selectionStart(), first + 14);
        QCOMPARE(h.selectedText(), amen);
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // Only blanks are trimmed from the find text: a no-break space at its
    // edge is looked for, and one alone is a text to find.
    void outerNoBreakSpaceIsLookedFor_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("selected");
        QTest::newRow("alone, blanks around") << QStringLiteral(" \u00a0 ") << QStringLiteral("\u00a0");
        QTest::newRow("before a word") << QStringLiteral("\u00a0Amen") << QStringLiteral("\u00a0Amen");
    }
    void outerNoBreakSpaceIsLookedFor()
    {
        QFETCH(QString, typed);
        QFETCH(QString, selected);
        // Section 1 has ordinary blanks and an "Amen" after one. If the no-break space were
        // trimmed, or taken for a blank, the find would stop there instead of at section 2.
        // QString::trimmed() would strip it, since Qt counts it as white space.
        SearchHarness h(sectionsOf({ QStringLiteral("Rien. Amen."),
            QStringLiteral("Dit \u00ab\u00a0Amen\u00a0\u00bb."), QStringLiteral("Fin.") }));
        QVERIFY(h.ready());
        h.find(typed, false, First);
        QCOMPARE(h.window->controls().txtFind->text(), selected);
        QCOMPARE(h.cursor().id(), 2);
        QCOMPARE(h.selectedText(), selected);
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // " light light " holds two whole-word occurrences sharing one blank.
    void wholeWordsSharingABlank()
    {
        SearchHarness h(sectionsOf(findBodies()));
        QVERIFY(h.ready());
        h.find(QStringLiteral("light"), true, Last);
        QCOMPARE(h.cursor().id(), 8);
        // In "a light light day" the first " light " covers positions 1 to 7 and the second starts
        // at 7, on the blank that ends the first. A search going on from the selection's end,
        // position 8, would miss it.
        QCOMPARE(h.selectionStart(), 1);
        QTest::mouseClick(h.window->controls().cmdFind[Next], Qt::LeftButton);
        QCOMPARE(h.cursor().id(), 8);
        QCOMPARE(h.selectionStart(), 7);
        QCOMPARE(h.selectedText(), QStringLiteral(" light "));
        QCOMPARE(h.window->controls().txtFind->text(), QStringLiteral(" light ")); // the blanks never pile up

        // Section 8 is the last, so neither the page nor the book has another occurrence and both
        // messages are due.
        h.prompter.expect(MsgAnswer::Ok).expect(MsgAnswer::Ok);
        QTest::mouseClick(h.window->controls().cmdFind[Next], Qt::LeftButton);
        QCOMPARE(h.prompter.last().text, FindText::kNotFoundMessage);
        QCOMPARE(h.cursor().id(), 8);
    }

    // A one-letter text moves on along the page rather than finding the
    // same letter again and again.
    void oneLetterNextMovesOn()
    {
        SearchHarness h(sectionsOf(findBodies()));
        QVERIFY(h.ready());
        h.find(QStringLiteral("x"), false, First);
        QCOMPARE(h.cursor().id(), 8);
        const QString page = h.window->controls().txtMain->toPlainText();
        int expected = int(page.indexOf(QLatin1Char('x')));
        QCOMPARE(h.selectionStart(), expected);
        // Section 8 ends in "xox xox", with x at 22, 24, 26 and 28, so three steps use up the
        // page. Going on from one before the selection's end, as the shared blank might suggest,
        // would give 22 again for the selection 22 to 23.
        for (int i = 0; i < 3; ++i) {
            expected = int(page.indexOf(QLatin1Char('x'), expected + 1));
            QTest::mouseClick(h.window->controls().cmdFind[Next], Qt::LeftButton);
            QCOMPARE(h.selectionStart(), expected);
            QCOMPARE(h.selectedText(), QStringLiteral("x"));
        }
        QCOMPARE(h.cursor().id(), 8);
    }

    // Enter in the find box searches like Next but leaves a bare caret at the occurrence, where
    // the button selects the text.
    void enterInTheFindBox()
    {
        SearchHarness h(sectionsOf(findBodies()), 4);
        QVERIFY(h.ready());
        // The window has to be shown and active for QApplication::focusWidget() to report the page
        // box further down.
        QVERIFY(h.show());
        h.window->controls().txtFind->setFocus();
        QTest::keyClicks(h.window->controls().txtFind, QStringLiteral("light"));
        QTest::keyClick(h.window->controls().txtFind, Qt::Key_Return);
        // Next from the book's first page lands on section 3; the caret
        // stands at the occurrence with nothing selected, in the page box.
        QCOMPARE(h.cursor().id(), 3);
        const QString page = h.window->controls().txtMain->toPlainText();
        const int first = int(page.indexOf(QStringLiteral("light")));
        QCOMPARE(h.selectionStart(), first);
        QVERIFY(!h.window->controls().txtMain->textCursor().hasSelection());
        QCOMPARE(QApplication::focusWidget(), h.window->controls().txtMain);

        // The focus has gone to the page box, but keyClick sends the key straight to the find box.
        // This is the keypad's Enter; the one before was Return, and both have to search.
        QTest::keyClick(h.window->controls().txtFind, Qt::Key_Enter);
        QCOMPARE(h.cursor().id(), 3);
        QCOMPARE(h.selectionStart(), int(page.indexOf(QStringLiteral("light"), first + 1)));
        QVERIFY(!h.window->controls().txtMain->textCursor().hasSelection());

        // Any other key in the box leaves the caret and clears the selection.
        QTest::mouseClick(h.window->controls().cmdFind[Next], Qt::LeftButton);
        QVERIFY(h.window->controls().txtMain->textCursor().hasSelection());
        const int start = h.selectionStart();
        QTest::keyClick(h.window->controls().txtFind, Qt::Key_End);
        QVERIFY(!h.window->controls().txtMain->textCursor().hasSelection());
        QCOMPARE(h.selectionStart(), start);
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // A text that is empty after trimming is refused before any search. With whole word set, the
    // blanks are trimmed away and one is put on either side of nothing, so three typed blanks
    // leave two in the box.
    void emptyText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QString>("left");
        QTest::newRow("nothing, any part") << "" << false << "";
        QTest::newRow("blanks, any part") << "   " << false << "";
        QTest::newRow("blanks, whole word") << "   " << true << "  ";
    }
    void emptyText()
    {
        QFETCH(QString, typed);
        QFETCH(bool, wholeWord);
        QFETCH(QString, left);
        SearchHarness h(sectionsOf(findBodies()));
        QVERIFY(h.ready());
        h.standOn(4);
        for (int button : { int(Next), int(Previous), int(First), int(Last) }) {
            // One answer per button: the refusal shows a single box, unlike a failed search with
            // its two.
            h.prompter.expect(MsgAnswer::Ok);
            h.find(typed, wholeWord, button);
            // takeMessages() also empties the list, so value(0) in the next round is that round's
            // own message.
            QCOMPARE(h.prompter.takeMessages().value(0).text, FindText::kEmptyMessage);
            QCOMPARE(h.window->controls().txtFind->text(), left);
            QCOMPARE(h.cursor().id(), 4);
        }
    }

    // First and Last keep within the query's result while one is active.
    void firstAndLastDuringAQuery()
    {
        SearchHarness h(sectionsOf(findBodies()));
        QVERIFY(h.ready());
        h.prompter.expect(MsgAnswer::Ok); // the count
        h.runQuery({ QStringLiteral("light") });
        QVERIFY(h.ctx.flags.gQueryActive);
        QCOMPARE(h.cursor().recordCount(), 4); // sections 3, 4, 7 and 8
        h.prompter.takeMessages();

        h.find(QStringLiteral("the"), false, First);
        QCOMPARE(h.cursor().id(), 3); // section 1 holds "the" too, but is not in the query
        h.find(QStringLiteral("the"), false, Last);
        // Section 8 is in the query as well, but it does not contain "the", so 7 is the last
        // match.
        QCOMPARE(h.cursor().id(), 7);
        h.prompter.expect(MsgAnswer::Ok).expect(MsgAnswer::Ok);
        h.find(QStringLiteral("earth"), false, First);
        QCOMPARE(h.prompter.last().text, FindText::kNotFoundMessage);
        // "earth" stands in sections 1 and 2, both outside the result. The failed find returns to
        // 7 and, as the next check shows, does not drop the query.
        QCOMPARE(h.cursor().id(), 7);
        QVERIFY(!h.cursor().sourceIsTable());
    }

    // The two builders differ in brackets alone among these rows. criterion() leaves "[" as it is,
    // so "[a]" keeps its meaning as a set of characters; literalCriterion() writes "[[]", a set
    // holding just the bracket, which matches it as typed. A "]" needs no such treatment. Both
    // double apostrophes, since a single one would end the quoted string.
    void criterion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<QString>("literal");
        QTest::newRow("plain") << "light"
                               << "body LIKE '*light*'"
                               << "body LIKE '*light*'";
        QTest::newRow("blanks kept") << " light "
                                     << "body LIKE '* light *'"
                                     << "body LIKE '* light *'";
        QTest::newRow("apostrophes doubled") << "it's 'so'"
                                             << "body LIKE '*it''s ''so''*'"
                                             << "body LIKE '*it''s ''so''*'";
        QTest::newRow("brackets") << "[a]b["
                                  << "body LIKE '*[a]b[*'"
                                  << "body LIKE '*[[]a]b[[]*'";
    }
    void criterion()
    {
        QFETCH(QString, text);
        QFETCH(QString, criterion);
        QFETCH(QString, literal);
        QCOMPARE(FindText::criterion(text), criterion);
        QCOMPARE(FindText::literalCriterion(text), literal);
    }
};

// The class has Q_OBJECT in a .cpp file, so the .moc include has to come after its full
// declaration.
CORVESSA_TEST(TestFind)
#include "tst_find.moc"
