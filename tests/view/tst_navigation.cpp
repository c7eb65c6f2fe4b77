// SPDX-License-Identifier: GPL-3.0-or-later
#include "NavHarness.h"
#include "TestMain.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

namespace {
// Drives the main window's own ways of moving and setting the page: the scroll bar, the section
// list, the Sections-per-page and font size menus, and the notice that display settings have
// changed. Each test builds a fresh harness, acts on a control as the reader would or sets a flag
// by hand, then compares the cursor's section id, the page text and the control's state. The flags
// in the harness's context are shared with the program code, so a test that raises one to stage a
// situation has to lower it before staging the next.
const QString kUnQueryMessage = QStringLiteral(
    "Please press the UnQuery button to return all the paragraphs back before using this tool.");
// The section list refuses on the query flag alone. The scroll bar, whose message stands above,
// refuses only while the cursor is also off the table, as afterAnEmptyQuery() shows.
const QString kInQueryMessage
    = QStringLiteral("You can't use this tool in a query. Press the UnQuery button if need be.");

// Gives the indexes of all checked items, so one comparison proves both that the right mark is set
// and that no other is left. Empty slots in the array are passed over. In mnuPara the index is the
// number of sections per page; in mnuFont it is the item's place in the menu.
QList<int> checkedItems(const auto& actions)
{
    QList<int> checked;
    for (size_t i = 0; i < actions.size(); ++i) {
        if (actions[i] && actions[i]->isChecked())
            checked.append(int(i));
    }
    return checked;
}
}

