// SPDX-License-Identifier: GPL-3.0-or-later
// A window opened from the active one, on a real X server: the display tells
// of the new focus only after the window is on screen, which the offscreen
// platform does not show.

#include "PrivateXServer.h"
#include "ShowInFront.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <cstdio>

namespace {
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

// A dialog like the program's lists: 500 lines, the first one current and chosen.
struct ListDialog {
    explicit ListDialog(QWidget* owner)
        : dialog(new QDialog(owner))
        , list(new QListWidget(dialog))
        , button(new QPushButton(QStringLiteral("&Close"), dialog))
    {
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->resize(600, 380);
        list->setGeometry(16, 22, 568, 310);
        button->setGeometry(470, 345, 110, 26);
        for (int i = 1; i <= 500; ++i)
            list->addItem(QStringLiteral(" Page: %1  And it came to pass...").arg(i));
        list->setCurrentRow(0);
    }
    QPointer<QDialog> dialog;
    QListWidget* list;
    QPushButton* button;
};

// The events of the next moments: the window's exposure, the display's
// focus, and the repaints they ask for.
void settle()
{
    QTest::qWait(150);
}
}

class TestShowInFront : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_owner = std::make_unique<QWidget>();
        m_owner->resize(800, 600);
        m_owner->show();
        m_owner->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_owner.get()));
    }
    void cleanup() { m_owner.reset(); }

    // Painted once, as the active window with the keyboard in its list; the
    // window it came from is no longer active.
    void paintedOnceActive()
    {
        ListDialog shown(m_owner.get());
        PaintCount count(shown.list->viewport());
        showInFront(shown.dialog, m_owner.get(), shown.list);
        QVERIFY(QTest::qWaitForWindowActive(shown.dialog));
        settle();
        QCOMPARE(count.paints, 1);
        QCOMPARE(QApplication::activeWindow(), shown.dialog.data());
        QCOMPARE(QGuiApplication::focusWindow(), shown.dialog->windowHandle());
        QCOMPARE(QApplication::focusWidget(), shown.list);
        QVERIFY(!m_owner->isActiveWindow());
        // The keyboard works in it as in any window.
        QTest::keyClick(shown.list, Qt::Key_Down);
        QCOMPARE(shown.list->currentRow(), 1);
        QTest::keyClick(shown.list, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), shown.button);
        shown.dialog->close();
        QTRY_VERIFY(!shown.dialog);
        m_owner->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_owner.get()));
    }

    // Opened from a window that does not hold the focus, it is left to the
    // display to activate: nothing is taken ahead of it.
    void fromAWindowWithoutTheFocus()
    {
        QWidget other;
        other.resize(200, 100);
        ListDialog shown(&other);
        showInFront(shown.dialog, &other, shown.list);
        QCOMPARE(QApplication::activeWindow(), m_owner.get());
        QVERIFY(QTest::qWaitForWindowActive(shown.dialog));
        QTRY_COMPARE(QApplication::activeWindow(), shown.dialog.data());
        QCOMPARE(QApplication::focusWidget(), shown.list);
        shown.dialog->close();
    }

    // Closed before the display has shown it: nothing is made active later.
    void closedBeforeItIsOnScreen()
    {
        ListDialog shown(m_owner.get());
        showInFront(shown.dialog, m_owner.get(), shown.list);
        shown.dialog->close();
        QVERIFY(!shown.dialog || !shown.dialog->isVisible());
        settle();
        QVERIFY(!shown.dialog);
        m_owner->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_owner.get()));
        QCOMPARE(QApplication::activeWindow(), m_owner.get());
    }

private:
    std::unique_ptr<QWidget> m_owner;
};

int main(int argc, char** argv)
{
    return runOnPrivateXServer<TestShowInFront>(argc, argv);
}

#include "tst_showinfront.moc"
