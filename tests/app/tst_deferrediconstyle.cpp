// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeferredIconStyle.h"
#include "FrameStyle.h"
#include "MainHarness.h"
#include "TestMain.h"
#include "frmSplash.h"

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QToolButton>

namespace {
// Whether an image format plugin is loaded into this process.
bool imagePluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("/imageformats/");
}

QImage picture(const QIcon& icon, int side)
{
    return icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The menu bar's overflow button of a narrow main window, as drawn under the
// program's style or the plain one.
QImage overflowButton(bool deferred)
{
    if (deferred)
        installDeferredIconStyle();
    QImage drawn;
    {
        MainHarness h;
        if (h.show(QSize(120, 400))) {
            auto* overflow = h.window->menuBar()->findChild<QToolButton*>();
            if (overflow && QTest::qWaitFor([overflow] { return overflow->isVisible(); }))
                drawn = overflow->grab().toImage();
        }
    }
    QApplication::setStyle(QStringLiteral("fusion"));
    return drawn;
}

// The splash or the main window as first shown, under the program's style
// or the plain one.
QImage firstLook(bool deferred, bool splash)
{
    if (deferred)
        installDeferredIconStyle();
    QImage drawn;
    if (splash) {
        frmSplash window;
        window.show();
        if (QTest::qWaitForWindowExposed(&window))
            drawn = window.grab().toImage();
    } else {
        MainHarness h;
        if (h.show())
            drawn = h.window->grab().toImage();
    }
    QApplication::setStyle(QStringLiteral("fusion"));
    return drawn;
}

QIcon fusionIcon(QStyle::StandardPixmap which)
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    return fusion->standardIcon(which);
}
}

class TestDeferredIconStyle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // First, while this process has read no image: the main window, menus and
    // all, is made and shown under the program's style without loading an
    // image format plugin. (Its menu bar's overflow button used to read its
    // picture as the bar was made, and reading any picture loads them all.)
    void mainWindowReadsNoPicture()
    {
        if (!QFile::exists(QStringLiteral("/proc/self/maps")))
            QSKIP("no /proc here to see the loaded libraries in");
        QVERIFY2(!imagePluginLoaded(), "an image plugin was loaded before the test began");
        installDeferredIconStyle();
        MainHarness h;
        QVERIFY(h.show());
        QVERIFY(!imagePluginLoaded());
        QApplication::setStyle(QStringLiteral("fusion"));
    }

    // The icon is made on its first use, once, and is the icon made.
    void engineMakesTheIconOnFirstUse_data()
    {
        QTest::addColumn<int>("use");
        QTest::newRow("pixmap") << 0;
        QTest::newRow("paint") << 1;
        QTest::newRow("sizes") << 2;
        QTest::newRow("a copy's pixmap") << 3;
    }
    void engineMakesTheIconOnFirstUse()
    {
        QFETCH(int, use);
        const QIcon real = fusionIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        QVERIFY(!real.isNull());
        int made = 0;
        const QIcon icon(new DeferredIconEngine([&made, &real] {
            ++made;
            return real;
        }));
        QVERIFY(!icon.isNull());
        QCOMPARE(made, 0);
        switch (use) {
        case 0:
            QCOMPARE(picture(icon, 16), picture(real, 16));
            break;
        case 1: {
            QImage drawn(16, 16, QImage::Format_ARGB32_Premultiplied), expected = drawn;
            drawn.fill(Qt::transparent);
            expected.fill(Qt::transparent);
            QPainter(&drawn).drawPixmap(0, 0, icon.pixmap(16));
            QPainter(&expected).drawPixmap(0, 0, real.pixmap(16));
            QCOMPARE(drawn, expected);
            break;
        }
        case 2:
            QCOMPARE(icon.availableSizes(), real.availableSizes());
            QCOMPARE(icon.actualSize(QSize(64, 64)), real.actualSize(QSize(64, 64)));
            break;
        case 3: {
            QIcon copy = icon;
            copy.detach();
            QCOMPARE(picture(copy, 16), picture(real, 16));
            break;
        }
        }
        QCOMPARE(made, 1);
        QCOMPARE(picture(icon, 32), picture(real, 32));
        QCOMPARE(made, use == 3 ? 2 : 1);
    }

    // Under the style everything looks as under the style it stands over:
    // the deferred pictures, and every other one.
    void sameLookAsTheStyleBeneath_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("menu bar overflow") << int(QStyle::SP_ToolBarHorizontalExtensionButton);
        QTest::newRow("tool bar overflow") << int(QStyle::SP_ToolBarVerticalExtensionButton);
        QTest::newRow("warning") << int(QStyle::SP_MessageBoxWarning);
        QTest::newRow("question") << int(QStyle::SP_MessageBoxQuestion);
    }
    void sameLookAsTheStyleBeneath()
    {
        QFETCH(int, which);
        const auto icon = QStyle::StandardPixmap(which);
        DeferredIconStyle style;
        for (const int side : { 16, 32 })
            QCOMPARE(picture(style.standardIcon(icon), side), picture(fusionIcon(icon), side));
    }

    // The menu bar's overflow button, shown once the window is too narrow
    // for its menus, looks as it does under the plain style.
    void overflowButtonLooksTheSame()
    {
        const QImage plain = overflowButton(false);
        const QImage deferred = overflowButton(true);
        QVERIFY(!plain.isNull());
        QCOMPARE(deferred, plain);
    }

    // The program's style changes no pixel of what the reader sees first.
    void windowsLookTheSame_data()
    {
        QTest::addColumn<bool>("splash");
        QTest::newRow("splash") << true;
        QTest::newRow("main window") << false;
    }
    void windowsLookTheSame()
    {
        QFETCH(bool, splash);
        const QImage plain = firstLook(false, splash);
        QVERIFY(!plain.isNull());
        QCOMPARE(firstLook(true, splash), plain);
    }

    // The frames' own style stands over a fresh copy of the application's,
    // not over the proxy the program sets.
    void frameStyleFindsTheStyleBeneath()
    {
        installDeferredIconStyle();
        FrameStyle frames;
        QVERIFY(frames.baseStyle());
        QCOMPARE(frames.baseStyle()->name(), QStringLiteral("fusion"));
        QApplication::setStyle(QStringLiteral("fusion"));
    }
};

CORVESSA_TEST(TestDeferredIconStyle)
#include "tst_deferrediconstyle.moc"
