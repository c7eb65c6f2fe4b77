// SPDX-License-Identifier: GPL-3.0-or-later
#include "Clock.h"
#include "FileSizeLimit.h"
#include "PrintSupport.h"
#include "QtCommonDialog.h"
#include "QtPrintSink.h"
#include "QtPrompter.h"
#include "RecordingPrintSink.h"
#include "ScriptedCommonDialog.h"
#include "ScriptedPrompter.h"
#include "TestMain.h"
#include "Twips.h"

#include <QColorDialog>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

// Tests the Qt prompter, common dialogs and print sink along with their scripted and recording
// doubles, plus the twip conversion and the clock. A modal call blocks, so a test first arms an
// act with onNextModal() and then makes the call; the act runs inside the dialog's event loop,
// notes what it sees in captured locals and closes the dialog, and the test checks the rest
// afterwards. The print tests write PDF files into temporary folders and count their pages. The
// enums are declared as metatypes because data rows carry them.
Q_DECLARE_METATYPE(MsgIcon)
Q_DECLARE_METATYPE(MsgButtons)
Q_DECLARE_METATYPE(MsgAnswer)
Q_DECLARE_METATYPE(DialogOp)

namespace {
// Acts on the next modal dialog from inside its own event loop, once it is up.
// A dialog the act leaves open fails the test and is closed, so a broken test
// cannot hang the run.
void onNextModal(std::function<void(QWidget*)> act)
{
    // Owned by the application, because this function returns before the caller opens its dialog;
    // the timer then ticks in the dialog's own event loop.
    auto* poll = new QTimer(qApp);
    // The five seconds run from the arming. If no dialog has come by then the poll removes itself
    // without acting, so it cannot seize a dialog of a much later test.
    const QDeadlineTimer deadline(5000);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act, deadline] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && !deadline.hasExpired())
            return;
        // Stopped before anything else, so the act is queued once even if further event loops
        // start. The timer is deleted later because this code runs from its own signal.
        poll->stop();
        poll->deleteLater();
        if (!modal)
            return;
        // Turns null when the dialog is destroyed. Both the sweep and the queued act look at it
        // before they touch the dialog.
        const QPointer<QWidget> guard(modal);
        // Armed before the act, which may itself block in a box the dialog
        // opens; closes from the top down.
        auto* sweep = new QTimer(qApp);
        // Shared, because the flag has to keep its value from tick to tick inside a lambda whose
        // captures are constant. It limits the report to one failure per dialog.
        auto failed = std::make_shared<bool>(false);
        QObject::connect(sweep, &QTimer::timeout, sweep, [sweep, guard, failed] {
            // The normal end: the test closed its dialog, so the sweep has nothing to do and
            // removes itself.
            if (!guard || !guard->isVisible()) {
                sweep->stop();
                sweep->deleteLater();
                return;
            }
            if (!*failed) {
                *failed = true;
                QTest::qFail("a dialog stayed open after the test answered it", __FILE__, __LINE__);
            }
            // The topmost modal goes first. A box opened from the dialog is closed in one tick,
            // and the dialog underneath in a later one.
            QWidget* top = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QDialog*>(top ? top : guard.data()))
                dialog->reject();
            else if (top)
                top->close();
        });
        // The act has three seconds before the sweep starts ticking every 50 ms. With the sweep as
        // context, the start is dropped if the sweep is destroyed before then.
        QTimer::singleShot(3000, sweep, [sweep] { sweep->start(50); });
        // Queued, so that timers still fire in any loop the act enters.
        QMetaObject::invokeMethod(
            qApp,
            [act, guard] {
                // The dialog may have gone between the queueing and this call.
                if (guard)
                    act(guard.data());
            },
            Qt::QueuedConnection);
    });
    poll->start(10);
}

// Cancels whichever dialog comes up next. A QVERIFY2 that fails here leaves only the lambda and
// not the test; the widget then stays open until the sweep in onNextModal() closes it.
void rejectNextModal()
{
    onNextModal([](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        QVERIFY2(dialog, modal->metaObject()->className());
        dialog->reject();
    });
}

// Every property, so a comparison shows what changed.
QString describe(const CommonDialog& d)
{
    // Each arg() call fills the lowest marks left, so the order of the calls must follow the
    // numbers. The call with five strings takes %3 to %7, which puts FontName first in the font
    // group. The colour is padded to eight hex digits: 0x00336699 gives "00336699".
    return QStringLiteral(
        "CancelError=%1 Copies=%2 Filter=%3 InitDir=%4 DialogTitle=%5 FileName=%6 Font=%7/%8/%9/%10 "
        "Flags=%11 Color=%12")
        .arg(d.CancelError)
        .arg(d.Copies)
        .arg(d.Filter, d.InitDir, d.DialogTitle, d.FileName, d.FontName)
        .arg(d.FontSize)
        .arg(d.FontBold)
        .arg(d.FontItalic)
        .arg(d.Flags)
        .arg(d.Color, 8, 16, QLatin1Char('0'));
}

// Counts the page objects in the raw PDF bytes. The line feed in the pattern keeps the page tree's
// "/Type /Pages" from being counted as a page. A file that cannot be opened gives -1, which
// matches no expected count, so a missing file is not taken for one without pages.
int pdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return int(file.readAll().count("/Type /Page\n"));
}

// Sets HOME for one test: the save dialog's drive-letter folders resolve there.
class HomeOverride {
public:
    // The old value is read in the initializer, before the body overwrites it. HOME belongs to the
    // whole process, so the destructor puts it back even when a failed check returns early from
    // the test.
    explicit HomeOverride(const QString& home)
        : m_old(qgetenv("HOME"))
    {
        qputenv("HOME", QFile::encodeName(home));
    }
    ~HomeOverride() { qputenv("HOME", m_old); }

private:
    QByteArray m_old;
};
}

// Qt Test runs a slot once for each row that the slot of the same name with _data added has set
// up. The object holds no data of its own: each test builds its own prompter, dialog or sink, so
// none depends on what another left behind.
class TestPlatform : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void prompterShowsBox_data();
    void prompterShowsBox();
    void prompterBoxSitsOverActiveWindow_data();
    void prompterBoxSitsOverActiveWindow();
    void prompterBoxGoesWithItsWindow();
    void prompterTellsAClosedQuestionFromAnAnswer_data();
    void prompterTellsAClosedQuestionFromAnAnswer();
    void prompterBoxPaintsBeforeTheWindowBehind();
    void prompterKeepsABoxReadyAtIdle();

    void scriptedPrompterAnswersInOrder();
    void scriptedPrompterFailsOnFaults();

    void colorConversion_data();
    void colorConversion();
    void colorDialogPresetsAndReadsBack();
    void fontDialogPresetsAndReadsBack();
    void fontDialogOpensOnThePagesFamily_data();
    void fontDialogOpensOnThePagesFamily();
    void fontDialogKeepsWhatItCannotShow();
    void printerDialogReadsCopies();
    void printModuleIsLoadedFromItsPlace();

    void filterParsing_data();
    void filterParsing();
    void startFolder_data();
    void startFolder();
    void saveDialog_data();
    void saveDialog();

    void openDialog();
    void cancelContract_data();
    void cancelContract();
    void scriptedDialogRecordsAndChecksScript();

    void printTextBreaksPages();
    void printTextWrapsLongParagraphs();
    void printCopiesAndImage();
    void printFailureIsReported();
    void printOntoAFullDisk_data();
    void printOntoAFullDisk();
    void printBatchIntoOneFile();
    void recordingSinkFailsWhenTold();

    void twipsRect_data();
    void twipsRect();
    void twipsNeighboursTouch();
    void fixedClock();

private:
    // The print tests share this one font. In printTextBreaksPages() the lines on a page are
    // measured with the same font that the job prints in.
    QFont printFont() const { return QFont(QStringLiteral("DejaVu Sans"), 12); }
};