class TestNavigation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The last column counts the pages tried. Page 4 takes four finds, on 4, 5, 6 and 7. Page 20
    // takes eleven and lands on 30 with the last, while 19 spends its eleven on 19 to 29 and finds
    // nothing.
    void pageSearch_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("landsOn"); // 0: the page stays
        QTest::addColumn<int>("finds");
        QTest::newRow("a section begins on the page") << 8 << 6 << 1;
        QTest::newRow("first section of the page") << 12 << 7 << 1;
        QTest::newRow("three pages on") << 4 << 5 << 4;
        QTest::newRow("ten pages on, the last try") << 20 << 9 << 11;
        QTest::newRow("eleven pages on is too far") << 19 << 0 << 11;
        QTest::newRow("beyond the book's last page") << 300 << 0 << 11;
    }
    // Setting the bar's value starts the search at that page, and it ends before setValue()
    // returns, so the checks need no waiting.
    void pageSearch()
    {
        QFETCH(int, page);
        QFETCH(int, landsOn);
        QFETCH(int, finds);
        NavHarness h(gappedBook());
        QVERIFY(h.loaded && h.opened);
        h.standOn(3);
        // Kept to show that a search without a hit leaves the window title as it was.
        const QString caption = h.window->windowTitle();

        // Counts the cursor's moves while the silent-find flag is up. A miss counts as well as a
        // hit, which is how the rows can expect 11 finds where nothing is found.
        int findsSeen = 0;
        connect(&h.cursor(), &RecordCursor::reposition, this, [&] {
            // A find that lands composes; the composition's own moves are not finds.
            if (h.ctx.flags.gSilentFind && !h.ctx.flags.gComposing)
                ++findsSeen;
        });
        h.window->controls().hsbMain->setValue(page);

        QCOMPARE(findsSeen, finds);
        QCOMPARE(h.cursor().id(), landsOn ? landsOn : 3);
        QVERIFY(h.page->pageText().startsWith(QStringLiteral("Section %1 ").arg(landsOn ? landsOn : 3)));
        if (!landsOn)
            QCOMPARE(h.window->windowTitle(), caption);
        // This flag tells a landing from a miss; the silent-find flag below must be down again
        // after either.
        QCOMPARE(h.ctx.flags.gRepositioned, landsOn != 0);
        QVERIFY(!h.ctx.flags.gSilentFind);
        QVERIFY(h.prompter.messages.isEmpty());
        // The bar keeps the page asked for, not the one found: a request for 4 shows page 7 but
        // leaves the bar at 4.
        QCOMPARE(h.window->controls().hsbMain->value(), page);
    }

    // The query is staged by hand, with both the flag raised and the cursor's source changed, as
    // the bar's refusal depends on both.
    void scrollBarRefusesDuringAQuery()
    {
        NavHarness h(gappedBook());
        QVERIFY(h.loaded && h.opened);
        h.ctx.flags.gQueryActive = true;
        // The question mark stands for exactly one character, so "page 12." matches and "page 1."
        // does not. That leaves sections 7 and 8, with the cursor on 7.
        h.cursor().setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*page 1?.*'"));
        h.cursor().refresh();
        QCOMPARE(h.cursor().id(), 7);

        h.prompter.expect(MsgAnswer::Ok);
        // A page step is 5, so the bar goes from 1 to 6 before the refusal.
        h.window->controls().hsbMain->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(h.prompter.last().text, kUnQueryMessage);
        QCOMPARE(h.prompter.last().icon, MsgIcon::Information);
        QCOMPARE(h.prompter.last().buttons, MsgButtons::Ok);
        QCOMPARE(h.window->controls().hsbMain->value(), 6); // the reader's value stays
        QCOMPARE(h.cursor().id(), 7);
        QVERIFY(!h.ctx.flags.gSilentFind);
    }

    // The refusal's box takes the mouse: a press on the bar's arrow must end
    // with the one box, not step on under it and bring one at each step.
    void scrollBarPressEndsAtTheRefusal()
    {
        NavHarness h(gappedBook());
        // The window has to be shown so that the bar has its real size, from which the arrow's
        // place is worked out.
        QVERIFY(h.loaded && h.opened && h.show());
        h.ctx.flags.gQueryActive = true;
        h.cursor().setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*page 1?.*'"));
        h.cursor().refresh();
        QScrollBar* bar = h.window->controls().hsbMain;
        // The right arrow: a square button at the bar's right end.
        const QPoint arrow(bar->width() - bar->height() / 2, bar->height() / 2);
        const int before = bar->value();

        h.prompter.expect(MsgAnswer::Ok);
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, arrow);
        QTest::qWait(800); // past the repeat's start
        QCOMPARE(h.prompter.takeMessages().size(), 1);
        // One step for the press and none from the repeat, although the button is still held down
        // here.
        QCOMPARE(bar->value(), before + 1);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, arrow);
        QCOMPARE(h.cursor().id(), 7);
    }

    // Each key moves the page as the bar's arrows point; the bar shows that
    // it has the focus.
    void scrollBarKeys_data()
    {
        // The bar starts at 8 with a single step of 1 and a page step of 5, so Page Down gives 13.
        // On this horizontal bar Down acts as Right and Up as Left. Home and End go to the ends of
        // the range, 1 and 305.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("value");
        QTest::newRow("Right") << int(Qt::Key_Right) << 9;
        QTest::newRow("Left") << int(Qt::Key_Left) << 7;
        QTest::newRow("Down") << int(Qt::Key_Down) << 9;
        QTest::newRow("Up") << int(Qt::Key_Up) << 7;
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 13;
        QTest::newRow("End") << int(Qt::Key_End) << 305;
        QTest::newRow("Home") << int(Qt::Key_Home) << 1;
    }

    void scrollBarKeys()
    {
        QFETCH(int, key);
        QFETCH(int, value);
        NavHarness h(gappedBook());
        QVERIFY(h.loaded && h.opened && h.show());
        QScrollBar* bar = h.window->controls().hsbMain;
        bar->setValue(8);
        // The picture is taken before the bar has the focus; any difference from the later one
        // shows that the focus is visible.
        const QImage unfocused = bar->grab().toImage();
        bar->setFocus(Qt::TabFocusReason); // the style marks a focus the keyboard moved
        QTRY_VERIFY(bar->hasFocus());
        QVERIFY(bar->grab().toImage() != unfocused);

        QTest::keyClick(bar, Qt::Key(key));
        QCOMPARE(bar->value(), value);
    }

    void afterAnEmptyQuery()
    {
        // The empty result takes the cursor back to the table while the
        // query flag stays up: the scroll bar works, the section list refuses.
        NavHarness h(gappedBook());
        QVERIFY(h.loaded && h.opened);
        h.ctx.flags.gQueryActive = true;
        // The cursor reports the empty result during refresh(), so the answer has to be ready
        // before then.
        h.prompter.expect(MsgAnswer::Ok);
        h.cursor().setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*nowhere*'"));
        h.cursor().refresh();
        QCOMPARE(h.prompter.takeMessages().size(), 1);
        QVERIFY(h.cursor().sourceIsTable());

        // The flag is still up, but the cursor is on the table again, so the bar searches as usual
        // and page 8 leads to section 6.
        h.window->controls().hsbMain->setValue(8);
        QVERIFY(h.prompter.messages.isEmpty());
        QCOMPARE(h.cursor().id(), 6);

        h.prompter.expect(MsgAnswer::Ok);
        // Sets the list just before "12" without a jump, so that the Down key is the reader's
        // choice. Had it not been refused, the cursor would have gone to section 7.
        h.window->controls().cmbGoto->setCurrentIndex(10);
        QTest::keyClick(h.window->controls().cmbGoto, Qt::Key_Down);
        QCOMPARE(h.prompter.last().text, kInQueryMessage);
        QCOMPARE(h.prompter.last().icon, MsgIcon::Exclamation);
        QCOMPARE(h.cursor().id(), 6);
    }

    // The marker shows the page under the slider during a drag, and the page itself moves only on
    // release. The slider is driven by setSliderDown() and setSliderPosition(), which stand for
    // pressing, dragging and letting go.
    void locateMarkerWhileDragging()
    {
        NavHarness h(gappedBook());
        QVERIFY(h.loaded && h.opened);
        // A child widget counts as visible only when its window is shown.
        QVERIFY(h.show());
        QScrollBar* bar = h.window->controls().hsbMain;
        QPushButton* marker = h.window->controls().cmdLocate;
        const QWidget* client = marker->parentWidget();
        QVERIFY(!marker->isVisible());

        bar->setSliderDown(true);
        bar->setSliderPosition(40);
        QVERIFY(marker->isVisible());
        QCOMPARE(marker->text(), QStringLiteral("Page  40"));
        // At 15 twips to the pixel, 1380 x 330 twips make 92 x 22 pixels.
        QCOMPARE(marker->size(), QSize(92, 22)); // 1380 x 330 twips
        // Qt draws sibling widgets in the order of the children list, so the last one lies on top.
        QCOMPARE(client->children().last(), marker); // drawn above the frames
        // The bar and the marker can have different parents, so the bar's corner is mapped into
        // the marker's parent before the two are compared.
        const QPoint barTop = bar->mapTo(client, QPoint(0, 0));
        const int frameLeft = h.window->controls().famMove->x();
        // Left: 1380 x 1.15 x 40 / 305 twips right of the frame; bottom: over
        // the bar's top edge by 20 twips.
        QVERIFY(qAbs(marker->x() - (frameLeft + qRound(1380 * 1.15 * 40 / 305 / 15.0))) <= 1);
        // QRect's bottom() is the last row inside the rectangle, hence the + 1 for the edge
        // itself. The overlap of 20 twips rounds to 1 pixel, and another pixel is allowed for
        // rounding.
        QVERIFY(qAbs(marker->geometry().bottom() + 1 - barTop.y() - qRound(20 / 15.0)) <= 1);
        QCOMPARE(h.cursor().id(), 1); // nothing moves while dragging

        bar->setSliderPosition(305);
        QCOMPARE(marker->text(), QStringLiteral("Page  305"));
        // At the last page the fraction is 1, leaving 1380 x 1.15 = 1587 twips, or 106 pixels; at
        // page 40 it was 208 twips, or 14 pixels.
        QVERIFY(qAbs(marker->x() - (frameLeft + qRound(1587 / 15.0))) <= 1);

        bar->setSliderPosition(40);
        bar->setSliderDown(false);
        QVERIFY(!marker->isVisible());
        QCOMPARE(bar->value(), 40);
        // The release turns the slider's position into the bar's value, and page 40 begins with
        // section 10.
        QCOMPARE(h.cursor().id(), 10);

        // Let go where it was picked up: no change, but the marker goes too.
        bar->setSliderDown(true);
        bar->setSliderPosition(45);
        bar->setSliderPosition(40);
        QVERIFY(marker->isVisible());
        // The position equals the value again, so the bar reports no new value; hiding the marker
        // must not depend on one.
        bar->setSliderDown(false);
        QVERIFY(!marker->isVisible());
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // The list jumps only on a choice made by the reader, and the steps below go through what can
    // stand in its way: the suppress flag, a query, and a label without a section. The entry
    // selected carries over from one step to the next, so their order matters.
    void sectionList()
    {
        NavHarness h(gappedBook());
        QVERIFY(h.loaded && h.opened);
        QComboBox* list = h.window->controls().cmbGoto;
        QCOMPARE(list->count(), 84);
        QCOMPARE(list->currentText(), QStringLiteral("1"));
        h.standOn(4);

        // Code that selects an entry does not jump.
        list->setCurrentIndex(10);
        QCOMPARE(h.cursor().id(), 4);

        // The reader's choice of "12" goes to the first section labelled 12.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentText(), QStringLiteral("12"));
        // Sections 7, 8 and 9 carry this label; the jump takes the first of them, not the nearest.
        QCOMPARE(h.cursor().id(), 7);
        QVERIFY(h.page->pageText().startsWith(QStringLiteral("Section 7 ")));
        QCOMPARE(h.window->controls().hsbMain->value(), 1); // not written back

        h.ctx.flags.gSuppressSectionClick = true;
        // The key still moves the selection from "12" to the entry before it, but the raised flag
        // keeps the cursor where it is.
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(h.cursor().id(), 7);
        h.ctx.flags.gSuppressSectionClick = false;

        // The cursor is still on the table here, so the flag by itself is enough for the list to
        // refuse.
        h.ctx.flags.gQueryActive = true;
        h.prompter.expect(MsgAnswer::Ok);
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(h.prompter.takeMessages().size(), 1);
        QCOMPARE(h.cursor().id(), 7);
        h.ctx.flags.gQueryActive = false;

        // A label no section carries: the cursor's usual report, and the page stays.
        h.prompter.expect(MsgAnswer::Ok);
        // Of 84 entries index 82 is the last but one, so Down chooses the last.
        list->setCurrentIndex(82);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(h.prompter.last().text, QStringLiteral("No more text found with your attributes."));
        QCOMPARE(h.cursor().id(), 7);
    }

    // Shift with a function key sets the number of sections on the page. Thirty sections are
    // enough to fill the largest page asked for here, ten.
    void sectionsPerPageKeys()
    {
        NavHarness h(BookFixture::numbered(30), 4);
        QVERIFY(h.loaded && h.opened);
        QVERIFY(h.show());
        QCOMPARE(checkedItems(h.window->controls().mnuPara), QList<int> { 4 });

        QTest::keyClick(h.window.get(), Qt::Key_F11, Qt::ShiftModifier);
        QCOMPARE(h.ctx.display().ParagraphsPerPage, qint16(10));
        QCOMPARE(checkedItems(h.window->controls().mnuPara), QList<int> { 10 });
        // Each section on the page ends with an empty line, so counting these breaks counts the
        // sections.
        QCOMPARE(h.page->pageText().count(QStringLiteral("\r\n\r\n")), 10);

        QTest::keyClick(h.window.get(), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(h.ctx.display().ParagraphsPerPage, qint16(3));
        QCOMPARE(checkedItems(h.window->controls().mnuPara), QList<int> { 3 });
        QCOMPARE(h.page->pageText().count(QStringLiteral("\r\n\r\n")), 3);

        // Shift+F10 sets nothing: the three sections chosen by Shift+F3 and their mark both stay.
        QTest::keyClick(h.window.get(), Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(h.ctx.display().ParagraphsPerPage, qint16(3));
        QCOMPARE(checkedItems(h.window->controls().mnuPara), QList<int> { 3 });

        // Choosing the item already checked keeps its mark.
        h.window->controls().mnuPara[3]->trigger();
        // Triggering a checked action can clear its mark, which would leave the menu with none.
        QCOMPARE(checkedItems(h.window->controls().mnuPara), QList<int> { 3 });
        QCOMPARE(h.cursor().id(), 1);
    }

    // Item is the place in the menu and points the size it sets, with the ampersand in the caption
    // marking the access key.
    void fontSizeMenu_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("caption");
        QTest::newRow("small") << 0 << 10 << "&Small";
        QTest::newRow("medium") << 1 << 14 << "&Medium";
        QTest::newRow("large") << 2 << 17 << "&Large";
        QTest::newRow("extra large") << 3 << 24 << "&Extra Large";
        QTest::newRow("really too large") << 4 << 30 << "&Really too large";
    }
    void fontSizeMenu()
    {
        QFETCH(int, item);
        QFETCH(int, points);
        QFETCH(QString, caption);
        NavHarness h(BookFixture::numbered(6));
        QVERIFY(h.loaded && h.opened);
        // No size is marked until one has been chosen from the menu.
        QVERIFY(checkedItems(h.window->controls().mnuFont).isEmpty());
        h.standOn(2);

        // Another size first, so that its mark has to go.
        h.window->controls().mnuFont[size_t((item + 1) % 5)]->trigger();
        QAction* action = h.window->controls().mnuFont[size_t(item)];
        QCOMPARE(action->text(), caption);
        action->trigger();
        // The choice has to reach the shared settings as well as both text boxes, which are
        // checked below.
        QCOMPARE(h.ctx.display().FontSize, qint16(points));
        QCOMPARE(checkedItems(h.window->controls().mnuFont), QList<int> { item });
        QCOMPARE(h.window->controls().txtMain->font().pointSize(), points);
        QCOMPARE(h.window->controls().txtNote->font().pointSize(), points);
        // Recomposed from the page's first section.
        QCOMPARE(h.cursor().id(), 2);
        QVERIFY(h.page->pageText().startsWith(QStringLiteral("Section 2 text.")));
    }

    // Whoever changes the display settings says so once; the page, both
    // boxes and the Sections-per-page marks follow.
    void displayChangesAreFollowed()
    {
        NavHarness h(BookFixture::numbered(12), 4);
        QVERIFY(h.loaded && h.opened);
        h.standOn(3);
        DisplaySettings& display = h.ctx.display();
        // Both settings are written before the single notice, so that one call has to bring the
        // page and the fonts up to date. The size 21 is none of the menu's five, so it cannot come
        // from there.
        display.ParagraphsPerPage = 2;
        display.FontSize = 21;
        // The spy starts after standOn(), so it sees only moves caused by the notice.
        QSignalSpy moved(&h.cursor(), &RecordCursor::reposition);
        h.ctx.displayChanges->changed();
        // Two sections starting from the third: the page is composed again from where it stood,
        // not from the start of the book.
        QCOMPARE(h.page->pageText(), QStringLiteral("Section 3 text.\r\n\r\nSection 4 text.\r\n\r\n"));
        QCOMPARE(checkedItems(h.window->controls().mnuPara), QList<int> { 2 });
        QCOMPARE(h.window->controls().txtMain->font().pointSize(), 21);
        QCOMPARE(h.window->controls().txtNote->font().pointSize(), 21);
        // Composing the page again must not tell listeners that the cursor has moved, since the
        // reader is still on section 3.
        QCOMPARE(moved.count(), 0);
        QCOMPARE(h.cursor().id(), 3);
    }
};

CORVESSA_TEST(TestNavigation)
#include "tst_navigation.moc"
