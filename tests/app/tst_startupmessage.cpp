// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up messages on a real X server: how a window's closing ends event
// loops is the window system's business, which the offscreen platform skips.

#include "PrivateXServer.h"
#include "QtPrompter.h"
#include "SplashAwarePrompter.h"
#include "frmSplash.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {
class QuitWatch : public QObject {
public:
    QuitWatch() { qApp->installEventFilter(this); }
    ~QuitWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::Quit)
            ++seen;
        return false;
    }
    int seen = 0;
};

// A loaded machine: the events posted when the splash closed run before the
// message box is on screen.
class SlowToShow final : public Prompter {
public:
    explicit SlowToShow(Prompter& inner)
        : m_inner(inner)
    {
    }
    MsgAnswer message(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title) override
    {
        QCoreApplication::sendPostedEvents();
        return m_inner.message(text, icon, buttons, title);
    }
    void beep() override { m_inner.beep(); }

private:
    Prompter& m_inner;
};
}

class TestStartupMessage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void messageOutlivesTheSplash_data()
    {
        QTest::addColumn<bool>("closedFirst");
        QTest::addColumn<bool>("inEventLoop");
        QTest::newRow("the message closes the splash") << false << false;
        QTest::newRow("the window's load closed the splash") << true << false;
        // The rest of the book is read while the program runs; its failure
        // is told from the application's own event loop.
        QTest::newRow("the message closes the splash, running") << false << true;
        QTest::newRow("the splash closed before, running") << true << true;
    }
    // The splash is the only window when a refusal comes; its closing must
    // not take the message down with it before the reader has read it.
    void messageOutlivesTheSplash()
    {
        QFETCH(bool, closedFirst);
        QFETCH(bool, inEventLoop);
        frmSplash splash;
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        splash.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&splash));
        QtPrompter real;
        SlowToShow slow(real);
        SplashAwarePrompter prompter(slow);
        prompter.setSplash(&splash);

        bool upAfterEvents = false;
        bool answered = false;
        // What ends a message's loop before it is answered: the quit Qt posts
        // when the last window closes, here the splash.
        QuitWatch quits;
        QTimer reader;
        reader.setSingleShot(true);
        // Should the check run before the box is up, the box is still closed
        // in the end: a failure, never a hang.
        QTimer cleanUp;
        connect(&cleanUp, &QTimer::timeout, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
        cleanUp.start(10000);
        connect(&reader, &QTimer::timeout, [&] {
            // Whatever the closing posted has run by now.
            QCoreApplication::processEvents();
            QTest::qWait(400);
            QCoreApplication::processEvents();
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            upAfterEvents = box && box->isVisible();
            if (box) {
                answered = true;
                box->button(QMessageBox::Ok)->click();
            }
        });
        const auto tell = [&] {
            if (closedFirst)
                splash.close();
            reader.start(0); // runs inside the message's own loop
            prompter.message(QStringLiteral("The file could not be opened as a book."), MsgIcon::Critical);
        };
        if (inEventLoop) {
            QTimer::singleShot(0, [&] {
                tell();
                QCoreApplication::exit(7);
            });
            QCOMPARE(QCoreApplication::exec(), 7);
        } else {
            tell();
        }
        QVERIFY(!splash.isVisible());
        QVERIFY(upAfterEvents);
        QVERIFY(answered);
        QCOMPARE(quits.seen, 0);
    }
};

int main(int argc, char** argv)
{
    return runOnPrivateXServer<TestStartupMessage>(argc, argv);
}

#include "tst_startupmessage.moc"