void TestPlatform::prompterShowsBox_data()
{
    QTest::addColumn<MsgIcon>("icon");
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<QString>("title"); // empty: the default
    QTest::addColumn<QString>("action"); // a button to click, or a key
    QTest::addColumn<int>("qtIcon");
    QTest::addColumn<MsgAnswer>("answer");
    QTest::addColumn<bool>("ready");

    const auto ok = MsgButtons::Ok;
    const auto yesNo = MsgButtons::YesNo;
    // Each box as built on the spot and as kept ready at idle time: the
    // reader must not tell them apart.
    for (const bool ready : { false, true }) {
        // The suffix keeps the row names apart, as the ten cases run twice.
        const char* const kept = ready ? ", kept ready" : "";
        QTest::addRow("%s%s", "information, OK clicked", kept)
            << MsgIcon::Information << ok << ""
            << "Ok" << int(QMessageBox::Information) << MsgAnswer::Ok << ready;
        QTest::addRow("%s%s", "exclamation is the warning icon", kept)
            << MsgIcon::Exclamation << ok << ""
            << "Ok" << int(QMessageBox::Warning) << MsgAnswer::Ok << ready;
        QTest::addRow("%s%s", "critical", kept)
            << MsgIcon::Critical << ok << ""
            << "Ok" << int(QMessageBox::Critical) << MsgAnswer::Ok << ready;
        // The only case with a title. The others leave it empty, which makes the test call
        // message() without one.
        QTest::addRow("%s%s", "no icon, own title", kept)
            << MsgIcon::None << ok << "Find"
            << "Ok" << int(QMessageBox::NoIcon) << MsgAnswer::Ok << ready;
        QTest::addRow("%s%s", "Enter on an OK box", kept)
            << MsgIcon::Information << ok << ""
            << "Return" << int(QMessageBox::Information) << MsgAnswer::Ok << ready;
        // QMessageBox lets Esc stand for the only button of a box, so closing it this way still
        // answers Ok.
        QTest::addRow("%s%s", "Esc closes an OK box", kept)
            << MsgIcon::Exclamation << ok << ""
            << "Escape" << int(QMessageBox::Warning) << MsgAnswer::Ok << ready;
        QTest::addRow("%s%s", "question, Yes clicked", kept)
            << MsgIcon::Question << yesNo << ""
            << "Yes" << int(QMessageBox::Question) << MsgAnswer::Yes << ready;
        QTest::addRow("%s%s", "question, No clicked", kept)
            << MsgIcon::Question << yesNo << ""
            << "No" << int(QMessageBox::Question) << MsgAnswer::No << ready;
        QTest::addRow("%s%s", "Enter takes Yes, the default", kept)
            << MsgIcon::Question << yesNo << ""
            << "Return" << int(QMessageBox::Question) << MsgAnswer::Yes << ready;
        QTest::addRow("%s%s", "Esc answers No", kept)
            << MsgIcon::Question << yesNo << ""
            << "Escape" << int(QMessageBox::Question) << MsgAnswer::No << ready;
    }
}

void TestPlatform::prompterShowsBox()
{
    QFETCH(MsgIcon, icon);
    QFETCH(MsgButtons, buttons);
    QFETCH(QString, title);
    QFETCH(QString, action);
    QFETCH(int, qtIcon);
    QFETCH(MsgAnswer, answer);
    QFETCH(bool, ready);

    QtPrompter prompter;
    // Gives the prompter its spare box before the call. The last check of the test then sees that
    // message() used it up.
    if (ready) {
        prompter.readyBox();
        QVERIFY(prompter.hasReadyBox());
    }
    // Markup in a message (a reader's search text) must show as typed.
    const QString text = QStringLiteral("Cannot find \"<b>light</b> & dark\".");
    // Stays false if the act never ran or met something other than a message box. The check after
    // the call catches that, since a failed check inside the act ends only the act.
    bool seen = false;
    onNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY2(box, modal->metaObject()->className());
        seen = true;
        QCOMPARE(box->windowTitle(), title.isEmpty() ? QStringLiteral("Corvessa") : title);
        QCOMPARE(box->text(), text);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(int(box->icon()), qtIcon);
        const QMessageBox::StandardButtons expectedButtons
            = buttons == MsgButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
        QCOMPARE(box->standardButtons(), expectedButtons);
        QCOMPARE(box->defaultButton(),
            box->button(buttons == MsgButtons::YesNo ? QMessageBox::Yes : QMessageBox::Ok));
        // Keys go to the box itself and not to a button, so the box's own choice of default and
        // escape button is what gets tested.
        if (action == QLatin1String("Return") || action == QLatin1String("Escape")) {
            QTest::keyClick(box, action == QLatin1String("Return") ? Qt::Key_Return : Qt::Key_Escape);
            return;
        }
        const QMessageBox::StandardButton target = action == QLatin1String("Yes") ? QMessageBox::Yes
            : action == QLatin1String("No")                                       ? QMessageBox::No
                                                                                  : QMessageBox::Ok;
        // button() gives null for a button the box does not have, so this is checked before the
        // click.
        QAbstractButton* button = box->button(target);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    });
    // Leaving the argument out tests the default title; passing an empty string would be a
    // different call.
    const MsgAnswer got = title.isEmpty() ? prompter.message(text, icon, buttons)
                                          : prompter.message(text, icon, buttons, title);
    QVERIFY(seen);
    QCOMPARE(got, answer);
    QVERIFY(!QApplication::activeModalWidget());
    // The ready box was the one shown, and each is shown once.
    QVERIFY(!prompter.hasReadyBox());
}

void TestPlatform::prompterBoxSitsOverActiveWindow_data()
{
    QTest::addColumn<bool>("ready");
    QTest::newRow("built when needed") << false;
    QTest::newRow("kept ready") << true;
}

void TestPlatform::prompterBoxSitsOverActiveWindow()
{
    QFETCH(bool, ready);
    QWidget window;
    window.setWindowTitle(QStringLiteral("frmMain"));
    // A plain child widget, there only for the native window checks at the end.
    auto* field = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    // The box is expected to take the active window as its parent, and activation arrives later
    // from the window system, so the test waits for it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QtPrompter prompter;
    if (ready)
        prompter.readyBox();
    QWidget* parent = nullptr;
    const QWindow* transientParent = nullptr;
    bool modal = false;
    onNextModal([&](QWidget* box) {
        parent = box->parentWidget();
        // A widget has no window handle until its native window exists, hence the test for null.
        transientParent = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
        modal = box->isModal();
        qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });
    prompter.message(QStringLiteral("Please highlight some text first"), MsgIcon::Information);
    QCOMPARE(parent, &window);
    QCOMPARE(transientParent, window.windowHandle());
    QVERIFY(modal);
    // A box made native beforehand would have turned every widget of the
    // window it stood over into a native window of its own.
    QVERIFY(!field->testAttribute(Qt::WA_NativeWindow));
    // internalWinId() only reads the id. winId() would create the native window whose absence is
    // being checked.
    QVERIFY(!field->internalWinId());
}

// A question the program closes (as it closes every window when a logout
// ends it) or the close box closes was not answered; Esc, the box's own
// cautious key, is No.
void TestPlatform::prompterTellsAClosedQuestionFromAnAnswer_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<MsgAnswer>("answer");
    QTest::newRow("closed") << "close" << MsgAnswer::None;
    QTest::newRow("Esc") << "escape" << MsgAnswer::No;
    QTest::newRow("No clicked") << "no" << MsgAnswer::No;
    QTest::newRow("Yes clicked") << "yes" << MsgAnswer::Yes;
}

