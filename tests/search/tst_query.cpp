// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenReader.h"
#include "SearchHarness.h"
#include "TestMain.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>

namespace {
// Expected word for word when a query finds nothing; emptyResult and the "0" rows of
// quotesAndWordsInTerms compare against it.
const QString kNoParagraphs
    = QStringLiteral("There were no paragraphs with the text you chose. Try other text, or less text.");
// The refusal emptyResult expects from the section list while gQueryActive is set, even though the
// source is the whole table again.
const QString kInQueryMessage
    = QStringLiteral("You can't use this tool in a query. Press the UnQuery button if need be.");
const QString kUnQueryMessage = QStringLiteral(
    "Please press the UnQuery button to return all the paragraphs back before using this tool.");

// The sections most tests run on. A body's place in the list is the id the tests expect from the
// cursor, counted from 1, so "gamma" is section 4. Adding, moving or rewording a body changes the
// expected counts, ids and page texts: "alpha", for one, must stay in exactly 1, 2 and 6.
QStringList queryBodies()
{
    return {
        QStringLiteral("alpha beta"), // 1
        QStringLiteral("alpha only"), // 2
        QStringLiteral("beta gamma"), // 3
        QStringLiteral("gamma"), // 4
        QStringLiteral("delta with a \"quote\" and it's here"), // 5
        QStringLiteral("alpha  two blanks"), // 6
        QStringLiteral("nothing"), // 7
    };
}

// The text expected after a query that found something. The wording is the same for one record as
// for many, so a count of 1 still reads "There were 1 paragraph/sections found."
QString countMessage(int count)
{
    return QStringLiteral(
        "Query Results:\r\n\r\nThere were %1 paragraph/sections found.\r\n\r\n"
        "To see a nice list of their headers choose the VIEW menu then the HEADERS INDEX option.")
        .arg(count);
}

// Reads the boxes in array order, empty ones included, so the result can be compared with a full
// list of seven.
QStringList boxTexts(const frmQuery* dialog)
{
    QStringList texts;
    for (const QLineEdit* box : dialog->txtQuery)
        texts << box->text();
    return texts;
}

// Reads the connectors by the text they show. Entry k belongs to box k + 1, as the first box has
// nothing before it to be joined to.
QStringList connectorTexts(const frmQuery* dialog)
{
    QStringList texts;
    for (const QComboBox* connector : dialog->cboAndOr)
        texts << connector->currentText();
    return texts;
}

// The connectors as a newly opened dialog shows them. Clear Form leaves them at OR instead, which
// emptyFirstBox checks.
const QStringList kAllAnd(6, QStringLiteral("AND"));
}

