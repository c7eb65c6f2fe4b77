// SPDX-License-Identifier: GPL-3.0-or-later
#include "FeastHarness.h"
#include "FeastProgramme.h"
#include "TestMain.h"

#include <QApplication>
#include <QPointer>
#include <QScrollBar>

namespace {
// The IDs the selection window lists, each looked up in datFeast: the list
// and the cursor are in step when every one is there.
bool inStep(frmFeastSelect* select, RecordCursor& datFeast)
{
    // The sizes are compared first, because the loop below looks only at IDs and would miss a row
    // that has none.
    if (select->ItemIDs.size() != select->lstFeast->count())
        return false;
    // The check runs one way: records the cursor holds beyond the list go unnoticed. That is
    // needed for a capped list, where 501 are found and 500 listed. The lookups run on the cursor
    // passed in, so a caller should not count on its current record afterwards.
    for (int id : select->ItemIDs) {
        datFeast.findFirst(QStringLiteral("ID = %1").arg(id));
        if (datFeast.noMatch())
            return false;
    }
    return true;
}

// Texts come in row order, so one comparison with an expected list checks number, order and
// wording together.
QStringList items(frmFeastSelect* select)
{
    QStringList texts;
    for (int row = 0; row < select->lstFeast->count(); ++row)
        texts.append(select->lstFeast->item(row)->text());
    return texts;
}

const QString kNothingFound = QStringLiteral("Sorry, there were no sections containing your text.");
}