void TestPlatform::prompterTellsAClosedQuestionFromAnAnswer()
{
    QFETCH(QString, how);
    QFETCH(MsgAnswer, answer);
    QtPrompter prompter;
    onNextModal([how](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        // On its own a QMessageBox reports its escape button, here No, for close() as well as for
        // Esc. The prompter has to tell the two apart, so each is tried.
        if (how == QLatin1String("close"))
            box->close();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(how == QLatin1String("yes") ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    QCOMPARE(prompter.message(QStringLiteral("Restore it?"), MsgIcon::Question, MsgButtons::YesNo), answer);
}

// A window that closes while its box is open takes the box with it; no
// answer comes back (neither Yes nor No), and the next box is whole.
void TestPlatform::prompterBoxGoesWithItsWindow()
{
    QtPrompter prompter;
    prompter.readyBox();
    // On the heap, because WA_DeleteOnClose makes Qt delete the window; a local object would be
    // destroyed twice.
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QPointer<QWidget> gone(window);
    // The act ignores the box and closes the window beneath it, so the box is never answered.
    onNextModal([window](QWidget*) { window->close(); });
    QCOMPARE(
        prompter.message(QStringLiteral("File Exists. Overwrite it?"), MsgIcon::Question, MsgButtons::YesNo),
        MsgAnswer::None);
    // The deletion is deferred to the event loop, so it may still be pending when message()
    // returns.
    QTRY_VERIFY(!gone);

    // The first ready box may have gone down with its window. A second one must be built and must
    // show its own text, which it could not if the prompter still held on to the old box.
    prompter.readyBox();
    QString text;
    onNextModal([&text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    QCOMPARE(prompter.message(QStringLiteral("Done."), MsgIcon::Information), MsgAnswer::Ok);
    QCOMPARE(text, QStringLiteral("Done."));
}

// A window with a change of its own to paint as a box opens over it (a new
// page behind a query's count) paints it after the box's first paint, and
// does paint it while the box is open: nothing it had to paint is lost.
void TestPlatform::prompterBoxPaintsBeforeTheWindowBehind()
{
    QWidget window;
    auto* page = new QLabel(QStringLiteral("first page"), &window);
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QtPrompter prompter;
    prompter.readyBox();

    // The order of the first paints of the box and of the page once it has
    // changed; the box closes once both are in.
    struct Order : QObject {
        QLabel* page = nullptr;
        QStringList painted;
        // Only watches: it returns false in each case, so the events go on to their widgets.
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() != QEvent::Paint)
                return false;
            // Only the label and the message box itself count. A button or another widget that
            // paints gives an empty name and is passed over.
            const QString what = watched == page      ? QStringLiteral("page")
                : qobject_cast<QMessageBox*>(watched) ? QStringLiteral("box")
                                                      : QString();
            // First paints only, so a later repaint of either widget does not change the order.
            if (!what.isEmpty() && !painted.contains(what)) {
                painted << what;
                if (painted.size() == 2) {
                    // Queued, so that the box is not closed from inside a paint event that is
                    // still being delivered.
                    QTimer::singleShot(0, qApp, [] {
                        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                            box->button(QMessageBox::Ok)->click();
                    });
                }
            }
            return false;
        }
    } order;
    order.page = page;
    // A filter on the application sees the events of the box too, which does not exist yet. It
    // goes in after the window has come up and before setText(), whose repaint is the one to be
    // timed.
    qApp->installEventFilter(&order);
    page->setText(QStringLiteral("last page"));
    prompter.message(QStringLiteral("There were 3 found."), MsgIcon::Information);
    // Removed at once, so no paint after the call enters the list.
    qApp->removeEventFilter(&order);
    QCOMPARE(order.painted, QStringList({ "box", "page" }));
}

// Asked to keep a box ready, the prompter builds none at once (the call
// comes just after the first page is painted, when the reader's first
// clicks come), builds one at idle time, and another after each message.
void TestPlatform::prompterKeepsABoxReadyAtIdle()
{
    QtPrompter prompter;
    prompter.keepBoxReady();
    // One round of events is what follows directly after the first page. A box built this early
    // would hold up the reader, so there must be none yet.
    QCoreApplication::processEvents();
    QVERIFY(!prompter.hasReadyBox());
    QTRY_VERIFY_WITH_TIMEOUT(prompter.hasReadyBox(), 5000);

    onNextModal([](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click(); });
    prompter.message(QStringLiteral("Done."), MsgIcon::Information);
    // Checked before the event loop runs again, so the replacement cannot have been built yet. The
    // wait below then shows that message() asked for one.
    QVERIFY(!prompter.hasReadyBox());
    QTRY_VERIFY_WITH_TIMEOUT(prompter.hasReadyBox(), 5000);
}

void TestPlatform::scriptedPrompterAnswersInOrder()
{
    ScriptedPrompter prompter;
    // expect() can be chained, and the answers are used in the order they were queued.
    prompter.expect(MsgAnswer::No).expect(MsgAnswer::Ok);
    QCOMPARE(
        prompter.message(QStringLiteral("File Exists. Overwrite it?"), MsgIcon::Question, MsgButtons::YesNo),
        MsgAnswer::No);
    QCOMPARE(prompter.message(
                 QStringLiteral("Done."), MsgIcon::Information, MsgButtons::Ok, QStringLiteral("Feast")),
        MsgAnswer::Ok);
    prompter.beep();
    prompter.beep();

    QCOMPARE(prompter.pendingAnswers(), 0);
    QCOMPARE(prompter.beeps, 2);
    // Read before takeMessages(), which hands over the list and leaves the record empty.
    QCOMPARE(prompter.last().title, QStringLiteral("Feast"));
    const QList<RecordedMessage> messages = prompter.takeMessages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[0].text, QStringLiteral("File Exists. Overwrite it?"));
    QCOMPARE(messages[0].icon, MsgIcon::Question);
    QCOMPARE(messages[0].buttons, MsgButtons::YesNo);
    // The first call passed no title, so the record holds the default one.
    QCOMPARE(messages[0].title, QStringLiteral("Corvessa"));
    QCOMPARE(messages[0].answer, MsgAnswer::No);
    QVERIFY(prompter.messages.isEmpty());
    QVERIFY(!prompter.hasFaults());
}

void TestPlatform::scriptedPrompterFailsOnFaults()
{
    ScriptedPrompter prompter;
    // The failure is real: expected here, so the run stays green.
    QEXPECT_FAIL("", "a message box nobody queued an answer for fails the test", Continue);
    // The expected failure is used up by a check inside message(). The comparison around the call
    // comes after it and has to pass: with nothing queued, this question answers No.
    QCOMPARE(
        prompter.message(QStringLiteral("Overwrite?"), MsgIcon::Question, MsgButtons::YesNo), MsgAnswer::No);
    QCOMPARE(prompter.faults.size(), 1);
    QVERIFY(prompter.faults[0].contains(QStringLiteral("Overwrite?")));

    prompter.expect(MsgAnswer::Yes);
    QEXPECT_FAIL("", "an answer the box's buttons cannot give fails the test", Continue);
    // Yes was queued, but this box has only an OK button. The call answers Ok and the unsuitable
    // answer is used up, as the pending count of 0 shows.
    QCOMPARE(prompter.message(QStringLiteral("Not found"), MsgIcon::Information), MsgAnswer::Ok);
    QCOMPARE(prompter.faults.size(), 2);
    QCOMPARE(prompter.pendingAnswers(), 0);

    // Both boxes are on record all the same, with the answer they gave.
    QCOMPARE(prompter.texts(), QStringList({ QStringLiteral("Overwrite?"), QStringLiteral("Not found") }));

    ScriptedPrompter quiet;
    // With failing switched off a fault is only recorded, so no expected failure is needed here.
    quiet.setFailOnFault(false);
    quiet.message(QStringLiteral("Surprise"), MsgIcon::Critical);
    QVERIFY(quiet.hasFaults());
}

void TestPlatform::colorConversion_data()
{
    QTest::addColumn<quint32>("bgr");
    QTest::addColumn<QColor>("color");
    QTest::newRow("red is the low byte") << quint32(0x000000FF) << QColor(255, 0, 0);
    QTest::newRow("green") << quint32(0x0000FF00) << QColor(0, 255, 0);
    // 16711680 is 0xFF0000. The highest of the three colour bytes is blue, the reverse of the
    // usual RGB order.
    QTest::newRow("default background is blue") << quint32(16711680) << QColor(0, 0, 255);
    QTest::newRow("default text is white") << quint32(16777215) << QColor(255, 255, 255);
    // Read from the low byte up, 0x00123456 has red 0x56, green 0x34 and blue 0x12.
    QTest::newRow("mixed bytes") << quint32(0x00123456) << QColor(0x56, 0x34, 0x12);
    QTest::newRow("black") << quint32(0) << QColor(0, 0, 0);
}

void TestPlatform::colorConversion()
{
    QFETCH(quint32, bgr);
    QFETCH(QColor, color);
    QCOMPARE(colorFromBgr(bgr), color);
    QCOMPARE(bgrFromColor(color), bgr);
    // A system-colour flag in the top byte does not reach the colour; a colour
    // given in another colour model converts by its RGB value.
    QCOMPARE(colorFromBgr(bgr | 0x80000000u), color);
    QCOMPARE(bgrFromColor(color.toHsv()), bgr);
}

void TestPlatform::colorDialogPresetsAndReadsBack()
{
    QtCommonDialog dialog;
    dialog.Color = 0x00336699;
    QColor shown;
    onNextModal([&](QWidget* modal) {
        auto* colors = qobject_cast<QColorDialog*>(modal);
        QVERIFY(colors);
        shown = colors->currentColor();
        colors->setCurrentColor(QColor(0x12, 0x34, 0x56));
        colors->accept();
    });
    QVERIFY(dialog.ShowColor());
    // The preset 0x00336699 has its red in the low byte, so the dialog must open on red 0x99,
    // green 0x66 and blue 0x33. The colour picked, 12 34 56, comes back reversed in the same way
    // as 0x00563412.
    QCOMPARE(shown, QColor(0x99, 0x66, 0x33));
    QCOMPARE(dialog.Color, quint32(0x00563412));
}

void TestPlatform::fontDialogPresetsAndReadsBack()
{
    // The dialog can show only a style the family has here; the set-up
    // installs DejaVu's italics (fonts-dejavu-extra) along with the family.
    const QString family = QStringLiteral("DejaVu Sans");
    const QStringList styles = QFontDatabase::styles(family);
    // A condition on the machine: without an italic face the check on the preset style could not
    // hold, so the test stops here with a message that says what is lacking.
    QVERIFY2(std::any_of(styles.cbegin(), styles.cend(),
                 [&](const QString& style) { return QFontDatabase::font(family, style, 13).italic(); }),
        "DejaVu Sans has no italic face on this machine: scripts/install-deps.sh installs it");
    QtCommonDialog dialog;
    dialog.FontName = family;
    dialog.FontSize = 13;
    dialog.FontBold = false;
    dialog.FontItalic = true;
    dialog.Flags = 3;
    QFont shown;
    onNextModal([&](QWidget* modal) {
        auto* fonts = qobject_cast<QFontDialog*>(modal);
        QVERIFY(fonts);
        shown = fonts->currentFont();
        // Differs from the preset in family, size, weight and slant, so a property that was not
        // read back would show.
        QFont chosen(QStringLiteral("DejaVu Serif"), 9);
        chosen.setBold(true);
        fonts->setCurrentFont(chosen);
        fonts->accept();
    });
    QVERIFY(dialog.ShowFont());
    QCOMPARE(shown.family(), family);
    QCOMPARE(shown.pointSizeF(), 13.0);
    QVERIFY(shown.italic());
    QVERIFY(!shown.bold());
    QCOMPARE(dialog.FontName, QStringLiteral("DejaVu Serif"));
    QCOMPARE(dialog.FontSize, 9.0);
    QVERIFY(dialog.FontBold);
    QVERIFY(!dialog.FontItalic);
}

void TestPlatform::fontDialogOpensOnThePagesFamily_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("serif");
    QTest::newRow("the default, Times New Roman") << QStringLiteral("Times New Roman") << true;
    QTest::newRow("Arial") << QStringLiteral("Arial") << false;
    QTest::newRow("a family of the desktop") << QStringLiteral("DejaVu Serif") << true;
}

// A name the desktop has only under another family (fontconfig's metric
// twins): the dialog shows the family the page is set in, not its default.
void TestPlatform::fontDialogOpensOnThePagesFamily()
{
    QFETCH(QString, name);
    QFETCH(bool, serif);
    QFont page(name);
    page.setPointSize(12);
    // QFontInfo gives the family really used for the name, which may be a substitute.
    const QString family = QFontInfo(page).family();
    // Another condition on the machine: the name must resolve to a family with "Serif" in its own
    // name exactly when the row says so. "Times New Roman" passes only through a substitute of
    // that kind.
    QVERIFY2(family.contains(QStringLiteral("Serif")) == serif, qPrintable(family));
    QtCommonDialog dialog;
    dialog.FontName = name;
    dialog.FontSize = 12;
    dialog.Flags = 3;
    QString shown;
    QString listed;
    onNextModal([&](QWidget* modal) {
        auto* fonts = qobject_cast<QFontDialog*>(modal);
        QVERIFY(fonts);
        shown = QFontInfo(fonts->currentFont()).family();
        // The family list, the first of the dialog's lists.
        const auto lists = fonts->findChildren<QListView*>();
        QVERIFY(!lists.isEmpty());
        // The selected row of the list is checked as well as the font, because the dialog could
        // hold the right font while its list shows another family.
        listed = lists.first()->currentIndex().data().toString();
        fonts->accept();
    });
    QVERIFY(dialog.ShowFont());
    QCOMPARE(shown, family);
    QCOMPARE(listed, family);
    // Ok without a change keeps the name as the settings hold it.
    QCOMPARE(dialog.FontName, name);
}

void TestPlatform::fontDialogKeepsWhatItCannotShow()
{
    // Qt's dialog offers whole sizes only, and a stand-in for a family this
    // desktop lacks; OK without a change must not swap either into the settings.
    const QString missing = QStringLiteral("Corvessa Missing Serif");
    // The test makes sense only if the family is really absent here.
    QVERIFY(!QFontDatabase::families().contains(missing));
    QtCommonDialog dialog;
    dialog.FontName = missing;
    // Half a point is what a list of whole sizes cannot show, so a plain read-back would change
    // it.
    dialog.FontSize = 10.5;
    dialog.FontItalic = true;
    onNextModal([](QWidget* modal) {
        auto* fonts = qobject_cast<QFontDialog*>(modal);
        QVERIFY(fonts);
        fonts->accept();
    });
    QVERIFY(dialog.ShowFont());
    QCOMPARE(dialog.FontName, missing);
    QCOMPARE(dialog.FontSize, 10.5);
    QVERIFY(dialog.FontItalic);
}

void TestPlatform::printerDialogReadsCopies()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QtCommonDialog dialog;
    // A file name ending in .pdf switches QPrinter to PDF output, so the dialog needs no real
    // printer.
    dialog.printer()->setOutputFileName(dir.filePath(QStringLiteral("page.pdf")));
    dialog.CancelError = true;
    dialog.Copies = 2;
    int presetCopies = 0;
    onNextModal([&](QWidget* modal) {
        auto* printDialog = qobject_cast<QPrintDialog*>(modal);
        QVERIFY(printDialog);
        // Found by the object name it has in Qt's own print dialog. The check after it tells a
        // renamed field from a wrong count.
        auto* copies = printDialog->findChild<QSpinBox*>(QStringLiteral("copies"));
        QVERIFY(copies);
        // Read before the new value goes in, to show that Copies = 2 reached the dialog.
        presetCopies = copies->value();
        copies->setValue(3);
        printDialog->accept();
    });
    QVERIFY(dialog.ShowPrinter());
    QCOMPARE(presetCopies, 2);
    // The chosen count has to arrive in the property and in the printer alike.
    QCOMPARE(dialog.Copies, 3);
    QCOMPARE(dialog.printer()->copyCount(), 3);
}

