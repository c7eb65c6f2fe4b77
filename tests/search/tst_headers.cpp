// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchHarness.h"
#include "TestMain.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>

namespace {
// Section 1 has leading blanks and is longer than an entry can show, and section 6 is a null
// string. "ungodly" stands in 1, 4 and 5, and "nowhere" in none; the query tests rely on both.
QStringList headerBodies()
{
    return {
        QStringLiteral(
            "   Blessed is the man that walketh not in the counsel of the ungodly, nor standeth in "
            "the way of sinners."), // 1
        QStringLiteral("But his delight is in the law of the LORD."), // 2
        QStringLiteral("And he shall be like a tree planted by the rivers of water."), // 3
        QStringLiteral("The ungodly are not so: but are like the chaff."), // 4
        QStringLiteral("Therefore the ungodly shall not stand in the judgment."), // 5
        QString(), // 6
        QStringLiteral("For the LORD knoweth the way of the righteous."), // 7
    };
}

// Reads the lines in row order, so entries(headers).value(i) belongs to row i and to
// HeaderIDs()[i].
QStringList entries(const frmHeaders* headers)
{
    QStringList texts;
    for (int i = 0; i < headers->lstAll->count(); ++i)
        texts << headers->lstAll->item(i)->text();
    return texts;
}
}