// Each test builds its own FeastHarness, so no book, wizard or recorded message carries over to
// the next. A slot ending in _data fills the table for the slot of the same name, which Qt Test
// runs once per row. Where a message box is due, its answer is queued with expect() before the
// step that raises it.
class TestFeastSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A null string and one of blanks alone must end the same way, so the rows carry no expected
    // result.
    void blankTopic_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks only") << QStringLiteral("   ");
    }
    // A blank topic is turned down before any search: the message appears, the wizard stays on its
    // step with the keyboard in the topic field, and the cursor keeps its source.
    void blankTopic()
    {
        QFETCH(QString, topic);
        FeastHarness h(topicBook());
        frmFeast* wizard = h.openWizard();
        QVERIFY(wizard);
        FeastHarness::toTopic(wizard, topic);
        // Queued ahead of the search, because the message comes up within that call and is read
        // right after it.
        h.prompter.expect(MsgAnswer::Ok);
        QVERIFY(!FeastHarness::search(wizard));
        const RecordedMessage told = h.prompter.last();
        QCOMPARE(told.text, QStringLiteral("Please enter a concept or theme for this Feast."));
        QCOMPARE(told.icon, MsgIcon::Information);
        QCOMPARE(told.buttons, MsgButtons::Ok);
        QCOMPARE(told.title, QStringLiteral("Corvessa"));
        QCOMPARE(wizard->CurrentStep, 4);
        QCOMPARE(QApplication::focusWidget(), wizard->txtConcept);
        // Still the whole table, so no query for a blank topic was applied to the cursor.
        QCOMPARE(wizard->datFeast->recordSource(), QStringLiteral("tblMain"));
    }

    // Checks the wording of the rows, the IDs kept beside them and the state in which the window
    // opens.
    void itemsOfTheList()
    {
        FeastHarness h(topicBook());
        frmFeast* wizard = h.openWizard();
        QVERIFY(wizard);
        // Blanks around the topic are not searched for; case makes no difference.
        FeastHarness::toTopic(wizard, QStringLiteral("  UNITY  "));
        frmFeastSelect* select = FeastHarness::search(wizard);
        QVERIFY(select);
        QCOMPARE(select->objectName(), QStringLiteral("frmFeastSelect"));
        QCOMPARE(select->windowTitle(), QStringLiteral("Select those Writtings for your Feast"));
        QCOMPARE(wizard->CurrentStep, 4);
        // A row is the page, four blanks, the first 70 characters of the body and three dots. The
        // first body is cut after the "t" that is its 70th character. The dots come even when
        // nothing is cut, so "Love and unity." ends in four. A line break inside the body stays in
        // the row.
        QCOMPARE(items(select),
            QStringList({
                QStringLiteral(
                    "Page: 1    Unity is the theme of this first section, and it runs on long enough "
                    "t..."),
                QStringLiteral("Page: 2    Love and unity...."),
                QStringLiteral("Page: 3    Unity without a label...."),
                QStringLiteral("Page: 12    A footnote [1] on \"unity\"\r\nover two lines...."),
            }));
        // IDs stand in row order but are not row numbers: the fourth row is record 6.
        QCOMPARE(select->ItemIDs, QList<int>({ 1, 2, 3, 6 }));
        QVERIFY(inStep(select, *wizard->datFeast));
        QVERIFY(select->lstFeast->selectedItems().isEmpty());
        QCOMPARE(QApplication::focusWidget(), select->lstFeast);
    }

    // The writings are found in the reader's pause after the topic is
    // typed; the search on Enter takes them, or finds anew what the topic
    // says now.
    void foundInThePauseAfterTheTopic()
    {
        FeastHarness h(topicBook());
        frmFeast* wizard = h.openWizard();
        QVERIFY(wizard);
        // Typed with blanks around it, yet the source awaited below is the one for the bare word
        // "unity".
        FeastHarness::toTopic(wizard, QStringLiteral("  unity "));
        // QTRY_VERIFY keeps the event loop running while it waits, which lets work started by a
        // pause in typing take place. A plain QVERIFY would look too early.
        QTRY_VERIFY(wizard->datFeast->isPrepared(feastTopicSource(QStringLiteral("unity"))));
        QCOMPARE(wizard->datFeast->recordSource(), QStringLiteral("tblMain")); // found, not applied
        wizard->txtConcept->setText(QStringLiteral("lord"));
        QTRY_VERIFY(wizard->datFeast->isPrepared(feastTopicSource(QStringLiteral("lord"))));
        // No wait follows this change, so what is prepared is still the result for "lord". Taking
        // it unchecked would list records 4 and 5 instead of the four for "unity".
        wizard->txtConcept->setText(QStringLiteral("unity"));
        frmFeastSelect* select = FeastHarness::search(wizard); // at once: found then
        QVERIFY(select);
        QCOMPARE(select->ItemIDs, QList<int>({ 1, 2, 3, 6 }));
        QVERIFY(inStep(select, *wizard->datFeast));
    }

    // Covers bodies that do not fill the 70 characters of a row, down to one with no text at all.
    void bodyShorterOrEmpty()
    {
        FeastHarness h(topicBook());
        frmFeast* wizard = h.openWizard();
        QVERIFY(wizard);
        // A star alone is the pattern of every section, the empty one too.
        FeastHarness::toTopic(wizard, QStringLiteral("*"));
        frmFeastSelect* select = FeastHarness::search(wizard);
        QVERIFY(select);
        // All eight sections of the book, so the row numbers used below are places in the whole
        // book.
        QCOMPARE(select->lstFeast->count(), 8);
        QCOMPARE(select->lstFeast->item(4)->text(), QStringLiteral("Page: 5    The lords of the land...."));
        // With an empty body only the page and the three dots are left; the section is listed all
        // the same.
        QCOMPARE(select->lstFeast->item(6)->text(), QStringLiteral("Page: 13    ..."));
    }

    // The book has five matching sections. The question comes only when fewer are found than
    // requested: 5 of 6 asks, while 5 of 5 and 5 of 4 open the list straight away.
    void foundAgainstRequested_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("answer"); // 0 no question, else the answer to it
        QTest::addColumn<bool>("opens");
        QTest::newRow("as many as requested") << 5 << 0 << true;
        QTest::newRow("fewer than requested, go on") << 6 << int(MsgAnswer::Yes) << true;
        QTest::newRow("fewer than requested, stop") << 6 << int(MsgAnswer::No) << false;
        QTest::newRow("more than requested") << 4 << 0 << true;
    }
    // Runs one search and checks the question, the window and the cursor against the row of the
    // table.
    void foundAgainstRequested()
    {
        QFETCH(int, requested);
        QFETCH(int, answer);
        QFETCH(bool, opens);
        FeastHarness h(BookFixture::numbered(5));
        frmFeast* wizard = h.openWizard();
        QVERIFY(wizard);
        FeastHarness::toTopic(wizard, QStringLiteral("text"), requested);
        // 0 stands for no question in the table, so it must not be queued as an answer.
        if (answer != 0)
            h.prompter.expect(MsgAnswer(answer));
        frmFeastSelect* select = FeastHarness::search(wizard);
        const QList<RecordedMessage> told = h.prompter.takeMessages();
        if (answer == 0) {
            QVERIFY(told.isEmpty());
        } else {
            QCOMPARE(told.size(), 1);
            // The numbers can be fixed here because both rows that ask have 5 found and 6
            // requested. The two blanks before the 6 belong to the expected text.
            QCOMPARE(told.first().text,
                QStringLiteral("Only 5 Writtings were found, while you requested  6\r\n\r\nContinue on?"));
            QCOMPARE(told.first().icon, MsgIcon::Question);
            QCOMPARE(told.first().buttons, MsgButtons::YesNo);
        }
        // The search gives a null pointer when no list opens, which is the outcome of answering
        // No.
        QCOMPARE(bool(select), opens);
        QCOMPARE(wizard->CurrentStep, 4);
        // The result stays in the wizard's cursor either way.
        QCOMPARE(wizard->datFeast->recordCount(), 5);
        if (select)
            QCOMPARE(select->lstFeast->count(), 5);
    }

    // With no match the cursor ends on the whole table with its eight records. This differs from
    // answering No to too few, where the result found stays in the cursor.
    void nothingFound()
    {
        FeastHarness h(topicBook());
        frmFeast* wizard = h.openWizard();
        QVERIFY(wizard);
        FeastHarness::toTopic(wizard, QStringLiteral("harmony"));
        h.prompter.expect(MsgAnswer::Ok);
        QVERIFY(!FeastHarness::search(wizard));
        QCOMPARE(h.prompter.last().text, kNothingFound);
        QCOMPARE(h.prompter.last().icon, MsgIcon::Information);
        QCOMPARE(wizard->datFeast->recordSource(), QStringLiteral("tblMain"));
        QCOMPARE(wizard->datFeast->recordCount(), 8);
        QCOMPARE(wizard->CurrentStep, 4);
        QCOMPARE(QApplication::focusWidget(), wizard->txtConcept);
    }

    // A book in another language: the topic folds its letters' case.
    void topicInOtherLetters_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QList<int>>("ids");
        // Record 1 has the word in small letters and record 3 in capitals, so both sides of the
        // comparison have to be folded.
        QTest::newRow("Ñ and ñ") << QStringLiteral("SEÑOR") << QList<int> { 1, 3 };
        QTest::newRow("á and Á") << QStringLiteral("ánimo") << QList<int> { 2 };
        QTest::newRow("É and é") << QStringLiteral("FE Y ÉL") << QList<int> { 3 };
        // The capital ẞ has to meet the single ß in "Groß"; turning only one side into "ss" would
        // lose the match.
        QTest::newRow("ẞ and ß") << QStringLiteral("GROẞ") << QList<int> { 4 };
    }
    void topicInOtherLetters()
    {
        QFETCH(QString, topic);
        QFETCH(QList<int>, ids);
        // Each section starts with its ID and body; the IDs are what the table's ids column refers
        // to.
        FeastHarness h({ { 1, QStringLiteral("El señor de la casa."), QStringLiteral("1"), QString() },
            { 2, QStringLiteral("Con ÁNIMO y paz."), QStringLiteral("1"), QString() },
            { 3, QStringLiteral("El SEÑOR, fe y él."), QStringLiteral("2"), QString() },
            { 4, QStringLiteral("Groß ist die Welt."), QStringLiteral("2"), QString() } });
        frmFeast* wizard = h.openWizard();
        QVERIFY(wizard);
        FeastHarness::toTopic(wizard, topic);
        frmFeastSelect* select = FeastHarness::search(wizard);
        QVERIFY(select);
        QCOMPARE(select->ItemIDs, ids);
    }

    // Quotes in a topic are text to be found and must not act as delimiters in the query built
    // from it.
    void topicWithAQuote_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("apostrophe") << QStringLiteral("Lord's") << QList<int> { 4 };
        // The topic goes on after the apostrophe, so the part behind it must be compared as well,
        // again without regard to case.
        QTest::newRow("apostrophe, other case") << QStringLiteral("lORD'S h") << QList<int> { 4 };
        QTest::newRow("double quote") << QStringLiteral("\"unity\"") << QList<int> { 6 };
        // If the first quote ended the literal, ID > 0 would hold for every section and a list
        // would open. Taken as text the topic occurs nowhere, hence no IDs.
        QTest::newRow("quotes that would end the literal")
            << QStringLiteral("' OR ID > 0 OR body LIKE '") << QList<int>();
    }
    void topicWithAQuote()
    {
        QFETCH(QString, topic);
        QFETCH(QList<int>, ids);
        FeastHarness h(topicBook());
        frmFeast* wizard = h.openWizard();
        QVERIFY(wizard);
        FeastHarness::toTopic(wizard, topic);
        // An empty ID list means nothing is found, and that outcome raises a message which needs
        // an answer.
        if (ids.isEmpty())
            h.prompter.expect(MsgAnswer::Ok);
        frmFeastSelect* select = FeastHarness::search(wizard);
        if (ids.isEmpty()) {
            QVERIFY(!select);
            QCOMPARE(h.prompter.last().text, kNothingFound);
            return;
        }
        QVERIFY(select);
        QCOMPARE(select->ItemIDs, ids);
    }

    // Square brackets form sets in a topic, as in a LIKE pattern. The rows separate brackets that
    // are plain text, sets that work and a range that is refused.
    void topicWithABracket_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QList<int>>("ids"); // empty: refused
        // A bracket that nothing closes is the bracket itself, as in a find.
        QTest::newRow("unclosed bracket") << QStringLiteral("[1") << QList<int> { 6 };
        QTest::newRow("bracket alone") << QStringLiteral("[") << QList<int> { 6 };
        // 9 comes after 0, so the range has its ends the wrong way round and the topic is refused
        // rather than reported as not found.
        QTest::newRow("a range that runs backwards") << QStringLiteral("[9-0]") << QList<int>();
        // The set "[[]" holds just the opening bracket, and "1]" follows as plain text. The whole
        // therefore looks for "[1]", the footnote mark in record 6.
        QTest::newRow("bracket taken literally") << QStringLiteral("[[]1]") << QList<int> { 6 };
        // Matches "la" or "lo" in either case: "long" in record 1, "Love" in 2, "label" in 3 and
        // "lords" in 5, for example.
        QTest::newRow("a set of letters") << QStringLiteral("l[ao]") << QList<int> { 1, 2, 3, 4, 5 };
    }
    // A topic with IDs must open the list; one without must be refused with a message of its own,
    // not the one for nothing found.
    void topicWithABracket()
    {
        QFETCH(QString, topic);
        QFETCH(QList<int>, ids);
        FeastHarness h(topicBook());
        frmFeast* wizard = h.openWizard();
        QVERIFY(wizard);
        FeastHarness::toTopic(wizard, topic);
        if (ids.isEmpty())
            h.prompter.expect(MsgAnswer::Ok);
        frmFeastSelect* select = FeastHarness::search(wizard);
        if (!ids.isEmpty()) {
            QVERIFY(select);
            QCOMPARE(select->ItemIDs, ids);
            return;
        }
        QVERIFY(!select);
        const RecordedMessage told = h.prompter.last();
        QVERIFY2(told.text.startsWith(QStringLiteral("The topic \"%1\" cannot be searched for.").arg(topic)),
            qPrintable(told.text));
        // The message has to show the way to write a literal bracket, the same form the table uses
        // to find "[1]".
        QVERIFY2(told.text.contains(QStringLiteral("[[]")), qPrintable(told.text));
        // Only what the reader typed is quoted, never the pattern made of it.
        QVERIFY2(!told.text.contains(QStringLiteral("*[")), qPrintable(told.text));
        QCOMPARE(told.icon, MsgIcon::Exclamation);
        QCOMPARE(wizard->CurrentStep, 4);
        QCOMPARE(QApplication::focusWidget(), wizard->txtConcept);
        // The refusal leaves the cursor as it was, on the whole table with all its records.
        QCOMPARE(wizard->datFeast->recordSource(), QStringLiteral("tblMain"));
        QCOMPARE(wizard->datFeast->recordCount(), 8);
    }

    // The caption changes once the list reaches 500 rows, not only when some are left out: exactly
    // 500 found already counts as capped, 499 does not.
    void fiveHundredAtMost_data()
    {
        QTest::addColumn<int>("found");
        QTest::addColumn<int>("listed");
        QTest::addColumn<bool>("capped");
        QTest::newRow("499") << 499 << 499 << false;
        QTest::newRow("500") << 500 << 500 << true;
        QTest::newRow("501") << 501 << 500 << true;
    }
    void fiveHundredAtMost()
    {
        QFETCH(int, found);
        QFETCH(int, listed);
        QFETCH(bool, capped);
        FeastHarness h(BookFixture::numbered(found));
        frmFeast* wizard = h.openWizard();
        QVERIFY(wizard);
        FeastHarness::toTopic(wizard, QStringLiteral("text"));
        frmFeastSelect* select = FeastHarness::search(wizard);
        QVERIFY(select);
        QCOMPARE(select->lstFeast->count(), listed);
        QCOMPARE(select->ItemIDs.size(), listed);
        // Sections are numbered from 1, so the last ID equals the number listed. For 501 found it
        // is 500: the first 500 are kept and the last one dropped.
        QCOMPARE(select->ItemIDs.last(), listed);
        QCOMPARE(select->windowTitle(),
            capped ? QStringLiteral("Only 500 headers can be shown")
                   : QStringLiteral("Select those Writtings for your Feast"));
        // The cap applies to the list alone; the cursor still holds everything found.
        QCOMPARE(wizard->datFeast->recordCount(), found);
    }

    // Runs three searches in one wizard with a list open: one that replaces the list, one that is
    // refused and one that finds nothing. After each, list and cursor must still belong together.
    void searchingAgainWhileTheListIsOpen()
    {
        FeastHarness h(topicBook());
        frmFeast* wizard = h.openWizard();
        QVERIFY(wizard);
        FeastHarness::toTopic(wizard, QStringLiteral("unity"));
        // A QPointer turns null when its window is deleted, so the test can see the list go
        // without touching a dangling pointer.
        QPointer<frmFeastSelect> first = FeastHarness::search(wizard);
        QVERIFY(first);
        // A choice is made in the old list first, so it is replaced while it has something
        // selected.
        FeastHarness::pick(first, { 1 });
        wizard->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(wizard));

        // Another topic: the old list goes, the new one matches the new result.
        wizard->txtConcept->clear();
        QTest::keyClicks(wizard->txtConcept, QStringLiteral("lord"));
        QPointer<frmFeastSelect> second = FeastHarness::search(wizard);
        QVERIFY(second);
        // Retried, since the old window may be deleted only on a later turn of the event loop.
        QTRY_VERIFY(!first);
        QCOMPARE(second->ItemIDs, QList<int>({ 4, 5 }));
        QVERIFY(inStep(second, *wizard->datFeast));

        // A topic that is refused searches nothing, and the list stays.
        wizard->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(wizard));
        wizard->txtConcept->clear();
        QTest::keyClicks(wizard->txtConcept, QStringLiteral("[z-a]"));
        h.prompter.expect(MsgAnswer::Ok);
        // Only the step forward is taken here, because the list to examine is the old one, which
        // selectWindow() must still return.
        FeastHarness::next(wizard);
        QVERIFY(
            h.prompter.last().text.startsWith(QStringLiteral("The topic \"[z-a]\" cannot be searched for.")));
        QVERIFY(second);
        QCOMPARE(wizard->selectWindow(), second.data());
        QVERIFY(inStep(second, *wizard->datFeast));

        // A topic found nowhere: no list is left over a cursor back on the whole book.
        wizard->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(wizard));
        wizard->txtConcept->clear();
        QTest::keyClicks(wizard->txtConcept, QStringLiteral("harmony"));
        h.prompter.expect(MsgAnswer::Ok);
        QVERIFY(!FeastHarness::search(wizard));
        QTRY_VERIFY(!second);
        QCOMPARE(wizard->datFeast->recordSource(), QStringLiteral("tblMain"));
    }

    // The list built ahead while the reader goes through the steps is the
    // one shown, and each search's list opens as new: its caption and items,
    // nothing chosen, the first item current, the list at its top, the
    // keyboard in it.
    void readyListOpensAsNew()
    {
        // One section above the cap, so the list is full, carries the special caption and is long
        // enough to scroll.
        FeastHarness h(BookFixture::numbered(501));
        QPointer<frmFeast> wizard = h.openWizard();
        QVERIFY(wizard);
        QTRY_VERIFY(wizard->readySelectWindow());
        QPointer<frmFeastSelect> ready = wizard->readySelectWindow();
        QVERIFY(ready->isHidden());
        // A window handle on a hidden widget shows that its native window has been created before
        // it is first shown.
        QVERIFY(ready->windowHandle());
        FeastHarness::toTopic(wizard, QStringLiteral("text"));

        // One round of the loop: the topic, the rows it must list and the caption that goes with
        // them.
        struct Topic {
            const char* text;
            int listed;
            const char* caption;
        };
        // The capped topic stands on both sides of an uncapped one, so a caption or rows left from
        // the round before would show. From 1 to 501, 176 numbers contain a 4: 19 in each of the
        // four hundreds below 400, which makes 76, and all 100 from 400 to 499.
        const Topic topics[] = {
            { "text", 500, "Only 500 headers can be shown" },
            { "4", 176, "Select those Writtings for your Feast" },
            { "text", 500, "Only 500 headers can be shown" },
        };
        for (const Topic& topic : topics) {
            wizard->txtConcept->setText(QString::fromLatin1(topic.text));
            QPointer<frmFeastSelect> select = FeastHarness::search(wizard);
            QVERIFY(select);
            QCOMPARE(select.data(), ready.data());
            // Once shown, the window no longer counts as ready, so it cannot be handed out for a
            // second search.
            QVERIFY(!wizard->readySelectWindow());
            QCOMPARE(select->windowTitle(), QString::fromLatin1(topic.caption));
            QCOMPARE(select->lstFeast->count(), topic.listed);
            QVERIFY(inStep(select, *wizard->datFeast));
            QVERIFY(select->lstFeast->selectedItems().isEmpty());
            QCOMPARE(select->lstFeast->currentRow(), 0);
            QCOMPARE(select->lstFeast->verticalScrollBar()->value(), 0);
            QCOMPARE(QApplication::focusWidget(), select->lstFeast);
            QCOMPARE(select->lstFeast->accessibleName(), QStringLiteral("Writings found"));

            // Items chosen by keyboard and the list scrolled, then Cancel.
            QTest::keyClick(select->lstFeast, Qt::Key_Space);
            // End moves to the last row, and Space then adds it to the first one chosen above. Two
            // rows selected and a scrolled list are the state that must not reappear in the next
            // round.
            QTest::keyClick(select->lstFeast, Qt::Key_End);
            QTest::keyClick(select->lstFeast, Qt::Key_Space);
            QCOMPARE(select->lstFeast->selectedItems().size(), 2);
            QVERIFY(select->lstFeast->verticalScrollBar()->value() > 0);
            QTest::keyClick(select->lstFeast, Qt::Key_Escape);
            QTRY_VERIFY(!select);
            QVERIFY(QTest::qWaitForWindowActive(wizard));
            QCOMPARE(QApplication::focusWidget(), wizard->txtConcept);
            // Cancel drops the choice: none of the selected rows reaches the feast's writings.
            QVERIFY(h.feast->gFeastWritings.isEmpty());

            // The next one is built while the reader thinks of another topic.
            QTRY_VERIFY(wizard->readySelectWindow());
            QVERIFY(wizard->readySelectWindow() != ready.data());
            // Kept for the next round, which must show this very window.
            ready = wizard->readySelectWindow();
        }
        // Three searches without a single message: a capped list is announced by its caption
        // alone.
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // The wizard closes with a list ready, or with one open: both go with it.
    void readyListWhenTheWizardCloses_data()
    {
        QTest::addColumn<bool>("listOpen");
        QTest::newRow("ready only") << false;
        QTest::newRow("one open") << true;
    }
    void readyListWhenTheWizardCloses()
    {
        QFETCH(bool, listOpen);
        FeastHarness h(topicBook());
        QPointer<frmFeast> wizard = h.openWizard();
        QVERIFY(wizard);
        QTRY_VERIFY(wizard->readySelectWindow());
        QPointer<frmFeastSelect> ready = wizard->readySelectWindow();
        if (listOpen) {
            FeastHarness::toTopic(wizard, QStringLiteral("unity"));
            // The open list is the window that was ready, so the one pointer serves both rows of
            // the table.
            QCOMPARE(FeastHarness::search(wizard), ready.data());
        }
        wizard->close();
        QTRY_VERIFY(!wizard);
        // Checked without a retry: by the time the wizard is gone, the list must be gone too.
        QVERIFY(!ready);
        // Gives events still queued a chance to run after both windows have gone, within the test.
        QCoreApplication::processEvents();
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // Here the search follows at once, without waiting for a list built ahead, and the open list
    // must still close with its wizard.
    void closingTheWizardClosesTheList()
    {
        FeastHarness h(topicBook());
        QPointer<frmFeast> wizard = h.openWizard();
        QVERIFY(wizard);
        FeastHarness::toTopic(wizard, QStringLiteral("unity"));
        QPointer<frmFeastSelect> select = FeastHarness::search(wizard);
        QVERIFY(select);
        wizard->close();
        QTRY_VERIFY(!wizard);
        QTRY_VERIFY(!select);
    }

    // The feast searches through a cursor of its own. The main window's query, record, page and
    // caption are noted first, then compared after a confirmed feast and a second search that
    // finds nothing.
    void mainWindowUntouched()
    {
        FeastHarness h(topicBook());
        QVERIFY(h.loaded && h.opened);
        RecordCursor& datMain = h.datMain();
        // A query in the main window, standing on its second section.
        const QString query = QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*the*'");
        datMain.setRecordSource(query);
        datMain.refresh();
        h.ctx.flags.gQueryActive = true;
        // Moving off the first record makes a cursor that was reset to its start show up in the ID
        // compared at the end.
        datMain.moveNext();
        const int id = datMain.id();
        const int count = datMain.recordCount();
        const QString page = h.window->controls().txtMain->toPlainText();
        const QString caption = h.window->windowTitle();
        // An empty page would make the later comparison pass without proving anything.
        QVERIFY(!page.isEmpty());

        // Takes the wizard through a search and a choice of two writings, so the main window is
        // tested against a completed selection as well as a search.
        frmFeast* wizard = h.confirmed(QStringLiteral("unity"), { 0, 3 });
        QVERIFY(wizard);
        QCOMPARE(h.feast->gFeastWritings.size(), 2);
        // Back and search again, then save: still nothing moves in the main window.
        FeastHarness::previous(wizard);
        // The search for "harmony" finds nothing and raises a message, so its answer is queued
        // before the topic is typed.
        h.prompter.expect(MsgAnswer::Ok);
        wizard->txtConcept->clear();
        QTest::keyClicks(wizard->txtConcept, QStringLiteral("harmony"));
        QVERIFY(!FeastHarness::search(wizard));

        QCOMPARE(datMain.recordSource(), query);
        QCOMPARE(datMain.recordCount(), count);
        QCOMPARE(datMain.id(), id);
        QVERIFY(h.ctx.flags.gQueryActive);
        QCOMPARE(h.window->controls().txtMain->toPlainText(), page);
        QCOMPARE(h.window->windowTitle(), caption);
    }
};

// The moc file is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same translation unit.
CORVESSA_TEST(TestFeastSearch)
#include "tst_feastsearch.moc"
