// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppContext.h"
#include "Book.h"
#include "BookFixture.h"
#include "NoteKeeper.h"
#include "PageView.h"
#include "RecordCursor.h"
#include "ScriptedPrompter.h"
#include "TestMain.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QWidget>
#include <memory>

namespace {
// The window parts the reading view works on, over a fixture book.
struct Harness {
    // The three text boxes are children of the window, which deletes them. The database name is
    // set before the view exists, and the view before the keeper, which takes a reference to it.
    // The font callback captures this, so a Harness has to stay where it was built.
    explicit Harness(const std::vector<FixtureSection>& sections)
        : book(sections)
    {
        ctx.prompter = &prompter;
        txtMain = new QPlainTextEdit(&window);
        txtNote = new QPlainTextEdit(&window);
        txtFind = new QLineEdit(&window);
        cursor.setDatabaseName(book.path());
        view = std::make_unique<PageView>(
            ctx, reading, PageWidgets { &window, txtMain, txtFind, [this] { ++fontsApplied; } });
        keeper = std::make_unique<NoteKeeper>(ctx, reading, *view, NoteWidgets { txtNote });
    }

    // The order of the members matters: they are destroyed in reverse, so the keeper goes before
    // the view it refers to, and both go before the window, the context and the book.
    BookFixture book;
    AppContext ctx;
    ScriptedPrompter prompter;
    QWidget window;
    QPlainTextEdit* txtMain;
    QPlainTextEdit* txtNote;
    QLineEdit* txtFind;
    Book reading;
    // A reference into reading, so reading must be declared above it to be constructed first.
    RecordCursor& cursor = reading.cursor();
    std::unique_ptr<PageView> view;
    std::unique_ptr<NoteKeeper> keeper; // the note box follows the page
    int fontsApplied = 0;
};

// Twelve numbered sections with two exceptions: the first has a note, for the note box, and the
// fifth has no label, for the caption without one.
std::vector<FixtureSection> labelledBook()
{
    auto sections = BookFixture::numbered(12);
    sections[0].note = QStringLiteral("First note");
    sections[4].roman = QString();
    return sections;
}
}

