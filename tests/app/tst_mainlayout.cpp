// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainHarness.h"
#include "MainLayout.h"
#include "TestMain.h"

#include <QGroupBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

// Tests the main window's layout on two levels: MainFormResize alone, whose rectangles in twips
// are compared with fixed figures, and a real frmMain made by MainHarness, whose controls are
// compared in pixels with the same sums. ViewNote and NoteHeight in the harness's display settings
// link the two: the menu and the bar change them and the layout reads them, so tests that need a
// certain start set them before show(). Declaring TwipsRect as a meta-type lets it be a column of
// test data.
Q_DECLARE_METATYPE(TwipsRect)

namespace {
// The layout the window had before the resize: a step that fails keeps these.
MainLayout before()
{
    // The note box is 600 high here while most rows ask for 700, so a height that was kept can be
    // told from one that was set. Likewise a page height of 1000 in the rows is one that was kept.
    MainLayout l;
    l.famHidden = { 0, 0, 9000, 2000 };
    l.txtMain = { 50, 150, 8900, 1000 };
    l.cmdBar = { 50, 1150, 8900, 195 };
    l.txtNote = { 50, 1345, 8900, 600 };
    l.famTextToLookFor = { 0, 2205, 3510, 1095 };
    l.famMove = { 3570, 2205, 3045, 1095 };
    l.famQuery = { 6720, 2205, 1110, 1095 };
    l.famGoTo = { 7920, 2205, 1215, 1095 };
    return l;
}

// The button is the one that changed and held is what is down after the event, so a move passes
// NoButton first and a release leaves its own button out of held. sendEvent runs the handlers
// before it returns, so results can be checked at once.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}
}

namespace QTest {
// Lets a failed comparison print the rectangles. The string comes from qstrdup because Qt Test
// frees it with delete[].
template <> char* toString(const TwipsRect& r)
{
    return qstrdup(
        QStringLiteral("(%1, %2) %3 x %4").arg(r.left).arg(r.top).arg(r.width).arg(r.height).toUtf8());
}
}

class TestMainLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void arithmetic_data()
    {
        QTest::addColumn<int>("clientWidth");
        QTest::addColumn<int>("clientHeight");
        QTest::addColumn<bool>("viewNote");
        QTest::addColumn<int>("noteHeight");
        QTest::addColumn<TwipsRect>("famHidden");
        QTest::addColumn<TwipsRect>("txtMain");
        QTest::addColumn<TwipsRect>("cmdBar");
        QTest::addColumn<TwipsRect>("txtNote");
        QTest::addColumn<int>("framesTop");

        // The frame is 8000 - 1095 - 100 = 6805 high, leaving 50 above and below the lower frames.
        // The page gets 6805 - 225 - 700 - 195 = 5685, where 225 is 150 above the page and 75
        // below the note. The bar follows at 150 + 5685 = 5835 and the note at 5835 + 195 = 6030.
        QTest::newRow("note shown") << 12000 << 8000 << true << 700 << TwipsRect { 0, 0, 12000, 6805 }
                                    << TwipsRect { 50, 150, 11900, 5685 }
                                    << TwipsRect { 50, 5835, 11900, 195 }
                                    << TwipsRect { 50, 6030, 11900, 700 } << 6855;
        // The page takes the room of both: 6805 - 225 = 6580. The bar and the note change only
        // their lefts, except that the note still takes the new height.
        QTest::newRow("note out of sight")
            << 12000 << 8000 << false << 700 << TwipsRect { 0, 0, 12000, 6805 }
            << TwipsRect { 50, 150, 11900, 6580 } << TwipsRect { -20000, 1150, 8900, 195 }
            << TwipsRect { -20000, 1345, 8900, 700 } << 6855;
        // The page box would be negative: it keeps its height, the note box follows it.
        QTest::newRow("frame lower than 1000")
            << 9000 << 2000 << true << 700 << TwipsRect { 0, 0, 9000, 805 }
            << TwipsRect { 50, 150, 8900, 1000 } << TwipsRect { 50, 1150, 8900, 195 }
            << TwipsRect { 50, 1345, 8900, 700 } << 855;
        // 6805 - 225 - 6500 - 195 is -115, so the page keeps its height of 1000, yet its width
        // still changes to 11900: a failed height does not hold back the width.
        QTest::newRow("note too tall for the window")
            << 12000 << 8000 << true << 6500 << TwipsRect { 0, 0, 12000, 6805 }
            << TwipsRect { 50, 150, 11900, 1000 } << TwipsRect { 50, 1150, 11900, 195 }
            << TwipsRect { 50, 1345, 11900, 6500 } << 6855;
        // 1000 - 1095 - 100 is negative, so the frame stays 2000 high and the page is reckoned
        // from that: 2000 - 225 - 700 - 195 = 880. The top of the lower frames has no such limit
        // and goes to -145.
        QTest::newRow("client lower than the frames")
            << 9000 << 1000 << true << 700 << TwipsRect { 0, 0, 9000, 2000 }
            << TwipsRect { 50, 150, 8900, 880 } << TwipsRect { 50, 1030, 8900, 195 }
            << TwipsRect { 50, 1225, 8900, 700 } << -145;
        QTest::newRow("narrower than the margins")
            << 60 << 8000 << true << 700 << TwipsRect { 0, 0, 60, 6805 } << TwipsRect { 50, 150, 8900, 5685 }
            << TwipsRect { 50, 5835, 8900, 195 } << TwipsRect { 50, 6030, 8900, 700 } << 6855;
        // A release in a frame lower than 500 leaves a negative note height.
        QTest::newRow("negative note height")
            << 9000 << 1500 << true << -195 << TwipsRect { 0, 0, 9000, 305 }
            << TwipsRect { 50, 150, 8900, 1000 } << TwipsRect { 50, 1150, 8900, 195 }
            << TwipsRect { 50, 1345, 8900, 600 } << 355;
    }

    void arithmetic()
    {
        QFETCH(int, clientWidth);
        QFETCH(int, clientHeight);
        QFETCH(bool, viewNote);
        QFETCH(int, noteHeight);
        QFETCH(int, framesTop);

        // The last row shows which note height the page is reckoned from. With the -195 asked for,
        // the page would be 305 - 225 + 195 - 195 = 80 high; with the 600 the note box keeps, the
        // result is negative, so the page keeps its 1000.
        const MainLayout l
            = MainFormResize(before(), TwipsRect { 0, 0, clientWidth, clientHeight }, viewNote, noteHeight);
        QTEST(l.famHidden, "famHidden");
        QTEST(l.txtMain, "txtMain");
        QTEST(l.cmdBar, "cmdBar");
        QTEST(l.txtNote, "txtNote");
        // The frames follow the bottom edge and keep their lefts and sizes.
        QCOMPARE(l.famTextToLookFor, (TwipsRect { 0, framesTop, 3510, 1095 }));
        QCOMPARE(l.famMove, (TwipsRect { 3570, framesTop, 3045, 1095 }));
        QCOMPARE(l.famQuery, (TwipsRect { 6720, framesTop, 1110, 1095 }));
        QCOMPARE(l.famGoTo, (TwipsRect { 7920, framesTop, 1215, 1095 }));
    }

    void windowFollowsItsSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("viewNote");
        QTest::newRow("large, note shown") << QSize(1000, 700) << true;
        QTest::newRow("large, note out of sight") << QSize(1000, 700) << false;
        QTest::newRow("small, note shown") << QSize(420, 260) << true;
        QTest::newRow("frame lower than 1000") << QSize(400, 150) << true;
    }

    void windowFollowsItsSize()
    {
        QFETCH(QSize, size);
        QFETCH(bool, viewNote);
        MainHarness h;
        h.ctx.display().ViewNote = viewNote;
        h.ctx.display().NoteHeight = 700;
        QVERIFY(h.show(size));
        frmMain& w = *h.window;
        // Taken from the window as shown, so the sums hold even where the client area is smaller
        // than the size asked for.
        const QSize client = h.clientTwips();
        const int frameHeight = client.height() - 1095 - 100;

        QCOMPARE(w.controls().famHidden->geometry(), Twips::rect(0, 0, client.width(), frameHeight));
        for (QGroupBox* frame : { w.controls().famTextToLookFor, w.controls().famMove, w.controls().famQuery,
                 w.controls().famGoTo })
            QCOMPARE(frame->y(), Twips::toPixels(client.height() - 1095 - 50));
        QCOMPARE(w.controls().famMove->x(), Twips::toPixels(3570));
        if (viewNote) {
            // A negative result means that the page kept an earlier height, which is not known
            // here, so its geometry is compared only otherwise.
            const int pageHeight = frameHeight - 225 - 700 - 195;
            if (pageHeight >= 0)
                QCOMPARE(
                    w.controls().txtMain->geometry(), Twips::rect(50, 150, client.width() - 100, pageHeight));
            QCOMPARE(w.layoutTwips().txtNote.height, 700);
            QCOMPARE(w.controls().txtNote->geometry(), w.layoutTwips().txtNote.toPixels());
            QCOMPARE(w.controls().txtNote->x(), w.controls().txtMain->x());
            QCOMPARE(w.controls().txtNote->width(), w.controls().txtMain->width());
            // The bar sits between the boxes.
            QCOMPARE(w.controls().cmdBar->geometry().top(),
                w.controls().txtNote->geometry().top() - Twips::toPixels(195));
        } else {
            QCOMPARE(w.controls().txtMain->geometry(),
                Twips::rect(50, 150, client.width() - 100, frameHeight - 225));
            QCOMPARE(w.controls().txtNote->x(), Twips::toPixels(-20000));
            QCOMPARE(w.controls().cmdBar->x(), Twips::toPixels(-20000));
        }
    }

    // A window wider than the out-of-sight distance: the pane it showed goes
    // wholly out of sight, not just 20000 twips to the left with its right
    // end still over the page.
    void wideNoteGoesWhollyOutOfSight()
    {
        MainHarness h;
        QVERIFY(h.show(QSize(1800, 700)));
        frmMain& w = *h.window;
        // Makes sure the case arises. At 15 twips to the pixel, 1800 pixels are 27000 twips, so
        // the note is about 26900 wide and at -20000 its right end would still reach 6900.
        QVERIFY(w.controls().txtNote->width() > Twips::toPixels(20000));
        QAction* item = w.controls().mnuView[2];

        item->trigger();
        for (const QWidget* pane :
            std::initializer_list<const QWidget*> { w.controls().txtNote, w.controls().cmdBar })
            QVERIFY2(pane->geometry().right() < 0, qPrintable(pane->objectName()));
        QCOMPARE(w.controls().txtMain->height(), Twips::toPixels(w.layoutTwips().famHidden.height - 225));
        // The pane stays a visible widget, so Tab could still reach it if its focus policy allowed
        // that.
        QVERIFY(!(w.controls().txtNote->focusPolicy() & Qt::TabFocus));

        item->trigger();
        QCOMPARE(w.controls().txtNote->x(), w.controls().txtMain->x());
        QCOMPARE(w.controls().txtNote->width(), w.controls().txtMain->width());
        QVERIFY(w.controls().txtNote->focusPolicy() & Qt::TabFocus);
    }

    void minimumSize()
    {
        MainHarness h;
        QVERIFY(h.show());
        h.window->resize(20, 20);
        // The 20 by 20 asked for is raised to the minimum of 1000 twips each way. The comparison
        // is retried because the resize may need the event loop to run.
        QTRY_COMPARE(h.window->size(), QSize(Twips::toPixels(1000), Twips::toPixels(1000)));
        // Laid out at that size: the frames still sit 50 twips above the bottom.
        QTRY_COMPARE(h.window->controls().famTextToLookFor->y(),
            Twips::toPixels(h.clientTwips().height() - 1095 - 50));
    }

    void minimizedChangesNothing()
    {
        MainHarness h;
        QVERIFY(h.show());
        const QRect note = h.window->controls().txtNote->geometry();
        h.window->showMinimized();
        QVERIFY(h.window->isMinimized());
        // With ViewNote off, a layout would send the note out of sight, so a note that has not
        // moved shows that resizeHandler() left it alone while minimized. The change takes effect
        // after showNormal().
        h.ctx.display().ViewNote = false;
        h.window->resizeHandler();
        QCOMPARE(h.window->controls().txtNote->geometry(), note);

        h.window->showNormal();
        QTRY_COMPARE(h.window->controls().txtNote->x(), Twips::toPixels(-20000));
    }

    void noteWindowMenuToggles()
    {
        MainHarness h;
        QVERIFY(h.show());
        frmMain& w = *h.window;
        QAction* item = w.controls().mnuView[2];
        QVERIFY(item->isChecked());
        const QRect note = w.controls().txtNote->geometry();

        item->trigger();
        QVERIFY(!h.ctx.display().ViewNote);
        QVERIFY(!item->isChecked());
        QCOMPARE(w.controls().txtNote->x(), Twips::toPixels(-20000));
        QCOMPARE(w.controls().cmdBar->x(), Twips::toPixels(-20000));
        QCOMPARE(w.controls().txtMain->height(), Twips::toPixels(w.layoutTwips().famHidden.height - 225));
        QVERIFY(w.controls().txtNote->isVisible()); // out of sight, not hidden
        QVERIFY(!(w.controls().txtNote->focusPolicy() & Qt::TabFocus));

        item->trigger();
        QVERIFY(h.ctx.display().ViewNote);
        QVERIFY(item->isChecked());
        QCOMPARE(w.controls().txtNote->geometry(), note);
        QCOMPARE(w.controls().cmdBar->x(), w.controls().txtMain->x());
        QCOMPARE(w.controls().cmdBar->width(), w.controls().txtMain->width());
    }

    void noteBarRelease_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("drag"); // pixels, down positive
        QTest::addColumn<int>("belowFrameTop"); // expected note height: frame height minus this
        QTest::addColumn<int>("fixed"); // or this when belowFrameTop is 0

        QTest::newRow("far up: frame height - 500") << QSize(900, 600) << -2000 << 500 << 0;
        QTest::newRow("to the bottom: 500") << QSize(900, 600) << 2000 << 0 << 500;
        // From the 700 laid out: the 120 between the drag's reckoning and the
        // layout's, and the 15 pixels the bar moved.
        QTest::newRow("a little up: as dragged") << QSize(900, 600) << -20 << 0 << 700 + 120 + 225;
        // The upper limit comes second and wins, below 500.
        QTest::newRow("frame lower than 1000, up") << QSize(500, 150) << -2000 << 500 << 0;
        QTest::newRow("frame lower than 1000, down") << QSize(500, 150) << 2000 << 500 << 0;
    }

    void noteBarRelease()
    {
        QFETCH(QSize, size);
        QFETCH(int, drag);
        QFETCH(int, belowFrameTop);
        QFETCH(int, fixed);
        MainHarness h;
        h.ctx.display().NoteHeight = 700;
        QVERIFY(h.show(size));
        frmMain& w = *h.window;
        const int frameHeight = w.layoutTwips().famHidden.height;
        const QRect page = w.controls().txtMain->geometry();
        const int barTop = w.layoutTwips().cmdBar.top;

        sendMouse(w.controls().cmdBar, QEvent::MouseMove, QPoint(30, 5), Qt::NoButton, Qt::NoButton);
        QCOMPARE(w.controls().cmdBar->cursor().shape(), Qt::SizeVerCursor);
        sendMouse(
            w.controls().cmdBar, QEvent::MouseButtonPress, QPoint(30, 5), Qt::LeftButton, Qt::LeftButton);
        // The pointer's y within the bar is added to the bar's top without taking off the 5 it was
        // pressed at, so a drag of -20 moves the bar by -15 pixels, or -225 twips.
        sendMouse(w.controls().cmdBar, QEvent::MouseMove, QPoint(30, 5 + drag), Qt::NoButton, Qt::LeftButton);

        // While dragging: the bar moves, the height follows it unlimited, the boxes wait.
        const int draggedTop = barTop + Twips::fromPixels(5 + drag);
        QCOMPARE(w.controls().cmdBar->y(), Twips::toPixels(draggedTop));
        // In the larger window the bar starts at frame height - 970, so the sum gives 820 before
        // any movement and 820 + 225 = 1045 for the small drag. For 2000 pixels down it is 820 -
        // 30075 = -29255 until the release.
        QCOMPARE(int(h.ctx.display().NoteHeight), frameHeight - 150 - draggedTop);
        QCOMPARE(w.controls().txtMain->geometry(), page);

        // Released at y 5, not where the drag ended: the note height comes from the last move, and
        // the release limits it and lays the boxes out.
        sendMouse(
            w.controls().cmdBar, QEvent::MouseButtonRelease, QPoint(30, 5), Qt::LeftButton, Qt::NoButton);
        // In a frame of 805, for example, the lower limit would give 500 and the upper one then
        // 805 - 500 = 305.
        const int expected = belowFrameTop ? frameHeight - belowFrameTop : fixed;
        QCOMPARE(int(h.ctx.display().NoteHeight), expected);
        QCOMPARE(w.layoutTwips().txtNote.height, expected);
        QVERIFY(!w.controls().cmdBar->testAttribute(Qt::WA_SetCursor));
        QVERIFY(w.controls().txtNote->hasFocus());
    }

    void rightButtonOnlyFocusesTheNote()
    {
        MainHarness h;
        h.ctx.display().NoteHeight = 700;
        QVERIFY(h.show());
        frmMain& w = *h.window;
        // The focus starts on the page, so finding it on the note at the end is the work of the
        // right button.
        w.controls().txtMain->setFocus();
        const MainLayout layout = w.layoutTwips();

        sendMouse(
            w.controls().cmdBar, QEvent::MouseButtonPress, QPoint(30, 5), Qt::RightButton, Qt::RightButton);
        sendMouse(w.controls().cmdBar, QEvent::MouseMove, QPoint(30, -40), Qt::NoButton, Qt::RightButton);
        sendMouse(
            w.controls().cmdBar, QEvent::MouseButtonRelease, QPoint(30, -40), Qt::RightButton, Qt::NoButton);

        QCOMPARE(int(h.ctx.display().NoteHeight), 700);
        QVERIFY(w.layoutTwips() == layout);
        QCOMPARE(w.controls().cmdBar->y(), Twips::toPixels(layout.cmdBar.top));
        QVERIFY(w.controls().txtNote->hasFocus());
    }
};

CORVESSA_TEST(TestMainLayout)
#include "tst_mainlayout.moc"
