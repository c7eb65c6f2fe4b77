// SPDX-License-Identifier: GPL-3.0-or-later
#include "CenterForm.h"
#include "MainHarness.h"
#include "TestMain.h"
#include "frmAbout.h"
#include "frmSplash.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

namespace {
// Tests the Help menu's catalogue message and About box, the splash window, and the arithmetic
// that centres a window. The tests that need a main window build their own MainHarness, whose
// scripted prompter records the messages, so no state passes from one test to the next. The About
// box is mostly opened through the Help commands and then looked up among the window's children
// with openBoxes(). QPointer guards show when a closed box has really been deleted.
QPoint centredOnScreen(QSize size)
{
    // geometry() is the whole screen, including any space a task bar takes. Integer division drops
    // the half pixel when the space left over is odd.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return QPoint(
        screen.x() + (screen.width() - size.width()) / 2, screen.y() + (screen.height() - size.height()) / 2);
}

QList<frmAbout*> openBoxes(frmMain& window)
{
    QList<frmAbout*> open;
    // A hidden box can still be a child of the window, so being visible is what counts as open.
    for (frmAbout* box : window.findChildren<frmAbout*>()) {
        if (box->isVisible())
            open << box;
    }
    return open;
}
}

// Qt Test runs each private slot as a test of its own, except that a slot ending in _data supplies
// the rows for the slot of the same name.
class TestAbout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The catalogue names the book tool's commands, each of them and no
    // other: a command added to the tool must be told to the reader here.
    void catalogueNamesTheToolsCommands()
    {
        MainHarness h;
        QVERIFY(h.show());
        // The answer is queued before the trigger, because the message is asked for and answered
        // while trigger() is still running.
        h.prompter.expect(MsgAnswer::Ok);
        h.window->controls().mnuHelp[0]->trigger();
        QCOMPARE(h.prompter.messages.size(), 1);
        const RecordedMessage box = h.prompter.last();
        QCOMPARE(box.icon, MsgIcon::Information);
        QCOMPARE(box.buttons, MsgButtons::Ok);
        QStringList named;
        // With MultilineOption the ^ matches at every line start, so a line beginning
        // "corvessa-book merge-notes: " yields "merge-notes".
        const QRegularExpression line(
            QStringLiteral("^corvessa-book ([a-z-]+): "), QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(box.text); it.hasNext();)
            named << it.next().captured(1);

        QProcess tool;
        tool.start(QStringLiteral(CORVESSA_BOOK_TOOL), { QStringLiteral("--help") });
        // False when the tool could not be started as well as when it runs past 30 seconds, so
        // either ends the test here.
        QVERIFY(tool.waitForFinished(30000));
        const QString help = QString::fromUtf8(tool.readAllStandardOutput());
        const qsizetype from = help.indexOf(QStringLiteral("Commands:\n"));
        QVERIFY(from >= 0);
        // Keeps the text from the heading to the first blank line, so that indented entries of a
        // later part of the help are not taken for commands.
        const QString commands = help.mid(from).section(QStringLiteral("\n\n"), 0, 0);
        QStringList listed;
        // Exactly two blanks must come before the name. A description line indented further has a
        // blank in third place and does not match.
        const QRegularExpression entry(QStringLiteral("^  ([a-z-]+) "), QRegularExpression::MultilineOption);
        for (auto it = entry.globalMatch(commands); it.hasNext();) {
            const QString command = it.next().captured(1);
            if (command != QLatin1String("help"))
                listed << command;
        }
        // Without a lower bound, two patterns that matched nothing would give two empty lists, and
        // those compare equal.
        QVERIFY(listed.size() >= 6);
        // The lists are compared place by place, so the catalogue must also keep the order of the
        // tool's help.
        QCOMPARE(named, listed);
        QVERIFY(box.text.contains(QStringLiteral("corvessa-book --help")));
    }

    void aboutBox()
    {
        MainHarness h;
        QVERIFY(h.show());
        h.window->controls().mnuHelp[2]->trigger();
        const QList<frmAbout*> open = openBoxes(*h.window);
        QCOMPARE(open.size(), 1);
        frmAbout* box = open.first();
        QCOMPARE(box->objectName(), QStringLiteral("frmAbout"));
        QCOMPARE(box->windowTitle(), QStringLiteral("About..."));
        QCOMPARE(box->lblTitle->text(), QStringLiteral("Corvessa: Study Tool"));
        QCOMPARE(box->lblTitle->geometry(), Twips::rect(420, 0, 4080, 840));
        QCOMPARE(box->lblTitle->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QVERIFY(box->lblTitle->alignment() & Qt::AlignHCenter);
        QCOMPARE(box->lblTitle->font().pointSizeF(), 15.75);
        QCOMPARE(box->cmdClose->text(), QStringLiteral("&Close"));
        QCOMPARE(box->cmdClose->geometry(), Twips::rect(3675, 3360, 1095, 375));
        QCOMPARE(box->size(), QSize(Twips::toPixels(4830), Twips::toPixels(3855)));
        // An equal minimum and maximum is how Qt holds a window at a fixed size.
        QCOMPARE(box->minimumSize(), box->maximumSize());
        QVERIFY(!(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(!box->isModal());
        QCOMPARE(box->parentWidget(), h.window.get()); // no task-bar entry of its own
        // Its outer frame is centred, as the desktop draws it round the box.
        QVERIFY(box->frameGeometry() != box->geometry() || QGuiApplication::platformName() != u"offscreen");
        // The check before this one requires, on the offscreen platform, a frame that differs from
        // the client area; otherwise centring by the client area alone would pass too.
        QCOMPARE(box->frameGeometry().topLeft(), centredOnScreen(box->frameGeometry().size()));
    }

    void aboutCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Close") << "Close";
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("main window activated") << "activation";
    }

    void aboutCloses()
    {
        QFETCH(QString, how);
        MainHarness h;
        QVERIFY(h.show());
        h.window->helpMenu(2);
        // value(0) gives null for an empty list, so a box that did not open fails the next check,
        // where first() would be invalid.
        QPointer<frmAbout> box = openBoxes(*h.window).value(0);
        QVERIFY(box);
        // The box has to be active before the third way is tried, since only an active box can
        // lose the activation.
        QVERIFY(QTest::qWaitForWindowActive(box));
        if (how == QLatin1String("Close")) {
            QTest::mouseClick(box->cmdClose, Qt::LeftButton);
        } else if (how == QLatin1String("Esc")) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            h.window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        }
        // Deletion may wait for the event loop, so the guard is polled until it clears.
        QTRY_VERIFY(box.isNull());
    }

    void aboutStaysForItsOwnWindows()
    {
        MainHarness h;
        QVERIFY(h.show());
        h.window->helpMenu(2);
        QPointer<frmAbout> box = openBoxes(*h.window).value(0);
        QVERIFY(QTest::qWaitForWindowActive(box));
        // A window the box opened itself, as a message box would be.
        auto* own = new QDialog(box);
        own->show();
        own->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(own));
        // The guard is tested first: a box that had closed might already be deleted, and
        // isVisible() would then be called through null.
        QVERIFY(box && box->isVisible());
    }

    // Opened from a menu, the box may come up while the main window takes
    // the activation back (the menu hands it back as it closes): only a box
    // that was active can lose it. The platform's own activation of the new
    // box arrives later, so the main window's is told first here.
    void aboutStaysWhileComingUp()
    {
        MainHarness h;
        QVERIFY(h.show());
        QPointer<frmAbout> box = new frmAbout(h.window.get());
        box->show();
        // Slots connected directly have run by the time the emit returns, so the next line already
        // sees what they did to the box.
        Q_EMIT qApp->focusWindowChanged(h.window->windowHandle());
        QVERIFY(box && box->isVisible());

        // The second half is the counterpart: once the box has been active, the same move to the
        // main window does close it.
        QVERIFY(QTest::qWaitForWindowActive(box));
        h.window->activateWindow();
        QTRY_VERIFY(box.isNull());
    }
    void aboutIsNeverShownTwice()
    {
        MainHarness h;
        QVERIFY(h.show());
        h.window->controls().mnuHelp[2]->trigger();
        frmAbout* first = openBoxes(*h.window).value(0);
        h.window->controls().mnuHelp[2]->trigger();
        // The comparison is by pointer, so both a second box beside the first and a new one in its
        // place would fail.
        QCOMPARE(openBoxes(*h.window), QList<frmAbout*> { first });

        // Closed, it is built afresh with the same title.
        QPointer<frmAbout> guard = first;
        first->close();
        // The old box has to be gone first, so that the one counted below can only be a new one.
        QTRY_VERIFY(guard.isNull());
        h.window->controls().mnuHelp[2]->trigger();
        QCOMPARE(openBoxes(*h.window).size(), 1);
        QCOMPARE(openBoxes(*h.window).first()->lblTitle->text(), QStringLiteral("Corvessa: Study Tool"));
    }

    void catalogue()
    {
        MainHarness h;
        h.prompter.expect(MsgAnswer::Ok);
        h.window->controls().mnuHelp[0]->trigger();
        QCOMPARE(h.prompter.messages.size(), 1);
        const RecordedMessage message = h.prompter.last();
        QCOMPARE(message.icon, MsgIcon::Information);
        QCOMPARE(message.buttons, MsgButtons::Ok);
        QCOMPARE(message.title, QStringLiteral("Corvessa"));
        // What a reader can use: the book tool and each of its commands, not the benchmark.
        for (const char* command : { "build", "import", "export", "notes", "merge-notes", "check" })
            QVERIFY2(message.text.contains(QStringLiteral("corvessa-book %1:").arg(QLatin1String(command))),
                command);
        QVERIFY(!message.text.contains(QStringLiteral("bench")));
        QVERIFY(message.text.count(QStringLiteral("\r\n")) >= 3); // several lines
    }

    void splash()
    {
        frmSplash splash;
        QCOMPARE(splash.objectName(), QStringLiteral("frmSplash"));
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        // Window types share bits, so the type is compared whole; testing with & could also match
        // another type.
        QCOMPARE(splash.windowType(), Qt::SplashScreen);
        QCOMPARE(splash.size(), QSize(Twips::toPixels(4635), Twips::toPixels(1815)));
        QCOMPARE(splash.pos(), centredOnScreen(splash.size()));
        QCOMPARE(splash.picSplash->geometry(), Twips::rect(105, 105, 4425, 1590));
        QCOMPARE(splash.lblTitle->parentWidget(), splash.picSplash);
        QCOMPARE(splash.lblTitle->geometry(), Twips::rect(105, 525, 4215, 960));
        QCOMPARE(splash.lblTitle->text(), QStringLiteral("Corvessa"));
        QCOMPARE(splash.lblTitle->alignment(), Qt::AlignCenter);
        QCOMPARE(splash.lblTitle->palette().color(QPalette::WindowText), QColor(255, 128, 128));
        QCOMPARE(splash.lblTitle->font().pointSizeF(), 18.0);

        // A white picture, with the book drawn on it, at any scale.
        for (const qreal scale : { 1.0, 2.0 }) {
            QPixmap image(splash.picSplash->size() * scale);
            // With the ratio set, the widget is drawn in logical units, but the image is read in
            // device pixels. That is why the sample points are scaled: (20, 60) is read at (40,
            // 120) when the scale is 2.
            image.setDevicePixelRatio(scale);
            splash.picSplash->render(
                &image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
            const QImage pixels = image.toImage();
            QCOMPARE(pixels.pixelColor(int(20 * scale), int(60 * scale)), QColor(Qt::white));
            bool inked = false;
            // Walks a single row, 17% of the way down, and stops at the first pixel that is not
            // white.
            for (int x = 0; x < pixels.width() && !inked; ++x)
                inked = pixels.pixelColor(x, int(pixels.height() * 0.17)) != QColor(Qt::white);
            QVERIFY2(inked, "the book above the title");
        }
    }

    void centredByTheFrame_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QPoint>("origin");
        // Without a frame the client area is centred itself: (1920 - 300) / 2 = 810 and (1080 -
        // 120) / 2 = 480.
        QTest::newRow("no frame") << QRect(0, 0, 1920, 1080) << QSize(300, 120) << QMargins()
                                  << QPoint(810, 480);
        // The title bar makes the frame taller: it goes up by half of it.
        QTest::newRow("title bar and borders")
            << QRect(0, 0, 1920, 1080) << QSize(300, 120) << QMargins(5, 30, 5, 5) << QPoint(805, 462);
        // The frame is 402 by 325, and the screen's own origin is added: 1920 + (1280 - 402) / 2 =
        // 2359, and 100 + 699 / 2 = 449 with the half dropped.
        QTest::newRow("second screen")
            << QRect(1920, 100, 1280, 1024) << QSize(400, 300) << QMargins(1, 24, 1, 1) << QPoint(2359, 449);
    }

    void centredByTheFrame()
    {
        QFETCH(QRect, screen);
        QFETCH(QSize, client);
        QFETCH(QMargins, frame);
        QFETCH(QPoint, origin);
        // The origin is the frame's corner, not the client area's, which with margins of 5 and 30
        // begins that much further in.
        QCOMPARE(centredFrameOrigin(screen, client, frame), origin);
    }

    void centerForm()
    {
        QWidget window;
        window.resize(300, 120);
        CenterForm(&window);
        // The window has not been shown and has no frame margins yet, so its plain size gives the
        // expected place.
        QCOMPARE(window.pos(), centredOnScreen(window.size()));
    }
};

CORVESSA_TEST(TestAbout)
#include "tst_about.moc"