// Qt Print Support comes from the program's own module, loaded when first
// needed from where it is installed beside the program, or from beside the
// program itself, where the build puts it. Anywhere else nothing is loaded,
// and the reason is told.
void TestPlatform::printModuleIsLoadedFromItsPlace()
{
    const QString here = QCoreApplication::applicationDirPath();
    const QStringList paths = printModulePaths();
    QCOMPARE(paths.size(), 2);
    // cleanPath() resolves the dots a relative install place brings with it. The order of the list
    // matters too: the installed module comes before the one from the build.
    QCOMPARE(paths.first(), QDir::cleanPath(here + QStringLiteral("/" CORVESSA_PRINT_MODULE_INSTALLED)));
    QCOMPARE(paths.last(), here + QStringLiteral("/libcorvessa-print.so"));

    QString why;
    // The paths are handed in, so this does not depend on where the test program itself lies.
    PrintSupport* support = loadPrintSupport({ QStringLiteral(CORVESSA_PRINT_MODULE) }, &why);
    QVERIFY2(support, qPrintable(why));
    QVERIFY(support != printSupport()); // these tests print on the support linked in
    QVERIFY(support->makePrinter());

    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("libcorvessa-print.so"));
    QVERIFY(!loadPrintSupport({ missing }, &why));
    QCOMPARE(why, missing + QStringLiteral(" is missing"));
    // Exists but is no library, so the loading fails at a later point than for a missing file.
    const QString notAModule = dir.filePath(QStringLiteral("libother.so"));
    QFile file(notAModule);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a library\n");
    file.close();
    // Cleared so that the reason checked below can only come from the next call.
    why.clear();
    // The first path is missing and the second will not load. The reason has to name the second,
    // the file that was found.
    QVERIFY(!loadPrintSupport({ missing, notAModule }, &why));
    QVERIFY2(why.contains(notAModule), qPrintable(why));
}