// Checks the headers index: how a line is made, which sections are listed, and what going to a
// line or closing the window does to the cursor. Outside a query the list runs from the cursor's
// section to the end, up to 500 lines; while the query flag is set it starts with the first
// section of the source. Listing must leave cursor, page and selection as they were, and going to
// a line is what moves the cursor. Later tests follow an index built ahead of time: hidden and
// without a parent at first, handed to the main window when shown, and replaced afterwards.
class TestHeaders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An entry is " Page: N  ", then at most 70 characters of the body without its outer blanks,
    // then three dots. The dots come even when nothing was cut, so an empty body still gives "
    // Page: 305  ...".
    void entryText_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("entry");
        const QString seventy = QString(60, QLatin1Char('a')) + QStringLiteral("0123456789");
        // The three leading blanks go before the count starts. Counted in, they would push the
        // last three digits off the line.
        QTest::newRow("blanks before the body, cut at 70")
            << 12 << QStringLiteral("   ") + seventy + QStringLiteral("tail")
            << QStringLiteral(" Page: 12  ") + seventy + QStringLiteral("...");
        QTest::newRow("exactly 70") << 3 << seventy
                                    << QStringLiteral(" Page: 3  ") + seventy + QStringLiteral("...");
        // The two trailing blanks are dropped, so the four dots are the body's own full stop and
        // the three that are added.
        QTest::newRow("short, trailing blanks") << 1 << "Short.  "
                                                << " Page: 1  Short....";
        QTest::newRow("empty body") << 305 << ""
                                    << " Page: 305  ...";
        QTest::newRow("null body") << 7 << QString() << " Page: 7  ...";
        // In a QString this character takes two QChars. After 69 letters it is the 70th character,
        // and a cut at 70 QChars would split it and leave half a surrogate pair.
        QTest::newRow("a character outside the basic plane counts once")
            << 2 << QString(69, QLatin1Char('x')) + QStringLiteral("\U0001F54A") + QStringLiteral("yz")
            << QStringLiteral(" Page: 2  ") + QString(69, QLatin1Char('x')) + QStringLiteral("\U0001F54A...");
    }
    void entryText()
    {
        QFETCH(int, page);
        QFETCH(QString, body);
        QFETCH(QString, entry);
        QCOMPARE(frmHeaders::entryText(page, body), entry);
    }

    // Opens the index from the button and then from the View menu, and checks its look, its
    // keyboard order and its list.
    void window()
    {
        SearchHarness h(sectionsOf(headerBodies()));
        QVERIFY(h.ready());
        QVERIFY(h.show());
        QTest::mouseClick(h.window->controls().cmdGoTo, Qt::LeftButton);
        QPointer<frmHeaders> headers = h.search->headersWindow();
        QVERIFY(headers);
        QVERIFY(waitActive(headers));
        QCOMPARE(headers->objectName(), QStringLiteral("frmHeaders"));
        QCOMPARE(headers->famAll->title(), QStringLiteral("Double-Click the Paragraph to View"));
        QCOMPARE(headers->findChild<QListWidget*>(QStringLiteral("lstAll")), headers->lstAll);
        QCOMPARE(headers->lstAll->selectionMode(), QAbstractItemView::SingleSelection);
        // The lines must stay in the order of HeaderIDs(), since a row number is what leads to a
        // section. Sorted as text, " Page: 10" would come before " Page: 2".
        QVERIFY(!headers->lstAll->isSortingEnabled());
        QCOMPARE(headers->findChild<QPushButton*>(QStringLiteral("cmdOk"))->text(),
            QStringLiteral("&Go to this text"));
        QCOMPARE(
            headers->findChild<QPushButton*>(QStringLiteral("cmdAll"))->text(), QStringLiteral("&Close"));
        QVERIFY(headers->cmdOk->isDefault());
        QCOMPARE(headers->parentWidget(), h.window.get());
        QVERIFY(!headers->isModal());
        QVERIFY(!(headers->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // Equal minimum and maximum sizes make the window one that cannot be resized.
        QCOMPARE(headers->minimumSize(), headers->maximumSize());
        const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
        // manhattanLength() adds the horizontal and vertical distances, so the 4 pixels are for
        // both together.
        QVERIFY((headers->geometry().center() - screenCentre).manhattanLength() <= 4);
        QCOMPARE(QApplication::focusWidget(), headers->lstAll);
        // Tab goes round in a ring: list, Go to this text, Close, and back to the list.
        QTest::keyClick(headers->lstAll, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), headers->cmdOk);
        QTest::keyClick(headers->cmdOk, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), headers->cmdAll);
        QTest::keyClick(headers->cmdAll, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), headers->lstAll);

        QCOMPARE(
            headers->windowTitle(), QStringLiteral("All headers from current page onward (7 displayed)"));
        // Without its leading blanks, the first body reaches exactly 70 characters at the end of
        // "nor", so the dots follow the word directly.
        QCOMPARE(entries(headers).value(0),
            QStringLiteral(
                " Page: 1  Blessed is the man that walketh not in the counsel of the ungodly, nor..."));
        QCOMPARE(entries(headers).value(5), QStringLiteral(" Page: 6  ..."));
        QCOMPARE(headers->HeaderIDs(), (std::vector<int> { 1, 2, 3, 4, 5, 6, 7 }));
        QCOMPARE(headers->lstAll->currentRow(), 0);
        QVERIFY(headers->lstAll->item(0)->isSelected());

        // The View menu's entry opens a new one, listed afresh, read without
        // moving the cursor.
        h.standOn(6);
        // Created after standOn(6), so that this move is not counted. Comparing the id alone would
        // not notice a cursor that moved through the sections and came back.
        QSignalSpy moved(&h.cursor(), &RecordCursor::reposition);
        h.window->controls().mnuView[1]->trigger();
        // The old window goes once the event loop runs, so its QPointer has to be waited for.
        QTRY_VERIFY(headers.isNull());
        QVERIFY(h.search->headersWindow());
        QCOMPARE(h.search->headersWindow()->HeaderIDs(), (std::vector<int> { 6, 7 }));
        QCOMPARE(moved.count(), 0);
        QCOMPARE(h.cursor().id(), 6);
        QCOMPARE(h.window->findChildren<frmHeaders*>().size(), 1);
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // The caption depends on the number of lines listed. Exactly 500 remaining sections give the
    // "Only 500" caption although nothing is left out, and 499 do not.
    void limit_data()
    {
        QTest::addColumn<int>("sections");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("caption");
        const QString only = QStringLiteral("Only 500 headers can be shown");
        QTest::newRow("501 from the first") << 501 << 1 << 500 << only;
        QTest::newRow("exactly 500 remaining") << 500 << 1 << 500 << only;
        QTest::newRow("499 remaining")
            << 499 << 1 << 499 << QStringLiteral("All headers from current page onward (499 displayed)");
        // Sections 495 to 501 are 7, counting both ends.
        QTest::newRow("a few pages before the end")
            << 501 << 495 << 7 << QStringLiteral("All headers from current page onward (7 displayed)");
    }
    void limit()
    {
        QFETCH(int, sections);
        QFETCH(int, from);
        QFETCH(int, listed);
        QFETCH(QString, caption);
        SearchHarness h(BookFixture::numbered(sections), 3);
        QVERIFY(h.ready());
        h.standOn(from);
        const QString page = h.page->pageText();
        // A selection in the page serves as a marker: composing the page again would lose it even
        // if the text came out the same.
        QTextCursor selection(h.window->controls().txtMain->document());
        selection.setPosition(2);
        selection.setPosition(6, QTextCursor::KeepAnchor);
        h.window->controls().txtMain->setTextCursor(selection);
        // The spy starts after standOn() has composed the page, so whatever it counts comes from
        // showHeaders().
        QSignalSpy recomposed(h.window->controls().txtMain, &QPlainTextEdit::textChanged);

        frmHeaders* headers = h.search->showHeaders();
        QCOMPARE(headers->windowTitle(), caption);
        QCOMPARE(headers->lstAll->count(), listed);
        QCOMPARE(int(headers->HeaderIDs().size()), listed);
        QCOMPARE(headers->HeaderIDs().front(), from);
        // With ids that run on without a gap, the last is from + listed - 1: for 495 and 7 lines,
        // 501.
        QCOMPARE(headers->HeaderIDs().back(), from + listed - 1);
        // The numbered book has two sections to a page, so the integer division gives page 1 for
        // section 1 and page 248 for section 495.
        QCOMPARE(entries(headers).value(0),
            QStringLiteral(" Page: %1  Section %2 text....").arg((from + 1) / 2).arg(from));
        // The cursor is back where it stood, and the page was not composed again.
        QCOMPARE(h.cursor().id(), from);
        QCOMPARE(recomposed.count(), 0);
        QCOMPARE(h.page->pageText(), page);
        QCOMPARE(h.window->controls().txtMain->textCursor().selectionStart(), 2);
        QCOMPARE(h.window->controls().txtMain->textCursor().selectionEnd(), 6);
        QVERIFY(!h.ctx.flags.gComposing);
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // The list starts with the result's first section, whatever page shows.
    void duringAQueryFromALaterPage()
    {
        SearchHarness h(sectionsOf(headerBodies()));
        QVERIFY(h.ready());
        // The query reports its count in a box, and the answer has to be waiting before it runs.
        h.prompter.expect(MsgAnswer::Ok);
        h.runQuery({ "ungodly" }); // sections 1, 4 and 5
        h.prompter.takeMessages();
        h.cursor().moveNext();
        h.cursor().moveNext();
        // The result is 1, 4, 5, so two steps lead from its first section to 5.
        QCOMPARE(h.cursor().id(), 5);

        frmHeaders* headers = h.search->showHeaders();
        QCOMPARE(headers->windowTitle(), QStringLiteral("Headers from your 'Query' (3 displayed)"));
        QCOMPARE(headers->HeaderIDs(), (std::vector<int> { 1, 4, 5 }));
        QCOMPARE(h.cursor().id(), 5);

        // Going to an entry keeps the query.
        headers->lstAll->setCurrentRow(1);
        QTest::mouseClick(headers->cmdOk, Qt::LeftButton);
        // Row 1 is the second section of the result, 4, and not section 2 of the book.
        QCOMPARE(h.cursor().id(), 4);
        QVERIFY(!h.cursor().sourceIsTable());
        QCOMPARE(h.cursor().recordCount(), 3);
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // After an empty result the source is the whole book again while the
    // flag is still set: the list is the whole book, under the query's caption.
    void inTheEmptyResultState()
    {
        SearchHarness h(sectionsOf(headerBodies()));
        QVERIFY(h.ready());
        h.prompter.expect(MsgAnswer::Ok);
        h.runQuery({ "nowhere" });
        // Both conditions have to hold for the state under test: the flag says query while the
        // cursor's source is the table.
        QVERIFY(h.ctx.flags.gQueryActive && h.cursor().sourceIsTable());
        h.prompter.takeMessages();
        h.standOn(5);
        frmHeaders* headers = h.search->showHeaders();
        QCOMPARE(headers->windowTitle(), QStringLiteral("Headers from your 'Query' (7 displayed)"));
        // The list starts at 1 although the cursor stands on 5. The flag decides where it starts,
        // while the source decides what it holds.
        QCOMPARE(headers->HeaderIDs().front(), 1);
        QCOMPARE(h.cursor().id(), 5);
    }

    // The ways to go to an entry. The rows count from 0, so row 3 leads to section 4.
    void going_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("row");
        QTest::newRow("double-click") << "double-click" << 3;
        QTest::newRow("Go to this text") << "button" << 2;
        QTest::newRow("Enter in the list") << "Enter" << 4;
        // Row 0 is not chosen by the test, so this also shows that a new index has its first line
        // selected and the keyboard in the list.
        QTest::newRow("Enter at once goes to the first") << "Enter" << 0;
    }
    void going()
    {
        QFETCH(QString, how);
        QFETCH(int, row);
        SearchHarness h(sectionsOf(headerBodies()), 2);
        QVERIFY(h.ready());
        QVERIFY(h.show());
        // A text waiting in the find box must not steer the landing: the cursor has to go to the
        // section of the row.
        h.window->controls().txtFind->setText(QStringLiteral("the"));
        QPointer<frmHeaders> headers = h.search->showHeaders();
        QVERIFY(waitActive(headers));
        if (row != 0)
            headers->lstAll->setCurrentRow(row);
        if (how == QLatin1String("double-click")) {
            QListWidget* list = headers->lstAll;
            // visualItemRect() gives viewport coordinates, so the mouse events go to the viewport
            // and not to the list widget itself.
            const QPoint at = list->visualItemRect(list->item(row)).center();
            // A double-click's first press and release, then the second press.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        } else if (how == QLatin1String("button")) {
            QTest::mouseClick(headers->cmdOk, Qt::LeftButton);
        } else {
            QTest::keyClick(headers->lstAll, Qt::Key_Return);
        }
        QTRY_VERIFY(headers.isNull());
        QCOMPARE(h.cursor().id(), row + 1);
        // The first body keeps its leading blanks on the page; they are dropped from the index
        // line alone.
        QVERIFY(h.page->pageText().startsWith(headerBodies()[row].left(20)));
        QTRY_COMPARE(QApplication::activeWindow(), h.window.get());
        // Time for a late activation to show itself. An index still trying to stay in front would
        // beep when the main window takes over.
        QTest::qWait(50);
        QCOMPARE(h.prompter.beeps, 0);
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // Three ways to close the index without going anywhere.
    void closingMovesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Close") << "Close";
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("close box") << "close box";
    }
    void closingMovesNothing()
    {
        QFETCH(QString, how);
        SearchHarness h(sectionsOf(headerBodies()));
        QVERIFY(h.ready());
        h.standOn(3);
        QPointer<frmHeaders> headers = h.search->showHeaders();
        // The chosen line belongs to section 4 while the cursor stands on 3, so a close that also
        // went to the line would be noticed.
        headers->lstAll->setCurrentRow(3);
        if (how == QLatin1String("Close"))
            QTest::mouseClick(headers->cmdAll, Qt::LeftButton);
        else if (how == QLatin1String("Esc"))
            QTest::keyClick(headers->lstAll, Qt::Key_Escape);
        else
            headers->close();
        QTRY_VERIFY(headers.isNull());
        QCOMPARE(h.cursor().id(), 3);
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // The index built ahead while the program is idle is the one shown, and
    // every opening is as new: the lines and caption of the moment, the
    // first line chosen, the list at its top, the keyboard in the list.
    void readyIndexOpensAsNew()
    {
        SearchHarness h(BookFixture::numbered(40), 3);
        QVERIFY(h.ready());
        QVERIFY(h.show());
        // Asks for an index to be built when the program is idle. The wait that follows runs the
        // event loop, which gives it the chance.
        h.search->keepHeadersReady();
        QTRY_VERIFY(h.search->readyHeadersWindow());
        QPointer<frmHeaders> ready = h.search->readyHeadersWindow();
        // Waiting, it is nobody's child and not on screen; its native window is made.
        QVERIFY(ready->isHidden());
        // Until it is shown the window has no parent, so the main window will not delete it and
        // does not list it among its children.
        QVERIFY(!ready->parentWidget());
        QVERIFY(ready->windowHandle());
        QCOMPARE(h.window->findChildren<frmHeaders*>().size(), 0);

        struct Opening {
            int from;
            bool byEnter; // closed by going to its second line, else by Esc
        };
        // The openings list 40, 27 and 3 lines. The waiting window was built before the cursor
        // moved to opening.from, so its lines and caption have to be brought up to date when it is
        // shown.
        for (const Opening opening : { Opening { 1, false }, Opening { 14, true }, Opening { 38, false } }) {
            h.standOn(opening.from);
            const int listed = 40 - opening.from + 1;
            QPointer<frmHeaders> headers = h.search->showHeaders();
            QCOMPARE(headers.data(), ready.data());
            // Showing the window takes it out of the waiting place, which stays empty until
            // another is built.
            QVERIFY(!h.search->readyHeadersWindow());
            QVERIFY(waitActive(headers));
            QCOMPARE(headers->parentWidget(), h.window.get());
            QCOMPARE(h.window->findChildren<frmHeaders*>().size(), 1);
            QCOMPARE(headers->windowTitle(),
                QStringLiteral("All headers from current page onward (%1 displayed)").arg(listed));
            QCOMPARE(int(headers->HeaderIDs().size()), listed);
            QCOMPARE(headers->HeaderIDs().front(), opening.from);
            QCOMPARE(entries(headers).value(0),
                QStringLiteral(" Page: %1  Section %2 text....")
                    .arg((opening.from + 1) / 2)
                    .arg(opening.from));
            QCOMPARE(headers->lstAll->currentRow(), 0);
            QCOMPARE(headers->lstAll->selectedItems(), QList<QListWidgetItem*> { headers->lstAll->item(0) });
            QCOMPARE(headers->lstAll->verticalScrollBar()->value(), 0);
            QCOMPARE(QApplication::focusWidget(), headers->lstAll);
            QCOMPARE(headers->lstAll->accessibleName(), QStringLiteral("Headers"));
            const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
            QVERIFY((headers->geometry().center() - screenCentre).manhattanLength() <= 4);

            // The reader moves about in it, by keyboard, before it goes.
            QTest::keyClick(headers->lstAll, Qt::Key_End);
            // Moving to the last line and round the buttons leaves marks of use behind, which the
            // next opening must not show.
            QCOMPARE(headers->lstAll->currentRow(), listed - 1);
            QTest::keyClick(headers->lstAll, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), headers->cmdOk);
            QTest::keyClick(headers->cmdOk, Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), headers->lstAll);
            if (opening.byEnter) {
                QTest::keyClick(headers->lstAll, Qt::Key_Home);
                // Home and then Down choose row 1 from wherever the list stood, so the opening at
                // 14 goes to section 15.
                QTest::keyClick(headers->lstAll, Qt::Key_Down);
                QTest::keyClick(headers->lstAll, Qt::Key_Return);
                QTRY_VERIFY(headers.isNull());
                QCOMPARE(h.cursor().id(), opening.from + 1);
            } else {
                QTest::keyClick(headers->lstAll, Qt::Key_Escape);
                QTRY_VERIFY(headers.isNull());
                QCOMPARE(h.cursor().id(), opening.from);
            }
            // The next one is built while the reader reads on.
            QTRY_VERIFY(h.search->readyHeadersWindow());
            QVERIFY(h.search->readyHeadersWindow() != ready.data());
            // The tracked pointer moves on to the replacement, which the next round expects
            // showHeaders() to hand out.
            ready = h.search->readyHeadersWindow();
            QVERIFY(ready->isHidden());
        }
        QCOMPARE(h.prompter.beeps, 0);
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // Opened again while one is open: the open one goes, the ready one
    // comes, and a third is built once the second is gone.
    void readyIndexOpenedTwice()
    {
        SearchHarness h(sectionsOf(headerBodies()));
        QVERIFY(h.ready());
        QVERIFY(h.show());
        h.search->keepHeadersReady();
        QTRY_VERIFY(h.search->readyHeadersWindow());
        QPointer<frmHeaders> first = h.search->showHeaders();
        QVERIFY(waitActive(first));
        h.standOn(4);
        h.window->controls().mnuView[1]->trigger();
        QTRY_VERIFY(first.isNull());
        QPointer<frmHeaders> second = h.search->headersWindow();
        QVERIFY(second);
        QVERIFY(waitActive(second));
        // The second index was built ahead while the cursor was elsewhere, yet it lists from
        // section 4, where the reader stands now.
        QCOMPARE(second->HeaderIDs(), (std::vector<int> { 4, 5, 6, 7 }));
        QCOMPARE(h.window->findChildren<frmHeaders*>().size(), 1);
        // The replacement is waited for after the first window has gone and the second is in use.
        QTRY_VERIFY(h.search->readyHeadersWindow());
        QCOMPARE(h.prompter.beeps, 0);
    }

    // The search goes (the program ends) with an index ready and one open:
    // the ready one goes with it; the open one stays its owner's.
    void readyIndexAtTheEnd()
    {
        SearchHarness h(sectionsOf(headerBodies()));
        QVERIFY(h.ready());
        QVERIFY(h.show());
        h.search->keepHeadersReady();
        // Builds the index at once, without waiting for the program to be idle; the pointers are
        // checked below with no event loop run in between. It is called again after showHeaders(),
        // which has used up the first one.
        h.search->readyHeaders();
        QPointer<frmHeaders> open = h.search->showHeaders();
        h.search->readyHeaders();
        QPointer<frmHeaders> ready = h.search->readyHeadersWindow();
        QVERIFY(open && ready && open != ready);
        h.search.reset();
        // Checked without waiting: the waiting window is deleted together with the search and not
        // left to the event loop.
        QVERIFY(ready.isNull());
        // The open index survives because the main window became its parent when it was shown.
        QVERIFY(open);
        QCOMPARE(open->parentWidget(), h.window.get());
    }

    // Going needs a selected line. Without one, the button and Enter do nothing and the index
    // stays open.
    void goingWithoutASelection()
    {
        SearchHarness h(sectionsOf(headerBodies()));
        QVERIFY(h.ready());
        h.standOn(2);
        QPointer<frmHeaders> headers = h.search->showHeaders();
        // clearSelection() leaves the current row where it was, so this tells apart code that goes
        // by the selection from code that goes by the current row.
        headers->lstAll->clearSelection();
        QTest::mouseClick(headers->cmdOk, Qt::LeftButton);
        QTest::keyClick(headers->lstAll, Qt::Key_Return);
        // Lets queued events run, so that a close put off until then would show in the check
        // below.
        QCoreApplication::processEvents();
        QVERIFY(headers && headers->isVisible());
        QCOMPARE(h.cursor().id(), 2);
    }
};

CORVESSA_TEST(TestHeaders)
#include "tst_headers.moc"
