// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookmarkSlots.h"
#include "NotesHarness.h"
#include "TestMain.h"

#include <QMenu>

namespace {
const QString kNoMoreText = QStringLiteral("No more text found with your attributes.");

// Nine bookmarks on sections 8, 7, ..., 1 of a numbered book.
Bookmarks nineBookmarks()
{
    Bookmarks slots;
    for (int n = 0; n < 9; ++n) {
        const int id = 9 - n;
        slots[size_t(n)]
            = slotFor(id, QStringLiteral("mark %1").arg(n), QString::number((id + 4) / 5), (id + 1) / 2);
    }
    return slots;
}

QStringList visibleEntries(NotesHarness& h)
{
    QStringList entries;
    for (int i = 3; i <= 11; ++i) {
        if (h.entry(i)->isVisible())
            entries << QStringLiteral("%1:%2").arg(i).arg(h.entry(i)->text());
    }
    return entries;
}
}

class TestBookmarkMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuWithoutBookmarks()
    {
        NotesHarness h(BookFixture::numbered(12));
        QVERIFY(h.loaded && h.opened);
        QCOMPARE(h.entry(0)->text(), QStringLiteral("&Add Bookmark"));
        QCOMPARE(h.entry(0)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
        QCOMPARE(h.entry(1)->text(), QStringLiteral("&Edit/Remove BookMarks"));
        QVERIFY(h.entry(2)->isSeparator());
        QVERIFY(visibleEntries(h).isEmpty());
        for (int i = 3; i <= 11; ++i)
            QCOMPARE(h.entry(i)->text(), QString());

        // The separator under the two commands is drawn even with no bookmark after it.
        auto* menu = h.window->findChild<QMenu*>(QStringLiteral("menuBookMark"));
        QVERIFY(menu);
        menu->ensurePolished();
        QVERIFY(h.entry(2)->isVisible());
        QVERIFY(menu->actionGeometry(h.entry(2)).height() > 0);
        QVERIFY(menu->actionGeometry(h.entry(1)).bottom() < menu->actionGeometry(h.entry(2)).bottom());
    }

    // What the reader sees of the separator with no bookmark under it: a line
    // of its own, with the menu's background between it and the popup's frame.
    void separatorIsDrawnApartFromTheFrame()
    {
        NotesHarness h(BookFixture::numbered(12));
        QVERIFY(h.loaded && h.opened);
        QVERIFY(h.show());
        auto* menu = h.window->findChild<QMenu*>(QStringLiteral("menuBookMark"));
        QVERIFY(menu);
        menu->popup(h.window->mapToGlobal(QPoint(40, 40)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QImage shot = menu->grab().toImage();
        const QRect separator = menu->actionGeometry(h.entry(2));
        const QRect above = menu->actionGeometry(h.entry(1));
        menu->hide();
        QVERIFY(separator.top() > above.top());

        // Right of the entry's text, within the line's length.
        const int x = separator.right() - 12;
        const int background = qGray(shot.pixel(x, above.top() + 1));
        const auto differs = [&](int y) { return std::abs(qGray(shot.pixel(x, y)) - background) > 12; };
        int line = -1;
        for (int y = above.bottom() + 1; y <= separator.bottom() && line < 0; ++y) {
            if (differs(y))
                line = y;
        }
        QVERIFY2(line >= 0, "no line is drawn in the separator's place");
        int gap = 0;
        int y = line + 1;
        for (; y < shot.height() && !differs(y); ++y)
            ++gap;
        QVERIFY2(y < shot.height(), "the popup has no frame below the separator");
        QVERIFY2(gap >= 3, qPrintable(QStringLiteral("%1 pixel(s) between the line and the frame").arg(gap)));
    }

    void entriesOfTheLoadedBookmarks()
    {
        Bookmarks slots;
        slots[0] = slotFor(3, QStringLiteral("Morning"), QStringLiteral("1"), 2);
        slots[1] = slotFor(8, QStringLiteral("x"), QStringLiteral("2"), 4); // one character is enough
        slots[2] = slotFor(5, QStringLiteral("No label"), QStringLiteral(" "), 3);
        slots[3] = slotFor(9, QStringLiteral("Salt & light"), QStringLiteral("2"), 5);
        // Pasted: a tab would put the rest in the shortcut column, a line
        // separator make the entry two lines.
        slots[5] = slotFor(10, QStringLiteral("tab\there\u2028next line"), QStringLiteral("3"), 5);
        slots[9] = slotFor(1, QStringLiteral("never shown"), QStringLiteral("1"), 1);
        NotesHarness h(BookFixture::numbered(12), slots);
        QVERIFY(h.loaded && h.opened);
        QCOMPARE(visibleEntries(h),
            QStringList(
                { "3:1 Morning", "4:2 x", "5:  No label", "6:2 Salt && light", "8:3 tab here next line" }));
        // The reader's "&" shows as typed, not as a mnemonic.
        QCOMPARE(QAction(h.entry(6)->text()).iconText(), QStringLiteral("2 Salt & light"));

        // Rebuilding follows the slots as they are now.
        h.bookmarks()[1] = BookmarkSlot {};
        h.bookmarks()[4] = slotFor(2, QStringLiteral("late"), QStringLiteral("1"), 1);
        h.notes->CreateMenu();
        QCOMPARE(visibleEntries(h),
            QStringList({ "3:1 Morning", "5:  No label", "6:2 Salt && light", "7:1 late",
                "8:3 tab here next line" }));
        QCOMPARE(h.entry(4)->text(), QString());
    }

    // Every entry jumps to its own bookmark, the last two as well.
    void eachEntryJumpsToItsSection()
    {
        NotesHarness h(BookFixture::numbered(12), nineBookmarks());
        QVERIFY(h.loaded && h.opened);
        QCOMPARE(visibleEntries(h).size(), 9);
        h.standOn(12);
        for (int entry = 3; entry <= 11; ++entry) {
            h.entry(entry)->trigger();
            const int id = 9 - (entry - 3);
            QCOMPARE(h.cursor().id(), id);
            QVERIFY(h.page->pageText().startsWith(QStringLiteral("Section %1 text.").arg(id)));
        }
        QVERIFY(h.prompter.messages.isEmpty());
    }

    void jumpTakesTheIdWithoutItsBlanks()
    {
        Bookmarks slots;
        slots[0] = BookmarkSlot { QStringLiteral("padded"), QStringLiteral("2"), QStringLiteral("4"),
            QStringLiteral("  7 ") };
        NotesHarness h(BookFixture::numbered(12), slots);
        QVERIFY(h.loaded && h.opened);
        h.entry(3)->trigger();
        QCOMPARE(h.cursor().id(), 7);
    }

    // While a query hides the bookmarked section, the jump is a failed find:
    // the reading view says so and the page stays.
    void sectionHiddenByAQuery()
    {
        Bookmarks slots;
        slots[0] = slotFor(2, QStringLiteral("early"), QStringLiteral("1"), 1);
        slots[1] = slotFor(10, QStringLiteral("later"), QStringLiteral("2"), 5);
        NotesHarness h(BookFixture::numbered(12), slots);
        QVERIFY(h.loaded && h.opened);
        h.ctx.flags.gQueryActive = true;
        h.cursor().setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE ID >= 5"));
        h.cursor().refresh();
        h.standOn(6);

        h.prompter.expect(MsgAnswer::Ok);
        h.entry(3)->trigger();
        QCOMPARE(h.prompter.texts(), QStringList { kNoMoreText });
        QCOMPARE(h.cursor().id(), 6);
        QVERIFY(h.page->pageText().startsWith(QStringLiteral("Section 6 text.")));

        h.entry(4)->trigger(); // in the query's sections: found there
        QCOMPARE(h.cursor().id(), 10);
        QVERIFY(!h.cursor().sourceIsTable());
    }

    void bookmarkOnARecordNoLongerInTheBook()
    {
        Bookmarks slots;
        slots[0] = slotFor(40, QStringLiteral("gone"), QStringLiteral("8"), 20);
        NotesHarness h(BookFixture::numbered(12), slots);
        QVERIFY(h.loaded && h.opened);
        h.standOn(3);
        h.prompter.expect(MsgAnswer::Ok);
        h.entry(3)->trigger();
        // Bookmarks are kept apart from the book, so one may be another book's: it says so.
        QCOMPARE(h.prompter.texts(),
            QStringList {
                QStringLiteral("The bookmark \"gone\" is for a section that is not in the open book "
                               "(record ID 40); it may belong to another book. Use the BOOKMARK "
                               "menu to remove it.") });
        QCOMPARE(h.prompter.last().icon, MsgIcon::Exclamation);
        QCOMPARE(h.cursor().id(), 3);
    }

    // The slots come from a settings file anyone can edit: an ID that is not
    // a whole number is refused, never read as criteria.
    void damagedIdIsRefused_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("criteria after the number") << "7 OR ID = 1";
        QTest::newRow("a word") << "seven";
        QTest::newRow("empty") << "";
        QTest::newRow("a fraction") << "7.5";
    }
    void damagedIdIsRefused()
    {
        QFETCH(QString, id);
        Bookmarks slots;
        slots[0] = BookmarkSlot { QStringLiteral("odd"), QStringLiteral("2"), QStringLiteral("4"), id };
        NotesHarness h(BookFixture::numbered(12), slots);
        QVERIFY(h.loaded && h.opened);
        h.standOn(3);
        h.prompter.expect(MsgAnswer::Ok);
        h.entry(3)->trigger();
        QCOMPARE(h.prompter.messages.size(), 1);
        QCOMPARE(h.prompter.last().icon, MsgIcon::Exclamation);
        QVERIFY(h.prompter.last().text.startsWith(QStringLiteral("This bookmark does not name a section")));
        QCOMPARE(h.cursor().id(), 3);
    }

    void leadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("number");
        QTest::newRow("plain") << "137" << qint64(137);
        QTest::newRow("blanks first") << "  42" << qint64(42);
        QTest::newRow("letters after") << "12abc" << qint64(12);
        QTest::newRow("emptied slot") << "-1" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("a word") << "abc" << qint64(0);
    }
    void leadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(qint64, number);
        QCOMPARE(BookmarkSlots::leadingNumber(text), number);
    }
};

CORVESSA_TEST(TestBookmarkMenu)
#include "tst_bookmarkmenu.moc"
