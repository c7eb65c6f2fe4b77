// SPDX-License-Identifier: GPL-3.0-or-later
// Windows that keep themselves in front (the query dialog, the headers index,
// Go to page) share one rule: none takes the front from another that wants
// it, none reacts to a box it opened itself, and of several only the one last
// in front comes back.

#include "SearchHarness.h"
#include "TestMain.h"
#include "frmAbout.h"
#include "frmGoto.h"

#include <QListWidget>
#include <QMessageBox>
#include <QPointer>

namespace {
QStringList bodies()
{
    return { QStringLiteral("grace and truth"), QStringLiteral("truth alone"), QStringLiteral("grace alone"),
        QStringLiteral("neither") };
}

// Long enough for any activation ping-pong to show itself.
void settle()
{
    QTest::qWait(150);
}
}

class TestFrontWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void queryOpensTheHeadersIndex()
    {
        SearchHarness h(sectionsOf(bodies()));
        QVERIFY(h.ready());
        QVERIFY(h.show());
        QPointer<frmQuery> dialog = h.openQuery();
        QVERIFY(waitActive(dialog));
        SearchHarness::fill(dialog, { "truth" });
        dialog->chkHeader->setChecked(true);
        QTest::keyClick(dialog->txtQuery[0], Qt::Key_Return);
        QTRY_VERIFY(dialog.isNull());
        QPointer<frmHeaders> headers = h.search->headersWindow();
        QVERIFY(headers);
        QTRY_COMPARE(QApplication::activeWindow(), headers.data());
        settle();
        QCOMPARE(QApplication::activeWindow(), headers.data());
        QCOMPARE(h.prompter.beeps, 0);
        QCOMPARE(headers->HeaderIDs(), (std::vector<int> { 1, 2 }));

        // Clicking the main window: one beep, the index back in front, and quiet after.
        h.window->activateWindow();
        QTRY_COMPARE(h.prompter.beeps, 1);
        QTRY_COMPARE(QApplication::activeWindow(), headers.data());
        settle();
        QCOMPARE(h.prompter.beeps, 1);
        QCOMPARE(QApplication::activeWindow(), headers.data());
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // The headers index, then the query dialog over it: the main window
    // clicked brings back the dialog alone; once it is gone, the index.
    void theLastInFrontComesBack()
    {
        SearchHarness h(sectionsOf(bodies()));
        QVERIFY(h.ready());
        QVERIFY(h.show());
        QPointer<frmHeaders> headers = h.search->showHeaders();
        QVERIFY(waitActive(headers));
        QPointer<frmQuery> dialog = h.search->showQuery();
        QVERIFY(waitActive(dialog));
        settle();
        QCOMPARE(h.prompter.beeps, 0);
        QCOMPARE(QApplication::activeWindow(), dialog.data());

        SearchHarness::fill(dialog, { "grace" }, { "OR" });
        h.window->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), dialog.data());
        settle();
        QCOMPARE(QApplication::activeWindow(), dialog.data());
        QCOMPARE(h.prompter.beeps, 0); // the index kept still
        QCOMPARE(dialog->cboAndOr[0]->currentText(), QStringLiteral("AND")); // the dialog was loaded again
        QCOMPARE(dialog->txtQuery[0]->text(), QStringLiteral("grace"));

        QTest::mouseClick(dialog->cmdQuery[2], Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        QTRY_COMPARE(QApplication::activeWindow(), headers.data());
        settle();
        QCOMPARE(h.prompter.beeps, 1);
        QCOMPARE(QApplication::activeWindow(), headers.data());
    }

    void goToPageOverTheHeadersIndex()
    {
        SearchHarness h(sectionsOf(bodies()));
        QVERIFY(h.ready());
        QVERIFY(h.show());
        QPointer<frmHeaders> headers = h.search->showHeaders();
        QVERIFY(waitActive(headers));
        QPointer<frmGoto> dialog = h.nav->showGoto();
        QVERIFY(waitActive(dialog));
        settle();
        QCOMPARE(h.prompter.beeps, 0);

        h.window->activateWindow();
        QTRY_COMPARE(h.prompter.beeps, 1);
        QTRY_COMPARE(QApplication::activeWindow(), dialog.data());
        settle();
        QCOMPARE(h.prompter.beeps, 1);
        QCOMPARE(QApplication::activeWindow(), dialog.data());
        QVERIFY(headers && headers->isVisible());
    }

    void ownBoxesAndModalBoxesAreLeftAlone()
    {
        SearchHarness h(sectionsOf(bodies()));
        QVERIFY(h.ready());
        QVERIFY(h.show());
        QPointer<frmQuery> dialog = h.openQuery();
        QVERIFY(waitActive(dialog));
        dialog->cboAndOr[2]->setCurrentIndex(1);

        // The dialog's own box: not a reason to load again.
        auto* own = new QMessageBox(
            QMessageBox::Information, kTitle, QStringLiteral("own"), QMessageBox::Ok, dialog);
        own->setAttribute(Qt::WA_DeleteOnClose);
        own->show();
        own->activateWindow();
        QVERIFY(waitActive(own));
        settle();
        QCOMPARE(QApplication::activeWindow(), own);
        own->close();
        QCOMPARE(dialog->cboAndOr[2]->currentText(), QStringLiteral("OR"));
        dialog->activateWindow();
        QVERIFY(waitActive(dialog));

        // A modal box of another window must be answered first.
        QMessageBox modal(
            QMessageBox::Information, kTitle, QStringLiteral("modal"), QMessageBox::Ok, h.window.get());
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
        modal.activateWindow();
        QVERIFY(waitActive(&modal));
        settle();
        QCOMPARE(QApplication::activeWindow(), &modal);
        QCOMPARE(dialog->cboAndOr[2]->currentText(), QStringLiteral("OR"));
        modal.close();
        QCOMPARE(h.prompter.beeps, 0);
    }

    // The About box closes on any loss; the query dialog coming back is one.
    void theAboutBoxGivesWay()
    {
        SearchHarness h(sectionsOf(bodies()));
        QVERIFY(h.ready());
        QVERIFY(h.show());
        h.window->helpMenu(2);
        QPointer<frmAbout> box = h.window->findChild<frmAbout*>();
        QVERIFY(box);
        QVERIFY(waitActive(box));
        QPointer<frmQuery> dialog = h.openQuery();
        QTRY_VERIFY(box.isNull());
        QTRY_COMPARE(QApplication::activeWindow(), dialog.data());
        settle();
        QCOMPARE(QApplication::activeWindow(), dialog.data());
    }
};

CORVESSA_TEST(TestFrontWindows)
#include "tst_frontwindows.moc"