void TestPlatform::filterParsing_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("nameFilters");
    QTest::newRow("the program's one entry")
        << "Text File (*.txt)|*.txt" << QStringList { "Text File (*.txt)" };
    // The pattern is added to a description that lacks it. In the row above it is there already
    // and must not appear twice.
    QTest::newRow("description without patterns") << "Text File|*.txt" << QStringList { "Text File (*.txt)" };
    // Semicolons between patterns become spaces, the separator Qt expects inside the parentheses.
    QTest::newRow("several patterns and entries")
        << "Documents|*.txt;*.text|All Files (*.*)|*.*"
        << QStringList { "Documents (*.txt *.text)", "All Files (*.*)" };
    // Qt filters by the last parenthesised group: the pattern after the bar.
    QTest::newRow("description showing other patterns")
        << "Text (*.doc)|*.txt" << QStringList { "Text (*.doc) (*.txt)" };
    QTest::newRow("blanks around the bars") << " Text File | *.txt " << QStringList { "Text File (*.txt)" };
    // With no pattern to go by, the entry accepts every file.
    QTest::newRow("entry without a pattern") << "Everything" << QStringList { "Everything (*)" };
    QTest::newRow("no filter") << "" << QStringList {};
}

void TestPlatform::filterParsing()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, nameFilters);
    QCOMPARE(QtCommonDialog::nameFilters(filter), nameFilters);
}

void TestPlatform::startFolder_data()
{
    // "%H" stands for the home folder, which holds a folder "Documents".
    QTest::addColumn<QString>("initDir");
    QTest::addColumn<QString>("folder");
    QTest::newRow("c:\\ is home") << "c:\\"
                                  << "%H";
    QTest::newRow("upper case, forward slash") << "C:/"
                                               << "%H";
    QTest::newRow("bare drive") << "c:"
                                << "%H";
    // The drive letter is dropped whichever it is, and the rest is looked up below the home folder
    // with forward slashes.
    QTest::newRow("folder on a drive") << "d:\\Documents"
                                       << "%H/Documents";
    QTest::newRow("trailing backslash") << "c:\\Documents\\"
                                        << "%H/Documents";
    // A folder that does not exist gives the home folder.
    QTest::newRow("missing folder on a drive") << "c:\\Missing\\Deeper"
                                               << "%H";
    QTest::newRow("none") << ""
                          << "%H";
    QTest::newRow("local folder as it is") << "%H/Documents"
                                           << "%H/Documents";
    QTest::newRow("missing local folder") << "%H/Missing"
                                          << "%H";
}

void TestPlatform::startFolder()
{
    QFETCH(QString, initDir);
    QFETCH(QString, folder);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    // Declared after the temporary folder, so HOME is restored before that folder is removed.
    const HomeOverride override(home.path());
    // The temporary folder may be reached through a symbolic link, so both sides of the comparison
    // use the resolved path.
    const QString homePath = QDir(home.path()).canonicalPath();
    QCOMPARE(QtCommonDialog::startFolder(initDir.replace(QStringLiteral("%H"), homePath)),
        folder.replace(QStringLiteral("%H"), homePath));
}

void TestPlatform::saveDialog_data()
{
    // "%H" stands for the home folder.
    QTest::addColumn<QString>("previous"); // FileName before the call
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("openedIn");
    QTest::addColumn<QString>("chosen");
    // The dialog must return the existing file without asking. A question of its own would keep
    // the dialog open and fail the test.
    QTest::newRow("existing file: no prompt of its own") << ""
                                                         << "old.txt"
                                                         << "%H"
                                                         << "%H/old.txt";
    QTest::newRow("typed name gets the filter's extension") << ""
                                                            << "notes"
                                                            << "%H"
                                                            << "%H/notes.txt";
    // An extension the reader typed stays, even though the filter names another.
    QTest::newRow("other extension kept") << ""
                                          << "notes.text"
                                          << "%H"
                                          << "%H/notes.text";
    // InitDir is the home folder in this test, so opening in Documents shows that the folder of
    // the previous FileName comes first.
    QTest::newRow("opens where the last file went") << "%H/Documents/last.txt"
                                                    << "last.txt"
                                                    << "%H/Documents"
                                                    << "%H/Documents/last.txt";
}