class TestQuery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows may give fewer than seven terms or six connectors; statement() fills in the rest.
    void statement_data()
    {
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QStringList>("connectors");
        QTest::addColumn<QString>("statement");
        const QString head = QStringLiteral("SELECT * FROM tblMain WHERE ");
        QTest::newRow("one term") << QStringList { "a" } << QStringList {}
                                  << head + QStringLiteral("body LIKE \"*a*\"");
        // A connector belongs to the box after it. Here AND stands before the empty second box and
        // goes with it, while OR stands before "c" and stays, so the result is a OR c.
        QTest::newRow("an empty box is skipped with its connector")
            << QStringList { "a", "", "c" } << QStringList { "AND", "OR" }
            << head + QStringLiteral("body LIKE \"*a*\" OR body LIKE \"*c*\"");
        // Terms stand inside double quotes in the statement, so a double quote in a term is
        // written twice or it would end the literal. An apostrophe has no meaning there and stays
        // single.
        QTest::newRow("double quotes doubled, apostrophes kept")
            << QStringList { "say \"hi\"", "it's" } << QStringList { "AND" }
            << head + QStringLiteral("body LIKE \"*say \"\"hi\"\"*\" AND body LIKE \"*it's*\"");
        // The term is not trimmed: its two leading blanks are part of what is looked for, and they
        // come right after the opening star.
        QTest::newRow("blanks and wildcards kept")
            << QStringList { "  a ?#" } << QStringList {} << head + QStringLiteral("body LIKE \"*  a ?#*\"");
        // The statement has no brackets, so how mixed connectors group is left to the precedence
        // of AND over OR.
        QTest::newRow("seven terms in box order") << QStringList { "1", "2", "3", "4", "5", "6", "7" }
                                                  << QStringList { "AND", "OR", "AND", "OR", "AND", "OR" }
                                                  << head
                + QStringLiteral("body LIKE \"*1*\" AND body LIKE \"*2*\" OR body LIKE \"*3*\" AND body LIKE "
                                 "\"*4*\" OR body LIKE \"*5*\" AND body LIKE \"*6*\" OR body LIKE \"*7*\"");
        // A connector that is not one of the two words is not copied into the statement; AND is
        // used in its place.
        QTest::newRow("only AND or OR ever joins")
            << QStringList { "a", "b" } << QStringList { "OR body LIKE \"*\" OR" }
            << head + QStringLiteral("body LIKE \"*a*\" AND body LIKE \"*b*\"");
    }
    void statement()
    {
        QFETCH(QStringList, terms);
        QFETCH(QStringList, connectors);
        QFETCH(QString, statement);
        QueryStatement::Terms t;
        QueryStatement::Connectors c;
        // QList::value gives an empty string past the end of the list, so boxes a row leaves out
        // count as empty.
        for (size_t k = 0; k < t.size(); ++k)
            t[k] = terms.value(int(k));
        // Connectors a row leaves out become AND, the same as in a newly opened dialog.
        for (size_t k = 0; k < c.size(); ++k)
            c[k] = connectors.value(int(k), QStringLiteral("AND"));
        QCOMPARE(QueryStatement::build(t, c), statement);
    }

    // Checks the dialog as it first opens: captions, placing, names, tab order and focus. No query
    // is run, so the message list must still be empty at the end.
    void dialog()
    {
        SearchHarness h(sectionsOf(queryBodies()));
        QVERIFY(h.ready());
        QVERIFY(h.show());
        // The dialog is deleted some time after it closes. A QPointer turns null then, where a
        // plain pointer would dangle.
        QPointer<frmQuery> dialog = h.openQuery();
        QVERIFY(dialog);
        QVERIFY(waitActive(dialog));
        QCOMPARE(dialog->objectName(), QStringLiteral("frmQuery"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Query to view only certain paragraphs"));
        QCOMPARE(dialog->famQuery->title(), QStringLiteral("Enter text(s) to search for"));
        QCOMPARE(dialog->chkHeader->text(), QStringLiteral("View results in a header index (Like a list)"));
        QCOMPARE(dialog->parentWidget(), h.window.get()); // no task-bar entry
        QVERIFY(!dialog->isModal());
        QVERIFY(!(dialog->windowFlags()
            & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                | Qt::WindowMaximizeButtonHint)));
        // Equal minimum and maximum sizes mean the reader cannot resize the dialog.
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
        // Centres are whole pixels, so odd and even sizes can round apart. Up to 4 pixels, across
        // and down together, are allowed.
        QVERIFY((dialog->geometry().center() - screenCentre).manhattanLength() <= 4);
        for (int k = 0; k < 7; ++k)
            QCOMPARE(
                dialog->findChild<QLineEdit*>(QStringLiteral("txtQuery(%1)").arg(k)), dialog->txtQuery[k]);
        // There is one connector fewer than there are boxes: connector k stands in the row of box
        // k + 1, so the last, 5, goes with box 6.
        for (int k = 0; k < 6; ++k) {
            QComboBox* connector = dialog->findChild<QComboBox*>(QStringLiteral("cboAndOr(%1)").arg(k));
            QCOMPARE(connector, dialog->cboAndOr[k]);
            QVERIFY(!connector->isEditable());
            QCOMPARE(connector->count(), 2);
            QCOMPARE(connector->itemText(0), QStringLiteral("AND"));
            QCOMPARE(connector->itemText(1), QStringLiteral("OR"));
            // Beside the box it joins.
            QCOMPARE(connector->geometry().center().y(), dialog->txtQuery[k + 1]->geometry().center().y());
            QVERIFY(connector->geometry().right() < dialog->txtQuery[k + 1]->geometry().left());
            QVERIFY(!connector->accessibleName().isEmpty());
        }
        const char* captions[3] = { "&OK", "Clear &Form", "&Cancel" };
        for (int i = 0; i < 3; ++i)
            QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("cmdQuery(%1)").arg(i))->text(),
                QLatin1String(captions[i]));
        QVERIFY(dialog->cmdQuery[0]->isDefault());
        QCOMPARE(connectorTexts(dialog), kAllAnd);
        QVERIFY(!dialog->chkHeader->isChecked());
        QCOMPARE(dialog->focusWidget(), dialog->txtQuery[0]);

        // The tab order follows the rows.
        QList<QWidget*> chain { dialog->chkHeader, dialog->txtQuery[0] };
        // Each row gives its connector first and then its box. With the check box, the first box
        // and the three buttons the chain has 17 widgets, so 16 neighbouring pairs are compared.
        for (int k = 1; k < 7; ++k)
            chain << dialog->cboAndOr[k - 1] << dialog->txtQuery[k];
        chain << dialog->cmdQuery[0] << dialog->cmdQuery[1] << dialog->cmdQuery[2];
        for (qsizetype i = 1; i < chain.size(); ++i)
            QCOMPARE(chain[i - 1]->nextInFocusChain(), chain[i]);

        // A box the focus comes to has its whole text selected.
        dialog->txtQuery[2]->setText(QStringLiteral("beta"));
        // Two Tabs are needed from box 1 to box 2, as connector 1 lies between them.
        dialog->txtQuery[1]->setFocus();
        QTest::keyClick(dialog->txtQuery[1], Qt::Key_Tab);
        QTest::keyClick(dialog->cboAndOr[1], Qt::Key_Tab);
        QCOMPARE(dialog->focusWidget(), dialog->txtQuery[2]);
        QCOMPARE(dialog->txtQuery[2]->selectedText(), QStringLiteral("beta"));
        // Leaving box 2 drops its selection. It is then entered with a reason other than Tab, for
        // which QLineEdit does not select the text itself, so this checks that the dialog does so.
        dialog->txtQuery[0]->setFocus();
        dialog->txtQuery[2]->setFocus(Qt::OtherFocusReason);
        QCOMPARE(dialog->txtQuery[2]->selectedText(), QStringLiteral("beta"));

        // Asked again while open: the same dialog.
        QCOMPARE(h.openQuery(), dialog.data());
        QCOMPARE(h.window->findChildren<frmQuery*>().size(), 1);
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // On Linux a list is named by the entry it shows; each connector has a
    // label that tells a screen reader what it joins.
    void connectorsAsAScreenReaderHearsThem()
    {
        SearchHarness h(sectionsOf(queryBodies()));
        QVERIFY(h.ready());
        QVERIFY(h.show());
        QPointer<frmQuery> dialog = h.openQuery();
        QVERIFY(dialog);
        for (int k = 0; k < 6; ++k) {
            QComboBox* connector = dialog->cboAndOr[size_t(k)];
            QVERIFY2(spokenLabels(connector).contains(QStringLiteral("Joins text %1 with").arg(k + 2)),
                qPrintable(spokenLabels(connector).join(QLatin1Char('|'))));
            QCOMPARE(spokenName(dialog->txtQuery[size_t(k + 1)]),
                QStringLiteral("Text %1 to search for").arg(k + 2));
        }
        // The main window's section list is labelled by its frame.
        QVERIFY(spokenLabels(h.window->controls().cmbGoto).contains(QStringLiteral("To Section...")));
    }

    // An opening bracket that no bracket closes is looked for as typed, as
    // the find does.
    void unclosedBracketIsText()
    {
        // "[note" with its bracket is in sections 1 and 3. Section 2 has the word without the
        // bracket and section 4 breaks off too early, so a count of 2 shows the bracket was looked
        // for too.
        SearchHarness h(sectionsOf({ QStringLiteral("see [note 4] here"), QStringLiteral("see note 4"),
                            QStringLiteral("[note"), QStringLiteral("[n") }),
            2);
        QVERIFY(h.ready());
        h.prompter.expect(MsgAnswer::Ok);
        h.runQuery({ "[note" });
        QCOMPARE(h.prompter.texts(), QStringList { countMessage(2) });
        QCOMPARE(h.cursor().recordCount(), 2);
        QCOMPARE(h.cursor().id(), 1);
    }

    // alpha AND beta OR gamma: AND binds first.
    void precedenceAndCount()
    {
        SearchHarness h(sectionsOf(queryBodies()), 2);
        QVERIFY(h.ready());
        // Section 5 is not among those found, so the move to section 1 can only come from the
        // query.
        h.standOn(5);
        // The count message comes up inside runQuery, so its answer must be queued before the
        // call.
        h.prompter.expect(MsgAnswer::Ok);
        h.runQuery({ "alpha", "beta", "gamma" }, { "AND", "OR" });
        QCOMPARE(h.prompter.texts(), QStringList { countMessage(3) });
        QCOMPARE(h.prompter.last().icon, MsgIcon::Information);
        // The dialog closes through the event loop, after runQuery has returned, so this has to be
        // polled.
        QTRY_VERIFY(!h.search->queryDialog());
        QVERIFY(h.ctx.flags.gQueryActive);
        QVERIFY(!h.cursor().sourceIsTable());
        QCOMPARE(h.cursor().recordCount(), 3);
        QCOMPARE(h.cursor().id(), 1); // the page shows the first of the three
        // The page holds two sections here: 1 and 3, the first two found, next to each other
        // although section 2 lies between them in the book.
        QCOMPARE(h.page->pageText(), QStringLiteral("alpha beta\r\n\r\nbeta gamma\r\n\r\n"));
        QCOMPARE(h.window->windowTitle(), QStringLiteral("Corvessa - Section: 1  p.1"));
        QCOMPARE(h.window->controls().txtFind->text(), QStringLiteral("alpha"));
        QCOMPARE(h.search->gQueryTerms[2], QStringLiteral("gamma"));

        // Queries do not narrow one another.
        h.prompter.takeMessages();
        h.prompter.expect(MsgAnswer::Ok);
        // "only" is in section 2, which the first query did not find. A search within the earlier
        // result of 1, 3 and 4 would find nothing.
        h.runQuery({ "only" });
        QCOMPARE(h.prompter.texts(), QStringList { countMessage(1) });
        QCOMPARE(h.cursor().id(), 2);

        // UnQuery: the whole book from its first section; the find text stays.
        QTest::mouseClick(h.window->controls().cmdQuery[1], Qt::LeftButton);
        QVERIFY(!h.ctx.flags.gQueryActive);
        QVERIFY(h.cursor().sourceIsTable());
        QCOMPARE(h.cursor().recordCount(), 7);
        QCOMPARE(h.cursor().id(), 1);
        QCOMPARE(h.window->controls().txtFind->text(), QStringLiteral("only"));
        QCOMPARE(h.window->windowTitle(), QStringLiteral("Corvessa - Section: 1  pp.1-3"));
        // The one message is the second query's count: UnQuery itself says nothing.
        QCOMPARE(h.prompter.messages.size(), 1);
    }

    // The records are found in the reader's pause after a change of the
    // terms; OK tells the count of the terms as they stand then, found
    // ahead or not.
    void foundInThePauseBeforeOk()
    {
        SearchHarness h(sectionsOf(queryBodies()), 1);
        QVERIFY(h.ready());
        const QString head = QStringLiteral("SELECT * FROM tblMain WHERE ");
        const QString alphaOrBeta = head + QStringLiteral("body LIKE \"*alpha*\" OR body LIKE \"*beta*\"");
        const QString alphaOrGamma = head + QStringLiteral("body LIKE \"*alpha*\" OR body LIKE \"*gamma*\"");

        frmQuery* dialog = h.openQuery();
        QVERIFY(dialog);
        SearchHarness::fill(dialog, { "alpha", "beta" }, { "OR" });
        // isPrepared is asked with the exact statement text, so a different connector or term
        // counts as another query.
        QTRY_VERIFY(h.cursor().isPrepared(alphaOrBeta));
        QVERIFY(h.cursor().sourceIsTable()); // found, not applied
        dialog->txtQuery[1]->setText(QStringLiteral("gamma"));
        QTRY_VERIFY(h.cursor().isPrepared(alphaOrGamma));
        h.prompter.expect(MsgAnswer::Ok);
        QTest::mouseClick(dialog->cmdQuery[0], Qt::LeftButton);
        // alpha is in 1, 2 and 6, gamma in 3 and 4, which makes 5. The terms prepared first, alpha
        // OR beta, would have given 4.
        QCOMPARE(h.prompter.texts(), QStringList { countMessage(5) });
        QCOMPARE(h.cursor().recordCount(), 5);
        // Once OK has applied the records found ahead, they no longer stand as prepared.
        QVERIFY(!h.cursor().isPrepared(alphaOrGamma));

        // OK at once after a change: the terms as they stand, found then.
        h.prompter.takeMessages();
        QTRY_VERIFY(!h.search->queryDialog());
        dialog = h.openQuery();
        // The terms kept and the connectors back to AND, found again.
        QTRY_VERIFY(
            h.cursor().isPrepared(head + QStringLiteral("body LIKE \"*alpha*\" AND body LIKE \"*gamma*\"")));
        // No pause is left between this change and OK. The records prepared for alpha AND gamma
        // are none, so using them would bring the no-paragraphs message, not the count of 2.
        SearchHarness::fill(dialog, { "gamma" });
        h.prompter.expect(MsgAnswer::Ok);
        QTest::mouseClick(dialog->cmdQuery[0], Qt::LeftButton);
        QCOMPARE(h.prompter.texts(), QStringList { countMessage(2) });

        // Nothing is found ahead for an empty first box.
        h.prompter.takeMessages();
        QTRY_VERIFY(!h.search->queryDialog());
        dialog = h.openQuery();
        SearchHarness::fill(dialog, { "", "beta" });
        // That something does not happen cannot be polled for, so the reader's pause is given time
        // to pass first.
        QTest::qWait(150);
        QVERIFY(!h.cursor().isPrepared(head + QStringLiteral("body LIKE \"**\" AND body LIKE \"*beta*\"")));
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // The count is told over the page of the last section found; the page
    // of the first one is composed once, after the count, and no page is
    // composed for the refresh that the move to the last one follows.
    void pagesComposedOnce()
    {
        SearchHarness h(sectionsOf(queryBodies()), 1);
        QVERIFY(h.ready());
        h.standOn(5);
        QStringList shown;
        // Connected only after standOn, so the page of section 5 is not recorded. The list then
        // holds the pages shown by the query alone: section 4, the last found, and section 1, the
        // first.
        QObject::connect(h.page.get(), &PageView::sectionShown, [&] { shown << h.page->pageText(); });
        h.prompter.expect(MsgAnswer::Ok);
        h.runQuery({ "alpha", "beta", "gamma" }, { "AND", "OR" });
        QCOMPARE(h.prompter.texts(), QStringList { countMessage(3) });
        QCOMPARE(
            shown, (QStringList { QStringLiteral("gamma\r\n\r\n"), QStringLiteral("alpha beta\r\n\r\n") }));
    }

    void quotesAndWordsInTerms_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<int>("found"); // the one section found, 0 for none
        QTest::newRow("double quotes") << "\"quote\"" << 5;
        QTest::newRow("an apostrophe") << "it's" << 5;
        // Left undoubled, the quotes would make this body LIKE "*x" OR body LIKE "**", which finds
        // all seven sections. With them doubled it is one long text that no section has.
        QTest::newRow("a term that would close the literal") << "x\" OR body LIKE \"*" << 0;
        QTest::newRow("SQL words") << "'; DROP TABLE tblMain; --" << 0;
    }
    void quotesAndWordsInTerms()
    {
        QFETCH(QString, term);
        QFETCH(int, found);
        SearchHarness h(sectionsOf(queryBodies()));
        QVERIFY(h.ready());
        h.prompter.expect(MsgAnswer::Ok);
        h.runQuery({ term });
        QTRY_VERIFY(!h.search->queryDialog());
        if (found) {
            QCOMPARE(h.prompter.texts(), QStringList { countMessage(1) });
            QCOMPARE(h.cursor().id(), found);
        } else {
            QCOMPARE(h.prompter.texts(), QStringList { kNoParagraphs });
            // After an empty result the source is the whole table again, not an empty set.
            QVERIFY(h.cursor().sourceIsTable());
        }
        // The first term goes to the find box exactly as typed, whether or not anything was found.
        QCOMPARE(h.window->controls().txtFind->text(), term);
    }

    // A book in another language: the query folds its letters' case.
    void otherLetters_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("Á and á") << "ÁRBOL" << QList<int> { 1, 3 };
        QTest::newRow("ñ and Ñ") << "ñandú" << QList<int> { 2 };
        // Case is folded but accents are not: "él" finds "ÉL" in section 3 and passes over the
        // plain "el" in sections 1 and 2.
        QTest::newRow("é and É") << "él" << QList<int> { 3 };
        // The capital ẞ has to match ß as one letter for "Straße" to be found.
        QTest::newRow("ẞ and ß") << "STRAẞE" << QList<int> { 4 };
    }
    void otherLetters()
    {
        QFETCH(QString, term);
        QFETCH(QList<int>, found);
        SearchHarness h(
            sectionsOf({ "Bajo el árbol.", "Dijo el ÑANDÚ.", "ÉL subió al ÁRBOL.", "Die Straße." }));
        QVERIFY(h.ready());
        h.prompter.expect(MsgAnswer::Ok);
        h.runQuery({ term });
        QTRY_VERIFY(!h.search->queryDialog());
        QCOMPARE(h.prompter.texts(), QStringList { countMessage(int(found.size())) });
        QList<int> ids;
        // Walks the result from its start, so the ids are compared in the order of the records as
        // well as by number.
        for (h.cursor().moveFirst(); !h.cursor().eof(); h.cursor().moveNext())
            ids << h.cursor().id();
        QCOMPARE(ids, found);
    }

    // Blanks are text to look for, not an empty box. Two in a row occur only in section 6, so the
    // count is 1; trimming them would bring the request for some text instead.
    void blanksOnlyFirstBox()
    {
        SearchHarness h(sectionsOf(queryBodies()));
        QVERIFY(h.ready());
        h.prompter.expect(MsgAnswer::Ok);
        h.runQuery({ "  " });
        QCOMPARE(h.prompter.texts(), QStringList { countMessage(1) });
        QCOMPARE(h.cursor().id(), 6);
    }

    // Source back at tblMain, the flag still set: the scroll bar works, the
    // section list refuses, the caption keeps its single-page form.
    void emptyResult()
    {
        SearchHarness h(sectionsOf(queryBodies()), 2);
        QVERIFY(h.ready());
        // Starting away from section 1 shows that an empty result also moves the reader to the
        // first section.
        h.standOn(3);
        h.prompter.expect(MsgAnswer::Ok);
        h.runQuery({ "nowhere at all" });
        QCOMPARE(h.prompter.texts(), QStringList { kNoParagraphs });
        QTRY_VERIFY(!h.search->queryDialog());
        QVERIFY(h.ctx.flags.gQueryActive);
        QVERIFY(h.cursor().sourceIsTable());
        QCOMPARE(h.cursor().recordCount(), 7);
        QCOMPARE(h.cursor().id(), 1);
        QCOMPARE(h.window->windowTitle(), QStringLiteral("Corvessa - Section: 1  p.1"));
        h.prompter.takeMessages();

        h.window->controls().hsbMain->setValue(3);
        QVERIFY(h.prompter.messages.isEmpty());
        QCOMPARE(h.cursor().id(), 3);

        h.prompter.expect(MsgAnswer::Ok);
        // The list goes by gQueryActive, not by the source, so it refuses and the cursor stays on
        // section 3, where the scroll bar put it.
        h.nav->cmbGotoClick(1);
        QCOMPARE(h.prompter.texts(), QStringList { kInQueryMessage });
        QCOMPARE(h.cursor().id(), 3);
    }

    // Covers Clear Form, then OK with nothing in the first box. The reader is asked for text and
    // the dialog stays open; flag, source and place in the book are left as they were.
    void emptyFirstBox()
    {
        SearchHarness h(sectionsOf(queryBodies()));
        QVERIFY(h.ready());
        QVERIFY(h.show());
        h.standOn(4);
        QPointer<frmQuery> dialog = h.openQuery();
        QVERIFY(waitActive(dialog));
        SearchHarness::fill(dialog, { "alpha", "beta" }, { "AND" });
        dialog->chkHeader->setChecked(true);
        QTest::mouseClick(dialog->cmdQuery[1], Qt::LeftButton);
        QCOMPARE(boxTexts(dialog), QStringList(7, QString()));
        // Clear Form sets the connectors to OR, unlike the AND of a newly opened dialog, and
        // leaves the check box alone.
        QCOMPARE(connectorTexts(dialog), QStringList(6, QStringLiteral("OR")));
        QVERIFY(dialog->chkHeader->isChecked());

        dialog->txtQuery[1]->setText(QStringLiteral("beta")); // only the first box counts
        dialog->txtQuery[1]->setFocus(); // from Clear Form, which would take Enter itself
        h.prompter.expect(MsgAnswer::Ok);
        QTest::keyClick(dialog->txtQuery[1], Qt::Key_Return); // Enter is OK
        QCOMPARE(h.prompter.texts(),
            QStringList {
                QStringLiteral("Please enter some text to look for in at least the first text box.") });
        QCOMPARE(h.prompter.last().icon, MsgIcon::Information);
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->focusWidget(), dialog->txtQuery[0]);
        QVERIFY(!h.ctx.flags.gQueryActive);
        QVERIFY(h.cursor().sourceIsTable());
        QCOMPARE(h.cursor().id(), 4);
        // The header box is still ticked, so this shows that the empty first box stops the index
        // as well as the query.
        QVERIFY(!h.search->headersWindow());
    }

    // A range that runs backwards, [z-a], makes the query fail when it is run. The dialog stays
    // open with its terms so that they can be corrected, and the reader's place is kept.
    void failedRun()
    {
        SearchHarness h(sectionsOf(queryBodies()));
        QVERIFY(h.ready());
        h.standOn(2);
        QPointer<frmQuery> dialog = h.openQuery();
        SearchHarness::fill(dialog, { "alpha", "[z-a]beta" }, { "OR" });
        h.prompter.expect(MsgAnswer::Ok);
        QTest::mouseClick(dialog->cmdQuery[0], Qt::LeftButton);
        const RecordedMessage message = h.prompter.last();
        QCOMPARE(h.prompter.messages.size(), 1);
        QVERIFY(message.text.startsWith(QStringLiteral("Error in Displaying Query: \n\n")));
        // The reason quotes what the reader typed, not the pattern made of it.
        QVERIFY2(message.text.contains(QStringLiteral("\"z-a\"")), qPrintable(message.text));
        // The search puts a star before the term, so "*[" could come only from the pattern and not
        // from the reader's text.
        QVERIFY2(!message.text.contains(QStringLiteral("*[")), qPrintable(message.text));
        QCOMPARE(message.icon, MsgIcon::None);
        QCOMPARE(message.buttons, MsgButtons::Ok);
        // Lets queued events run first, so that a close still waiting in the queue would show in
        // the next check.
        QCoreApplication::processEvents();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(boxTexts(dialog).mid(0, 2), QStringList({ "alpha", "[z-a]beta" }));
        // The flag is set although the run failed, and the source has changed too. UnQuery, below,
        // is what resets both.
        QVERIFY(h.ctx.flags.gQueryActive);
        QVERIFY(!h.cursor().sourceIsTable()); // the failed statement stands as the source
        QCOMPARE(h.cursor().id(), 2);
        // No busy cursor may be left on the override stack after a failure.
        QCOMPARE(QApplication::overrideCursor(), nullptr);

        // Cancel, then UnQuery, puts the whole book back.
        QTest::mouseClick(dialog->cmdQuery[2], Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        QTest::mouseClick(h.window->controls().cmdQuery[1], Qt::LeftButton);
        QVERIFY(h.cursor().sourceIsTable());
        QVERIFY(!h.ctx.flags.gQueryActive);
        QCOMPARE(h.cursor().id(), 1);
    }

    // With the header box ticked the index window takes the place of the count message, so no
    // answer is queued. Its title tells the number instead, 3 for "alpha", and its list holds the
    // ids of the sections found.
    void headerCheckBox()
    {
        SearchHarness h(sectionsOf(queryBodies()));
        QVERIFY(h.ready());
        QVERIFY(h.show());
        h.runQuery({ "alpha" }, {}, true);
        QVERIFY(h.prompter.messages.isEmpty()); // no count message
        QTRY_VERIFY(!h.search->queryDialog());
        frmHeaders* headers = h.search->headersWindow();
        QVERIFY(headers);
        QCOMPARE(headers->windowTitle(), QStringLiteral("Headers from your 'Query' (3 displayed)"));
        QCOMPARE(headers->HeaderIDs(), (std::vector<int> { 1, 2, 6 }));
        QTRY_COMPARE(QApplication::activeWindow(), headers);
        QCOMPARE(h.cursor().id(), 1);
        QCOMPARE(h.prompter.beeps, 0);
    }

    // Enter is OK: the index opens while the key is down, and the key let go
    // in the index's list is not an Enter of the list's own.
    void enterOnOkLeavesTheIndexOpen()
    {
        SearchHarness h(sectionsOf(queryBodies()));
        QVERIFY(h.ready());
        QVERIFY(h.show());
        QPointer<frmQuery> dialog = h.openQuery();
        QVERIFY(waitActive(dialog));
        SearchHarness::fill(dialog, { "alpha" }, {});
        dialog->chkHeader->setChecked(true);
        // Press and release are sent apart, because the focus moves from the dialog to the index's
        // list between them.
        QTest::keyPress(dialog->txtQuery[0], Qt::Key_Return);
        QPointer<frmHeaders> headers = h.search->headersWindow();
        QVERIFY(headers);
        QTRY_COMPARE(QApplication::focusWidget(), headers->lstAll);
        // Row 1 is section 2. If the release counted as Enter, the index would close and the
        // cursor leave section 1, so the checks below would notice.
        headers->lstAll->setCurrentRow(1);
        QTest::keyRelease(headers->lstAll, Qt::Key_Return);
        QTest::qWait(50);
        QVERIFY(headers && headers->isVisible());
        QCOMPARE(h.cursor().id(), 1);

        QTest::keyClick(headers->lstAll, Qt::Key_Return); // its own Enter goes
        QTRY_VERIFY(headers.isNull());
        QCOMPARE(h.cursor().id(), 2);
    }

    // Three ways to leave the dialog without running the query; all must end in the same state.
    void termsKeptConnectorsReset_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("main window clicked") << "activation";
    }
    void termsKeptConnectorsReset()
    {
        QFETCH(QString, how);
        SearchHarness h(sectionsOf(queryBodies()));
        QVERIFY(h.ready());
        QVERIFY(h.show());
        h.standOn(3);
        QPointer<frmQuery> dialog = h.openQuery();
        QVERIFY(waitActive(dialog));
        // The gaps are deliberate: each term has to come back in its own box, not moved up to fill
        // the empty ones.
        const QStringList terms { "alpha", "", "gamma", "", "", "", "zeta" };
        SearchHarness::fill(dialog, terms, { "OR", "OR", "AND", "OR" });
        dialog->chkHeader->setChecked(true);
        if (how == QLatin1String("activation")) {
            h.window->activateWindow();
            // Closed (the terms kept) and loaded again, in front.
            QTRY_COMPARE(h.search->gQueryTerms[0], QStringLiteral("alpha"));
            QTRY_COMPARE(QApplication::activeWindow(), dialog.data());
            // The comparison above would also hold with both sides null, so the dialog is checked
            // by itself.
            QVERIFY(dialog);
        } else {
            if (how == QLatin1String("Cancel"))
                QTest::mouseClick(dialog->cmdQuery[2], Qt::LeftButton);
            else
                QTest::keyClick(dialog->txtQuery[2], Qt::Key_Escape);
            // The old dialog must be gone before openQuery, which would otherwise return the one
            // still open.
            QTRY_VERIFY(dialog.isNull());
            QTRY_COMPARE(QApplication::activeWindow(), h.window.get());
            dialog = h.openQuery();
        }
        QCOMPARE(QStringList(h.search->gQueryTerms.begin(), h.search->gQueryTerms.end()), terms);
        QCOMPARE(boxTexts(dialog), terms);
        QCOMPARE(connectorTexts(dialog), kAllAnd);
        QVERIFY(!dialog->chkHeader->isChecked());
        QCOMPARE(h.cursor().id(), 3); // nothing ran
        QVERIFY(!h.ctx.flags.gQueryActive);
        QVERIFY(h.prompter.messages.isEmpty());
        QCOMPARE(h.prompter.beeps, 0);
    }

    // With no query active, UnQuery still takes the reader back to the first section, and does so
    // without a message.
    void unQueryWithoutAQuery()
    {
        SearchHarness h(sectionsOf(queryBodies()));
        QVERIFY(h.ready());
        h.standOn(4);
        QTest::mouseClick(h.window->controls().cmdQuery[1], Qt::LeftButton);
        QCOMPARE(h.cursor().id(), 1);
        QVERIFY(h.page->pageText().startsWith(QStringLiteral("alpha beta")));
        QVERIFY(h.prompter.messages.isEmpty());
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this .cpp and not in a
// header.
CORVESSA_TEST(TestQuery)
#include "tst_query.moc"