// Each test builds its own Harness, so flags, settings and messages do not leak between them. The
// usual course is to set the display options, open the view, move the cursor, and then read the
// page text, the caption and the cursor's position, since a move of the cursor composes the page
// anew.
class TestPageView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstPage()
    {
        Harness h(labelledBook());
        QVERIFY(h.view->open());
        // The composed text keeps CR LF breaks, while the text box below gives the same page back
        // with single line feeds.
        QCOMPARE(h.view->pageText(),
            QStringLiteral("Section 1 text.\r\n\r\nSection 2 text.\r\n\r\nSection 3 text.\r\n\r\nSection 4 "
                           "text.\r\n\r\n"));
        QCOMPARE(h.txtMain->toPlainText(),
            QStringLiteral("Section 1 text.\n\nSection 2 text.\n\nSection 3 text.\n\nSection 4 text.\n\n"));
        // The caption's last page is that of the section after the page.
        QCOMPARE(h.window.windowTitle(), QStringLiteral("Corvessa - Section: 1  pp.1-3"));
        QCOMPARE(h.cursor.id(), 1);
        // The keeper fills the note box from the section the page starts on, without a call from
        // the test.
        QCOMPARE(h.txtNote->toPlainText(), QStringLiteral("First note"));
        QVERIFY(h.prompter.messages.isEmpty());
    }

    void sectionsPerPage_data()
    {
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("startId");
        QTest::addColumn<int>("lastShown");
        QTest::addColumn<QString>("caption");
        // Sections 1 and 2 are both on page 1, so the caption stays at p.1; starting from section
        // 2, the next one is on page 2 and the caption becomes pp.1-2.
        QTest::newRow("one section, same page next") << 1 << 1 << 1 << "Corvessa - Section: 1  p.1";
        QTest::newRow("one section, next on another page") << 1 << 2 << 2 << "Corvessa - Section: 1  pp.1-2";
        QTest::newRow("ten sections") << 10 << 1 << 10 << "Corvessa - Section: 1  pp.1-6";
        // Only three of the four sections asked for are left, and with none after them the caption
        // ends on the page of section 12 itself.
        QTest::newRow("end of the book") << 4 << 10 << 12 << "Corvessa - Section: 2  pp.5-6";
        QTest::newRow("last section alone") << 4 << 12 << 12 << "Corvessa - Section: 3  p.6";
        // The page holds sections 5 and 6, and the 4 in pp.3-4 comes from section 7.
        QTest::newRow("no label") << 2 << 5 << 6 << "Corvessa  pp.3-4";
    }
    void sectionsPerPage()
    {
        QFETCH(int, perPage);
        QFETCH(int, startId);
        QFETCH(int, lastShown);
        QFETCH(QString, caption);
        Harness h(labelledBook());
        h.ctx.display().ParagraphsPerPage = qint16(perPage);
        QVERIFY(h.view->open());
        // The view is already open, so this move makes it compose a second page, the one checked
        // below.
        h.cursor.findFirst(QStringLiteral("ID = %1").arg(startId));
        const QString text = h.view->pageText();
        QVERIFY(text.startsWith(QStringLiteral("Section %1 text.").arg(startId)));
        QVERIFY(text.endsWith(QStringLiteral("Section %1 text.\r\n\r\n").arg(lastShown)));
        // Each section ends in one double break, so their number is the number of sections: 10 to
        // 12 gives 3.
        QCOMPARE(text.count(QStringLiteral("\r\n\r\n")), lastShown - startId + 1);
        QCOMPARE(h.window.windowTitle(), caption);
        QCOMPARE(h.cursor.id(), startId); // back on the page's first section
    }

    void compositionReadsWithoutMoving()
    {
        Harness h(labelledBook());
        h.ctx.display().ParagraphsPerPage = 4;
        QVERIFY(h.view->open());
        // The spies are made after open(), so that the first composition is not counted.
        QSignalSpy moved(&h.cursor, &RecordCursor::reposition);
        QSignalSpy changed(h.txtMain, &QPlainTextEdit::textChanged);
        h.cursor.moveNext();
        // The page is read without moving the cursor: one move, one
        // reposition, and the page box filled once, with the new page.
        QCOMPARE(moved.count(), 1);
        QCOMPARE(changed.count(), 1);
        QVERIFY(h.view->pageText().startsWith(QStringLiteral("Section 2 text.")));
        QCOMPARE(h.cursor.id(), 2);
        // The flag must be down again once the page is built.
        QVERIFY(!h.ctx.flags.gComposing);
    }

    void lengthBoundary_data()
    {
        QTest::addColumn<int>("builtLength");
        QTest::addColumn<bool>("cut");
        QTest::newRow("31500 is kept") << 31500 << false;
        QTest::newRow("31501 is cut") << 31501 << true;
    }
    void lengthBoundary()
    {
        QFETCH(int, builtLength);
        QFETCH(bool, cut);
        // One section per page: its body plus the four characters of its breaks.
        std::vector<FixtureSection> sections { { 1, QString(builtLength - 4, QLatin1Char('x')), {}, {} },
            { 2, QStringLiteral("next"), {}, {} } };
        Harness h(sections);
        // Keeps the second section out of the page, so that its length is exactly builtLength.
        h.ctx.display().ParagraphsPerPage = 1;
        QVERIFY(h.view->open());
        // An uncut page is exactly builtLength long. A cut one is longer despite the lost text,
        // because the warning is added: 31501 units become 31500 plus the notice.
        QCOMPARE(h.view->pageText().size() > builtLength, cut);
        QCOMPARE(h.view->pageText().contains(QStringLiteral("WARNING: You requested more than 32,000")), cut);
    }

    void findTextHighlight_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionLength");
        // Positions are those of the text box, where a break is one character: "Section 1 text."
        // is 15 and the two breaks make 17. Counted in the CR LF text it would be 19.
        QTest::newRow("second section") << "section 2" << 17 << 9;
        // A match at the very start gives no highlight, even though the word occurs again in later
        // sections.
        QTest::newRow("at the first character") << "section" << 0 << 0;
        QTest::newRow("one character") << "2" << 0 << 0;
    }
    void findTextHighlight()
    {
        QFETCH(QString, find);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        Harness h(labelledBook());
        h.txtFind->setText(find);
        QVERIFY(h.view->open());
        const QTextCursor selection = h.txtMain->textCursor();
        QCOMPARE(selection.selectionStart(), selectionStart);
        QCOMPARE(selection.selectedText().size(), selectionLength);
        // The search ignores case, so the selected text may differ from the find text in its
        // capitals. Without a selection there is nothing to compare.
        if (selectionLength)
            QCOMPARE(selection.selectedText().toLower(), find.toLower());
    }

    void failedFinds()
    {
        Harness h(labelledBook());
        QVERIFY(h.view->open());
        h.cursor.findFirst(QStringLiteral("ID = 3"));

        // Silent: no message, no composition, and the flag tells the caller.
        h.ctx.flags.gSilentFind = true;
        // This spy stays in place to the end of the test, so the counts below add up over all
        // three moves.
        QSignalSpy changed(h.txtMain, &QPlainTextEdit::textChanged);
        h.cursor.findFirst(QStringLiteral("page = 99"));
        QVERIFY(!h.ctx.flags.gRepositioned);
        QCOMPARE(changed.count(), 0);
        QVERIFY(h.prompter.messages.isEmpty());
        h.ctx.flags.gSilentFind = false;

        // Reported, then the page is composed from where the cursor stands:
        // the same page, so the box keeps its text and layout, and only what
        // setting the text would reset is reset.
        QTextCursor inside(h.txtMain->document());
        // A selection from 5 to 9 gives the reset something to undo; with the caret already at the
        // start the checks below would prove nothing.
        inside.setPosition(5);
        inside.setPosition(9, QTextCursor::KeepAnchor);
        h.txtMain->setTextCursor(inside);
        const QString before = h.txtMain->toPlainText();
        // The answer has to be queued before the search that raises the message.
        h.prompter.expect(MsgAnswer::Ok);
        h.cursor.findNext(QStringLiteral("body LIKE '*nowhere*'"));
        QCOMPARE(h.prompter.last().text, QStringLiteral("No more text found with your attributes."));
        QCOMPARE(h.prompter.last().icon, MsgIcon::Information);
        QVERIFY(h.ctx.flags.gRepositioned);
        QVERIFY(h.view->pageText().startsWith(QStringLiteral("Section 3 text.")));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(h.txtMain->toPlainText(), before);
        QCOMPARE(h.txtMain->textCursor().position(), 0);
        QVERIFY(!h.txtMain->textCursor().hasSelection());
        QCOMPARE(h.txtMain->verticalScrollBar()->value(), 0);

        // A page of other text is set anew.
        h.cursor.moveNext();
        // The first change since the spy was made: neither failed search touched the text.
        QCOMPARE(changed.count(), 1);
        QVERIFY(h.view->pageText().startsWith(QStringLiteral("Section 4 text.")));
    }

    void emptyQueryReturnsToTheBook()
    {
        Harness h(labelledBook());
        QVERIFY(h.view->open());
        h.ctx.flags.gQueryActive = true;
        h.prompter.expect(MsgAnswer::Ok);
        // No body matches, so refresh() finds the query empty, reports it once and falls back to
        // the whole table.
        h.cursor.setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE \"*nowhere*\""));
        h.cursor.refresh();
        QCOMPARE(h.prompter.takeMessages().size(), 1);
        QCOMPARE(h.cursor.recordSource(), QStringLiteral("tblMain"));
        QCOMPARE(h.cursor.recordCount(), 12);
        QVERIFY(h.ctx.flags.gQueryActive); // cleared only by UnQuery
        // The query flag is still set, so the caption names one page, where the same page outside
        // a query reads pp.1-3.
        QCOMPARE(h.window.windowTitle(), QStringLiteral("Corvessa - Section: 1  p.1"));
    }

    void emptyBookStops()
    {
        Harness h({});
        // A book without sections still opens, with no message, and the caption is the bare
        // program name.
        QVERIFY(h.view->open());
        QVERIFY(h.prompter.messages.isEmpty());
        QCOMPARE(h.window.windowTitle(), QStringLiteral("Corvessa"));
    }

    void applyDisplaySettingsRecomposes()
    {
        Harness h(labelledBook());
        QVERIFY(h.view->open());
        h.ctx.display().ParagraphsPerPage = 2;
        h.view->ApplyDisplaySettings();
        // The count is 1 after both calls, so opening the view does not run the font callback and
        // applying the settings runs it once.
        QCOMPARE(h.fontsApplied, 1);
        QCOMPARE(h.view->pageText().count(QStringLiteral("\r\n\r\n")), 2);
    }

    void unreadableBook()
    {
        Harness h(labelledBook());
        // Changed after the Harness is built but before open(), which is where the missing file
        // must be noticed.
        h.cursor.setDatabaseName(h.book.folder() + QStringLiteral("/missing.mdb"));
        h.prompter.expect(MsgAnswer::Ok);
        QVERIFY(!h.view->open());
        QCOMPARE(h.prompter.last().icon, MsgIcon::Critical);
        QVERIFY(h.prompter.last().text.contains(QStringLiteral("missing.mdb")));
    }
};

CORVESSA_TEST(TestPageView)
#include "tst_pageview.moc"