void TestPlatform::saveDialog()
{
    QFETCH(QString, previous);
    QFETCH(QString, typed);
    QFETCH(QString, openedIn);
    QFETCH(QString, chosen);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const HomeOverride override(home.path());
    const QString homePath = QDir(home.path()).canonicalPath();
    QVERIFY(QDir(homePath).mkdir(QStringLiteral("Documents")));
    QFile old(homePath + QStringLiteral("/old.txt"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();

    QtCommonDialog dialog;
    dialog.Filter = QStringLiteral("Text File (*.txt)|*.txt");
    dialog.InitDir = QStringLiteral("c:\\");
    dialog.DialogTitle = QStringLiteral("Save current page as text");
    // replace() changes the local string in place, so the act below sees the full path in previous
    // as well.
    dialog.FileName = previous.replace(QStringLiteral("%H"), homePath);
    QString folder;
    onNextModal([&](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        QVERIFY(files);
        folder = files->directory().canonicalPath();
        QCOMPARE(files->windowTitle(), QStringLiteral("Save current page as text"));
        QCOMPARE(files->nameFilters(), QStringList { QStringLiteral("Text File (*.txt)") });
        QCOMPARE(files->acceptMode(), QFileDialog::AcceptSave);
        // The reader types the name; Qt's own dialog names its box "fileNameEdit".
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        // The name box shows only the file's own name; its folder is the one the dialog opened in.
        if (!previous.isEmpty())
            QCOMPARE(name->text(), QFileInfo(previous).fileName());
        name->setText(typed);
        static_cast<QDialog*>(files)->accept(); // QFileDialog hides accept()
    });
    QVERIFY(dialog.ShowSave());
    QCOMPARE(folder, openedIn.replace(QStringLiteral("%H"), homePath));
    QCOMPARE(dialog.FileName, chosen.replace(QStringLiteral("%H"), homePath));
    // No dialog or overwrite question may be left open after the call.
    QVERIFY(!QApplication::activeModalWidget());
}

// The open dialog takes an existing file only, starting in InitDir, and
// names it back in FileName.
void TestPlatform::openDialog()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = QDir(dir.path()).canonicalPath();
    // The file has to exist beforehand, because the dialog accepts only an existing one.
    QFile book(folder + QStringLiteral("/vorlend.mdb"));
    QVERIFY(book.open(QIODevice::WriteOnly));
    book.close();

    QtCommonDialog dialog;
    dialog.Filter = QStringLiteral("Book (*.mdb)|*.mdb|All Files (*.*)|*.*");
    dialog.InitDir = folder;
    dialog.DialogTitle = QStringLiteral("Open Book");
    onNextModal([&](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        QVERIFY(files);
        QCOMPARE(files->windowTitle(), QStringLiteral("Open Book"));
        QCOMPARE(files->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(files->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(files->directory().canonicalPath(), folder);
        QCOMPARE(files->nameFilters(),
            (QStringList { QStringLiteral("Book (*.mdb)"), QStringLiteral("All Files (*.*)") }));
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        // Typed without a folder, so the full path checked at the end must come from the dialog.
        name->setText(QStringLiteral("vorlend.mdb"));
        static_cast<QDialog*>(files)->accept();
    });
    QVERIFY(dialog.ShowOpen());
    QCOMPARE(dialog.FileName, folder + QStringLiteral("/vorlend.mdb"));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestPlatform::cancelContract_data()
{
    QTest::addColumn<bool>("real");
    QTest::addColumn<DialogOp>("op");
    QTest::addColumn<bool>("cancelError");
    // Two implementations, five dialogs and two settings give 20 rows, each with a name of its
    // own.
    for (const bool real : { true, false }) {
        for (const DialogOp op :
            { DialogOp::Printer, DialogOp::Save, DialogOp::Font, DialogOp::Color, DialogOp::Open }) {
            for (const bool cancelError : { true, false }) {
                QTest::addRow("%s %s, CancelError %s", real ? "real" : "scripted", nameOf(op),
                    cancelError ? "on" : "off")
                    << real << op << cancelError;
            }
        }
    }
}

// Holds the real and the scripted dialog to one rule for a cancel: with CancelError on the call
// throws DialogCancelled, with it off it returns false, and in both cases no property changes. The
// rule matters because code tested against the scripted dialog later runs on the real one.
void TestPlatform::cancelContract()
{
    QFETCH(bool, real);
    QFETCH(DialogOp, op);
    QFETCH(bool, cancelError);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    std::unique_ptr<CommonDialog> dialog;
    if (real) {
        // Kept as its own type until the printer is set up, since printer() is not reached through
        // the base class here. The pointer is then moved into the common one.
        auto qt = std::make_unique<QtCommonDialog>();
        qt->printer()->setOutputFileName(dir.filePath(QStringLiteral("page.pdf")));
        dialog = std::move(qt);
        // Only the real dialog opens a window, so only here must a rejection be armed before the
        // call.
        rejectNextModal();
    } else {
        auto scripted = std::make_unique<ScriptedCommonDialog>();
        scripted->cancel(op);
        dialog = std::move(scripted);
    }
    // The values from here on are set on purpose and differ from one another, so a property that
    // the cancelled call cleared or overwrote shows up in the comparison.
    dialog->CancelError = cancelError;
    dialog->Copies = 3;
    dialog->Filter = QStringLiteral("Text File (*.txt)|*.txt");
    dialog->InitDir = dir.path();
    dialog->DialogTitle = QStringLiteral("Save Feast Writings");
    dialog->FileName = dir.filePath(QStringLiteral("feast.txt"));
    dialog->FontName = QStringLiteral("DejaVu Serif");
    dialog->FontSize = 13.5;
    dialog->FontBold = true;
    dialog->Flags = 3;
    dialog->Color = 0x00336699;
    const QString before = describe(*dialog);

    bool threw = false;
    // Starts as true, so the later check passes only if the call itself returned false. When it
    // throws, the value is not looked at.
    bool result = true;
    try {
        switch (op) {
        case DialogOp::Printer:
            result = dialog->ShowPrinter();
            break;
        case DialogOp::Save:
            result = dialog->ShowSave();
            break;
        case DialogOp::Font:
            result = dialog->ShowFont();
            break;
        case DialogOp::Color:
            result = dialog->ShowColor();
            break;
        case DialogOp::Open:
            result = dialog->ShowOpen();
            break;
        }
    } catch (const DialogCancelled&) {
        threw = true;
    }
    QCOMPARE(threw, cancelError);
    if (!cancelError)
        QVERIFY(!result);
    QCOMPARE(describe(*dialog), before);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestPlatform::scriptedDialogRecordsAndChecksScript()
{
    ScriptedCommonDialog dialog;
    // The script is a queue: the calls below have to come in this order.
    dialog.choosePrinter(4)
        .chooseSaveFile(QStringLiteral("/tmp/page.txt"))
        .chooseFont({ QStringLiteral("Arial"), 10.5, true, false });
    dialog.CancelError = true;
    QVERIFY(dialog.ShowPrinter());
    QCOMPARE(dialog.Copies, 4);
    dialog.DialogTitle = QStringLiteral("Save current page as text");
    QVERIFY(dialog.ShowSave());
    QCOMPARE(dialog.FileName, QStringLiteral("/tmp/page.txt"));
    // Switched between the calls, so the record can show that each entry is a snapshot: the save
    // call has it on and the last one off.
    dialog.CancelError = false;
    QVERIFY(dialog.ShowFont());
    QCOMPARE(dialog.FontName, QStringLiteral("Arial"));
    QCOMPARE(dialog.FontSize, 10.5);
    QVERIFY(dialog.FontBold && !dialog.FontItalic);

    QCOMPARE(dialog.operations(), (QList<DialogOp> { DialogOp::Printer, DialogOp::Save, DialogOp::Font }));
    // Each call keeps the properties as the caller had set them.
    QVERIFY(dialog.calls[1].CancelError);
    QCOMPARE(dialog.calls[1].DialogTitle, QStringLiteral("Save current page as text"));
    QVERIFY(!dialog.lastCall().CancelError);
    QVERIFY(!dialog.hasFaults());

    dialog.chooseColor(0x00FF0000);
    QEXPECT_FAIL("", "a dialog shown where another was scripted fails the test", Continue);
    // The queue holds a colour dialog, so this call returns false, records a fault and leaves the
    // colour in place. The printer call after it does the same, and ShowColor() then still finds
    // its entry.
    QVERIFY(!dialog.ShowSave());
    QCOMPARE(dialog.faults.size(), 1);
    QEXPECT_FAIL("", "the scripted colour is still next", Continue);
    QVERIFY(!dialog.ShowPrinter());
    QVERIFY(dialog.ShowColor());
    QCOMPARE(dialog.Color, quint32(0x00FF0000));
    QEXPECT_FAIL("", "a dialog with nothing scripted fails the test", Continue);
    QVERIFY(!dialog.ShowColor());
    // One each for the save, the printer and the second colour call.
    QCOMPARE(dialog.faults.size(), 3);

    // Unscripted with CancelError on: it cancels the way the real one does.
    ScriptedCommonDialog quiet;
    quiet.setFailOnFault(false);
    quiet.CancelError = true;
    QVERIFY_THROWS_EXCEPTION(DialogCancelled, quiet.ShowSave());
    QVERIFY(quiet.hasFaults());
}

void TestPlatform::printTextBreaksPages()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QtPrintSink sink(&printer);
    const PrintJob job { printFont(), 1, false, QStringLiteral("Corvessa") };

    // How many lines of this font one page holds, measured as a layout would.
    printer.setPageOrientation(QPageLayout::Portrait);
    // Given the printer as its device, the layout measures the font at the printer's resolution.
    // Measured for the screen, the line height would not fit the page height it is compared with.
    QTextLayout probe(QStringLiteral("Xy"), job.font, &printer);
    probe.beginLayout();
    QTextLine line = probe.createLine();
    // The line gap has to be part of the height, or the count would come out higher than what
    // fits.
    line.setLeadingIncluded(true);
    probe.endLayout();
    // Rounded down, since a line that fits only in part belongs on the next page.
    const int perPage = int(printer.height() / line.height());
    // The cases below subtract from this count, so a very small page would make them meaningless.
    QVERIFY(perPage > 10);

    // Gives the numbered lines joined by line ends, with none after the last unless the caller
    // adds it.
    const auto lines = [](int count, const QString& end = QString()) {
        QStringList text;
        for (int i = 1; i <= count; ++i)
            text.append(QStringLiteral("Line %1 of the page").arg(i));
        return text.join(QStringLiteral("\r\n")) + end;
    };
    // The case of the empty lines rests on its sums: perPage - 2 lines, three empty ones and
    // "last" make perPage + 2, which needs two pages. If empty lines were dropped, perPage - 1
    // would be left and one page would do.
    struct Case {
        const char* name;
        QString text;
        int pages;
    } cases[] = {
        { "a full page", lines(perPage), 1 },
        { "one line more", lines(perPage + 1), 2 },
        { "line ends after a full page add no blank page", lines(perPage, QStringLiteral("\r\n\r\n\r\n")),
            1 },
        { "empty lines count as lines", lines(perPage - 2) + QStringLiteral("\r\n\r\n\r\n\r\nlast"), 2 },
        { "three pages", lines(2 * perPage + 1), 3 },
    };
    for (const Case& c : cases) {
        // Each case writes a file of its own, so a count cannot come from the case before.
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        printer.setOutputFileName(path);
        QVERIFY2(sink.printText(job, c.text), qPrintable(sink.errorString()));
        QVERIFY2(sink.errorString().isEmpty(), c.name);
        QCOMPARE(pdfPages(path), c.pages);
    }
}

void TestPlatform::printTextWrapsLongParagraphs()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Built without a printer, unlike in the test above; the one it prints on is reached through
    // printer().
    QtPrintSink sink;
    sink.printer()->setOutputFormat(QPrinter::PdfFormat);
    const QString path = dir.filePath(QStringLiteral("wrapped.pdf"));
    sink.printer()->setOutputFileName(path);
    // One paragraph with no line end of its own, far longer than a page.
    QStringList words;
    // 12000 words of four letters with a space between them make 59999 characters. The exact page
    // count depends on the font, so the check asks only for three or more.
    for (int i = 0; i < 12000; ++i)
        words.append(QStringLiteral("word"));
    QVERIFY(sink.printText({ printFont(), 1, false, {} }, words.join(QLatin1Char(' '))));
    QVERIFY(pdfPages(path) >= 3);
    // The job gave no title, so the document takes the default name.
    QCOMPARE(sink.printer()->docName(), QStringLiteral("Corvessa"));
}

void TestPlatform::printCopiesAndImage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QVERIFY(!printer.supportsMultipleCopies()); // so the sink must draw the copies
    QtPrintSink sink(&printer);

    const QString text = dir.filePath(QStringLiteral("copies.pdf"));
    printer.setOutputFileName(text);
    QVERIFY(sink.printText(
        { printFont(), 3, false, QStringLiteral("Psalm 23") }, QStringLiteral("The Lord is my shepherd")));
    // One short page in three copies: the sink repeats the page in the file, since the printer
    // cannot.
    QCOMPARE(pdfPages(text), 3);
    QCOMPARE(printer.docName(), QStringLiteral("Psalm 23"));

    QImage surface(760, 585, QImage::Format_RGB32);
    surface.fill(Qt::white);
    const QString image = dir.filePath(QStringLiteral("image.pdf"));
    printer.setOutputFileName(image);
    QVERIFY(sink.printImage({ printFont(), 2, true, {} }, surface));
    QCOMPARE(pdfPages(image), 2);
    // The landscape flag belongs to the job and must have turned the printer's page.
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);

    // Far larger than a page: still one page per copy.
    const QString large = dir.filePath(QStringLiteral("large.pdf"));
    printer.setOutputFileName(large);
    QVERIFY(sink.printImage({ printFont(), 1, false, {} }, surface.scaled(20000, 500)));
    QCOMPARE(pdfPages(large), 1);

    // A null image has nothing to draw. It is refused with a reason instead of giving an empty
    // page.
    QVERIFY(!sink.printImage({ printFont(), 1, false, {} }, QImage()));
    QVERIFY(!sink.errorString().isEmpty());
}

void TestPlatform::printFailureIsReported()
{
    QtPrintSink sink;
    sink.printer()->setOutputFormat(QPrinter::PdfFormat);
    sink.printer()->setOutputFileName(QStringLiteral("/nonexistent-corvessa-folder/page.pdf"));
    QVERIFY(!sink.printText({ printFont(), 1, false, {} }, QStringLiteral("text")));
    QVERIFY(sink.errorString().contains(QStringLiteral("/nonexistent-corvessa-folder/page.pdf")));
    // This image is not null, so the refusal comes from the file that cannot be opened. Its pixels
    // are never set and do not matter.
    QVERIFY(!sink.printImage({ printFont(), 1, false, {} }, QImage(10, 10, QImage::Format_RGB32)));
    QVERIFY(!sink.errorString().isEmpty());
}

void TestPlatform::printOntoAFullDisk_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("batch");
    QTest::newRow("a new file") << false << false;
    QTest::newRow("over a file") << true << false;
    QTest::newRow("a batch into a new file") << false << true;
    QTest::newRow("a batch over a file") << true << true;
}

// The disk fills up while the PDF is written: the print fails and says why,
// and the folder holds what it held before, nothing cut off beside it.
void TestPlatform::printOntoAFullDisk()
{
    QFETCH(bool, existing);
    QFETCH(bool, batch);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    // Recognisable content, so the test can tell a file left alone from one cut off or rewritten.
    const QByteArray before("%PDF the reader's own file");
    if (existing) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write(before), before.size());
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    QtPrintSink sink(&printer);
    const PrintJob job { printFont(), 1, false, {} };
    bool printed = false;
    {
        // Far less than a page with its font.
        FileSizeLimit full(2048);
        // If the limit could not be set, the print would succeed and the test would prove nothing.
        QVERIFY(full.set());
        if (batch) {
            // The results of the two jobs are left unchecked, because in a batch the failure may
            // come out only when the file is finished. endBatch() is the call that has to report
            // it.
            sink.beginBatch();
            sink.printText(job, QStringLiteral("The first writing"));
            sink.printText(job, QStringLiteral("The second writing"));
            printed = sink.endBatch();
        } else {
            printed = sink.printText(job, QStringLiteral("The Lord is my shepherd"));
        }
    }
    QVERIFY(!printed);
    // The write stops at a file size limit, which the system reports as EFBIG; the error has to
    // pass on its text.
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    QVERIFY2(sink.errorString().contains(path), qPrintable(sink.errorString()));
    QVERIFY2(sink.errorString().contains(reason), qPrintable(sink.errorString()));
    // Lists hidden files as well, so a partial file under a temporary name counts as left behind.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (existing) {
        QCOMPARE(left, QStringList { QStringLiteral("page.pdf") });
        // The old file must be the same byte for byte, so the sink may not cut it short before the
        // new one is complete.
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), before);
    } else {
        QCOMPARE(left, QStringList());
    }

    // With room again, the same sink writes the whole file.
    QVERIFY2(sink.printText(job, QStringLiteral("The Lord is my shepherd")), qPrintable(sink.errorString()));
    QCOMPARE(pdfPages(path), 1);
}

void TestPlatform::printBatchIntoOneFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = dir.filePath(QStringLiteral("batch.pdf"));
    printer.setOutputFileName(path);
    QtPrintSink sink(&printer);
    // A page that is drawn by a function, with its size and its text alongside. It is used twice:
    // in the good batch and in the refused one.
    const PrintedPage drawn { QSizeF(760, 585),
        [](QPainter& painter) { painter.drawText(QPointF(20, 40), QStringLiteral("A drawn page")); },
        QStringLiteral("A drawn page") };

    // Every job of the batch lands in the one file, a page each and a page
    // for each copy; a nested batch does not close the file.
    sink.beginBatch();
    QVERIFY(sink.printText({ printFont(), 1, false, QStringLiteral("Psalm 1") }, QStringLiteral("Blessed")));
    // Opened inside the first batch. Its endBatch() has to leave the file open, or the job after
    // it would not end up in the same file.
    sink.beginBatch();
    QVERIFY(sink.printPage({ printFont(), 1, true, {} }, drawn));
    QVERIFY(sink.endBatch());
    QVERIFY(sink.printText({ printFont(), 2, false, {} }, QStringLiteral("The Lord is my shepherd")));
    QVERIFY2(sink.endBatch(), qPrintable(sink.errorString()));
    // One page for the first text, one for the drawing and two for the copies of the last text.
    QCOMPARE(pdfPages(path), 4);
    // The first job names the document; the later ones of the batch bring no title.
    QCOMPARE(printer.docName(), QStringLiteral("Psalm 1"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Each page keeps its own job's orientation, in the order printed.
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    QList<bool> landscape;
    // Latin-1 maps each byte to one character, so the binary parts of the PDF cannot upset the
    // search. A box wider than it is high is a landscape page.
    for (const QRegularExpressionMatch& match : box.globalMatch(QString::fromLatin1(bytes)))
        landscape.append(match.captured(1).toDouble() > match.captured(2).toDouble());
    // Only the second page was sent as landscape. The two false values at the end are the two
    // copies.
    QCOMPARE(landscape, QList<bool>({ false, true, false, false }));
    file.close();

    // After the batch a job is a file of its own again.
    QVERIFY(sink.printText({ printFont(), 1, false, {} }, QStringLiteral("Alone")));
    // A count of 1 also shows that the four pages of the batch were replaced and not added to.
    QCOMPARE(pdfPages(path), 1);

    // A file that cannot be written refuses the whole batch, each job with the reason.
    printer.setOutputFileName(QStringLiteral("/nonexistent-corvessa-folder/batch.pdf"));
    sink.beginBatch();
    QVERIFY(!sink.printText({ printFont(), 1, false, {} }, QStringLiteral("first")));
    const QString reason = sink.errorString();
    QVERIFY(reason.contains(QStringLiteral("/nonexistent-corvessa-folder/batch.pdf")));
    // The second job is refused as well, and the comparison below wants the first reason
    // unchanged, not one that hides the cause.
    QVERIFY(!sink.printPage({ printFont(), 1, false, {} }, drawn));
    QCOMPARE(sink.errorString(), reason);
    // Returns true here, as each refused job has already reported the failure itself.
    QVERIFY(sink.endBatch());
}

void TestPlatform::recordingSinkFailsWhenTold()
{
    RecordingPrintSink sink;
    const PrintJob job { QFont(QStringLiteral("arial"), 12), 2, false, {} };
    // Two prints succeed and the third is refused, whether they are texts or images.
    sink.failAfter(2);
    QVERIFY(sink.printText(job, QStringLiteral("first")));
    QVERIFY(sink.printImage(job, QImage(4, 4, QImage::Format_RGB32)));
    QVERIFY(!sink.printText(job, QStringLiteral("third")));
    QVERIFY(!sink.errorString().isEmpty());
    // Refused prints count as attempts but are not recorded, so the lists below hold two entries
    // between them.
    QCOMPARE(sink.attempts, 3);
    QCOMPARE(sink.texts(), QStringList { QStringLiteral("first") });
    QCOMPARE(sink.images().size(), 1);
    QCOMPARE(sink.printed[0].job.copies, 2);
    sink.stopFailing();
    QVERIFY(sink.printText(job, QStringLiteral("fourth")));
    // The error of the refused print is gone after one that succeeds.
    QVERIFY(sink.errorString().isEmpty());
}

void TestPlatform::twipsRect_data()
{
    QTest::addColumn<QList<int>>("twips"); // left, top, width, height
    QTest::addColumn<QRect>("pixels");
    // A pixel is 15 twips: 150 / 15 = 10 and 300 / 15 = 20. The far edges, 1650 and 1050, give 110
    // and 70, so the size is 100 by 50.
    QTest::newRow("whole pixels") << QList<int> { 150, 300, 1500, 750 } << QRect(10, 20, 100, 50);
    // The edges lie at 8 and 22 twips, or 0.53 and 1.47 pixels, and both round to 1. The size is
    // therefore 0, although 14 twips alone would round to 1.
    QTest::newRow("edges rounded, not sizes") << QList<int> { 8, 8, 14, 14 } << QRect(1, 1, 0, 0);
    // The right edge is 7 + 16 = 23 twips, which rounds to 2, while the left rounds to 0. The
    // width is 2, though 16 twips alone would give 1.
    QTest::newRow("size from the rounded edges") << QList<int> { 7, 0, 16, 22 } << QRect(0, 0, 2, 1);
    // The left edge is -1333.33 and the right edge -17585 / 15 = -1172.33, so rounding to the
    // nearest pixel gives -1333 and -1172, a width of 161.
    QTest::newRow("moved out of sight")
        << QList<int> { -20000, 105, 2415, 1695 } << QRect(-1333, 7, 161, 113);
    QTest::newRow("text box of the print surface")
        << QList<int> { 105, 105, 11250, 8100 } << QRect(7, 7, 750, 540);
}

void TestPlatform::twipsRect()
{
    QFETCH(QList<int>, twips);
    QFETCH(QRect, pixels);
    QCOMPARE(Twips::rect(twips[0], twips[1], twips[2], twips[3]), pixels);
}

void TestPlatform::twipsNeighboursTouch()
{
    // Controls that meet in twips must meet on screen, with no gap or overlap,
    // wherever the shared edge falls between two pixels.
    for (int left = 0; left < 60; ++left) {
        // The small widths lie around half a pixel and one and a half, where rounding tips over.
        // The 60 starting points run through the 15 twips of a pixel four times.
        for (const int width : { 1, 7, 8, 22, 23, 975, 1095 }) {
            const QRect first = Twips::rect(left, 0, width, 375);
            const QRect second = Twips::rect(left + width, 0, 1095, 375);
            // x() + width() is the first column after the rectangle. QRect::right() is one less
            // and would not meet the neighbour.
            QVERIFY2(first.x() + first.width() == second.x(),
                qPrintable(QStringLiteral("%1+%2").arg(left).arg(width)));
        }
    }
    // Negative values also round to the nearest pixel: -7 / 15 = -0.47 gives 0, and -8 / 15 =
    // -0.53 gives -1. Cutting off the fraction would give 0 for both.
    QCOMPARE(Twips::toPixels(-7), 0);
    QCOMPARE(Twips::toPixels(-8), -1);
    // 1440 twips are exactly 96 pixels, so the way there and back loses nothing. A value between
    // two pixels would not come back the same.
    QCOMPARE(Twips::fromPixels(Twips::toPixels(1440)), 1440);
}

void TestPlatform::fixedClock()
{
    FixedClock clock(QDate(2024, 3, 21));
    // Read through the base type, as code that is handed a Clock would do. The reference also has
    // to see the date set later, so the date may not be fixed at construction.
    const Clock& seam = clock;
    QCOMPARE(seam.today(), QDate(2024, 3, 21));
    clock.setToday(QDate(2025, 2, 26));
    QCOMPARE(seam.today(), QDate(2025, 2, 26));
    QCOMPARE(SystemClock().today(), QDate::currentDate());
}

CORVESSA_TEST(TestPlatform)
#include "tst_platform.moc"
