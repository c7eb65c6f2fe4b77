// SPDX-License-Identifier: GPL-3.0-or-later
#include "FeastHarness.h"
#include "ScreenReader.h"
#include "TestMain.h"
#include "Twips.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QTextCursor>
#include <algorithm>

namespace {
// The label, the frame in view and the hidden frames agree on the step.
void checkStep(frmFeast* wizard, int step)
{
    // QCOMPARE returns only from the function it stands in, so a mismatch here marks the test as
    // failed while the calling test goes on to its next line.
    QCOMPARE(wizard->CurrentStep, step);
    QCOMPARE(wizard->lblStepNumber->text(), QStringLiteral("%1 of 5").arg(step));
    // Steps count from 1 and frames from 0, so step 3 is the frame at index 2.
    for (int i = 0; i < frmFeast::kSteps; ++i) {
        QGroupBox* frame = wizard->famFeast[size_t(i)];
        const bool current = i == step - 1;
        QCOMPARE(frame->isVisible(), current);
        // A frame out of step is both hidden and parked far to the left, at -20000 twips against
        // 1000 for the one in view. Its height in the window stays the same, so only x tells the
        // two apart.
        QCOMPARE(frame->x(), Twips::toPixels(current ? 1000 : -20000));
        QCOMPARE(frame->y(), Twips::toPixels(105));
    }
}

// Every control Tab reaches from the focus, once round the window.
QSet<QWidget*> tabCircle(frmFeast* wizard)
{
    // A set, so the result says which controls Tab reaches but not in what order, and further laps
    // add nothing to it.
    QSet<QWidget*> reached;
    // Forty presses are many laps of the two or three controls a step has. With three, 39 presses
    // make 13 laps and the last one leaves the focus one control past its start, so a caller can't
    // count on finding the focus where it was.
    for (int i = 0; i < 40; ++i) {
        QWidget* focus = QApplication::focusWidget();
        // With nothing focused there is no control to note, and the key goes to the wizard itself
        // so that Tab can give the focus to a first control.
        if (focus)
            reached.insert(focus);
        QTest::keyClick(focus ? focus : static_cast<QWidget*>(wizard), Qt::Key_Tab);
    }
    return reached;
}

// The blank at the end matters: the caret opens behind it, so a town typed straight away reads as
// a separate word.
const QString kDefaultName = QStringLiteral("The Local Spiritual Assembly of the Bah\u00e1'\u00eds of ");
}

// Drives the feast wizard through its real controls, from the values it opens with to the fifth
// step. Each test builds a harness of its own, with its own book and settings, so nothing set in
// one test reaches the next. Tests that close the wizard, or might, hold it in a QPointer, which
// turns null once the wizard is deleted.
class TestFeastWizard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The day is passed in, never read from the clock, so the rows hold whenever they are run. The
    // feast expected is the first one on or after that day. Most feasts lie 19 days apart, which
    // puts the next at most 18 days off; only the gap from February 7 to March 2 is longer, and
    // the rows around it try both sides of the 18 days.
    void comingFeast_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("feast");
        // A feast that falls on the day itself is still the coming one, at a distance of 0 days.
        QTest::newRow("on Splendor's day") << QDate(2026, 3, 21) << "Splendor (March 21)";
        QTest::newRow("18 days before Splendor") << QDate(2026, 3, 3) << "Splendor (March 21)";
        QTest::newRow("on Loftiness's day") << QDate(2026, 3, 2) << "Loftiness (March 2)";
        // In 2026 February has 28 days, so March 2 is 19 + 2 = 21 days off.
        QTest::newRow("February 9: none within 18 days") << QDate(2026, 2, 9) << "Loftiness (March 2)";
        // 17 + 2 = 19 days to March 2, the last day that lies too far off for a search of 18 days.
        QTest::newRow("February 11: none within 18 days") << QDate(2026, 2, 11) << "Loftiness (March 2)";
        // 16 + 2 = 18 days, the first day from which March 2 is within reach.
        QTest::newRow("February 12: Loftiness 18 days on") << QDate(2026, 2, 12) << "Loftiness (March 2)";
        QTest::newRow("on Dominion's day") << QDate(2026, 2, 7) << "Dominion (February 7)";
        QTest::newRow("December 31") << QDate(2026, 12, 31) << "Honour (December 31)";
        // The search has to run over the turn of the year: the feast of December 31 is one day
        // past, and January 19 is 18 days on.
        QTest::newRow("January 1") << QDate(2027, 1, 1) << "Sovereignty (January 19)";
        QTest::newRow("May 1") << QDate(2026, 5, 1) << "Grandeur (May 17)";
        QTest::newRow("the day after Splendor") << QDate(2026, 3, 22) << "Glory (April 9)";
        // A leap year: February has 29 days, so the gap to Loftiness is longer.
        QTest::newRow("leap year February 12: none within 18 days")
            << QDate(2024, 2, 12) << "Loftiness (March 2)";
        // The leap day itself, two days before the feast.
        QTest::newRow("leap year February 29") << QDate(2024, 2, 29) << "Loftiness (March 2)";
        // The leap day is past by now, so the distance is 18 days as in any other year.
        QTest::newRow("leap year March 3") << QDate(2024, 3, 3) << "Splendor (March 21)";
        QTest::newRow("leap year December 13") << QDate(2024, 12, 13) << "Honour (December 31)";
    }
    // The harness must be given the day before the wizard opens, because the list is read right
    // after opening, with nothing chosen by hand.
    void comingFeast()
    {
        QFETCH(QDate, today);
        QFETCH(QString, feast);
        FeastHarness h(BookFixture::numbered(3), today);
        frmFeast* wizard = h.openWizard();
        QVERIFY(wizard);
        QCOMPARE(wizard->cmbFeastname->currentText(), feast);
    }

    // The state a reader meets first: texts, sizes, focus, the contents of both lists and the
    // records behind the wizard.
    void opening()
    {
        FeastHarness h(BookFixture::numbered(3));
        QVERIFY(h.loaded && h.opened);
        frmFeast* wizard = h.openWizard();
        QVERIFY(wizard);
        QCOMPARE(wizard->objectName(), QStringLiteral("frmFeast"));
        QCOMPARE(wizard->windowTitle(), QStringLiteral("19-Day Feast Preparation Wizard"));
        // Taller only where the desktop's font needs room for the prompts.
        QCOMPARE(wizard->width(), Twips::toPixels(4365));
        // A lower bound, where the width above is exact: a larger font may make the window taller
        // but not wider.
        QVERIFY(wizard->height() >= Twips::toPixels(2310));
        checkStep(wizard, 1);
        QCOMPARE(wizard->lblStep->text(), QStringLiteral("Step"));

        QCOMPARE(wizard->txtCommunityName->toPlainText(), kDefaultName);
        // The caret stands behind the last character, so typing adds to the name instead of going
        // in front of it.
        QCOMPARE(wizard->txtCommunityName->textCursor().position(), int(kDefaultName.size()));
        QCOMPARE(QApplication::focusWidget(), wizard->txtCommunityName);

        QComboBox* feasts = wizard->cmbFeastname;
        QVERIFY(!feasts->isEditable());
        // The list starts with the feast of March 21, not with the one in January, so index 0 is
        // Splendor and index 18 the feast of March 2.
        QCOMPARE(feasts->count(), 19);
        QCOMPARE(feasts->itemText(0), QStringLiteral("Splendor (March 21)"));
        QCOMPARE(feasts->itemText(13), QStringLiteral("Speech (November 23)"));
        QCOMPARE(feasts->itemText(18), QStringLiteral("Loftiness (March 2)"));

        QComboBox* number = wizard->cmbNumber;
        QVERIFY(!number->isEditable());
        QCOMPARE(number->count(), 19);
        QCOMPARE(number->itemText(0), QStringLiteral("1"));
        QCOMPARE(number->itemText(18), QStringLiteral("19"));
        // The number offered at first is 5, which is the item at index 4.
        QCOMPARE(number->currentText(), QStringLiteral("5"));

        // The wizard's cursor is its own, on the whole book.
        QVERIFY(wizard->datFeast != &h.datMain());
        // All three sections of the fixture book are counted, so no filter or search has narrowed
        // the records yet.
        QCOMPARE(wizard->datFeast->recordSource(), QStringLiteral("tblMain"));
        QCOMPARE(wizard->datFeast->recordCount(), 3);
    }

    // A name longer than its box opens with the caret at its end in view.
    void longCommunityNameOpensAtItsEnd()
    {
        FeastHarness h(BookFixture::numbered(3));
        QVERIFY(h.loaded && h.opened);
        // One long line, which the box wraps: its scroll bar, shown once the
        // text is in, narrows it and wraps it again.
        h.ctx.settings.communityName = QStringLiteral("The Local Spiritual Assembly of the Bah\u00e1'\u00eds "
                                                      "of the town beyond the long river and the hills");
        frmFeast* wizard = h.openWizard();
        QVERIFY(wizard);
        QPlainTextEdit* name = wizard->txtCommunityName;
        QCOMPARE(name->textCursor().position(), int(name->toPlainText().size()));
        // Without this the test could pass for nothing: a name that fits its box has its caret in
        // view whatever the wizard does.
        QVERIFY(name->verticalScrollBar()->maximum() > 0); // longer than the box
        // Tried again until it holds or the time runs out, since the box may wrap and scroll once
        // more while events are handled. The message gives the caret's top and the height of the
        // view.
        QTRY_VERIFY2(name->viewport()->rect().contains(name->cursorRect()),
            qPrintable(QStringLiteral("caret at %1, %2")
                           .arg(name->cursorRect().top())
                           .arg(name->viewport()->height())));
    }

    // A name of two lines, which about fills the box with its caret in
    // sight, stands from its top: nothing scrolls its first line out of view.
    void twoLineCommunityNameStandsFromItsTop()
    {
        FeastHarness h(BookFixture::numbered(3));
        QVERIFY(h.loaded && h.opened);
        // Set before the wizard opens, since the name box is checked just as the opening filled
        // it.
        h.ctx.settings.communityName = QStringLiteral("The friends\nof the hills");
        frmFeast* wizard = h.openWizard();
        QVERIFY(wizard);
        QPlainTextEdit* name = wizard->txtCommunityName;
        // The test is that no scrolling happens, so it has to wait first: a check that is retried
        // until it holds would pass at once, before a late scroll could come.
        QTest::qWait(50);
        // Only the middle of the caret is asked for, since two lines about fill the box and the
        // caret's edge may reach past it.
        QVERIFY(name->viewport()->rect().contains(name->cursorRect().center()));
        QCOMPARE(name->verticalScrollBar()->value(), 0);
    }

    // Goes to step 4, back to step 1 and on again, and then looks at the inputs: moving between
    // steps must neither reset nor refill them.
    void stepsForwardAndBack()
    {
        FeastHarness h(BookFixture::numbered(3));
        frmFeast* wizard = h.openWizard();
        QVERIFY(wizard);
        QCOMPARE(wizard->famFeast[2]->title(), QStringLiteral("How Many Writings to Use"));
        FeastHarness::next(wizard);
        checkStep(wizard, 2);
        QCOMPARE(QApplication::focusWidget(), wizard->cmbFeastname);
        wizard->cmbFeastname->setCurrentIndex(7);
        FeastHarness::next(wizard);
        checkStep(wizard, 3);
        QCOMPARE(QApplication::focusWidget(), wizard->cmbNumber);
        // Index 11 is the number 12, because the list starts at 1.
        wizard->cmbNumber->setCurrentIndex(11);
        FeastHarness::next(wizard);
        checkStep(wizard, 4);
        QCOMPARE(QApplication::focusWidget(), wizard->txtConcept);
        QTest::keyClicks(wizard->txtConcept, QStringLiteral("unity"));

        // The first Previous leaves step 4, so the steps seen are 3, 2 and 1.
        for (int step = 3; step >= 1; --step) {
            FeastHarness::previous(wizard);
            checkStep(wizard, step);
        }
        for (int step = 2; step <= 4; ++step) {
            FeastHarness::next(wizard);
            checkStep(wizard, step);
        }
        QCOMPARE(wizard->txtCommunityName->toPlainText(), kDefaultName);
        QCOMPARE(wizard->cmbFeastname->currentIndex(), 7);
        QCOMPARE(wizard->cmbNumber->currentText(), QStringLiteral("12"));
        QCOMPARE(wizard->txtConcept->text(), QStringLiteral("unity"));
    }

    // The inputs and buttons of the other steps must stay out of the Tab circle, or the focus
    // would go to a control nobody can see.
    void keyboardReachesOnlyTheCurrentStep()
    {
        FeastHarness h(BookFixture::numbered(3));
        frmFeast* wizard = h.openWizard();
        QVERIFY(wizard);
        // Step 1 has no Previous, so the two button arrays are shifted against each other: step n
        // has cmdPrevious[n - 2] and cmdNext[n - 1]. Step 3, for example, has cmdPrevious[1] and
        // cmdNext[2].
        const QList<QSet<QWidget*>> expected {
            { wizard->txtCommunityName, wizard->cmdNext[0] },
            { wizard->cmbFeastname, wizard->cmdPrevious[0], wizard->cmdNext[1] },
            { wizard->cmbNumber, wizard->cmdPrevious[1], wizard->cmdNext[2] },
            { wizard->txtConcept, wizard->cmdPrevious[2], wizard->cmdNext[3] },
        };
        for (int step = 1; step <= 4; ++step) {
            checkStep(wizard, step);
            QCOMPARE(tabCircle(wizard), expected.at(step - 1));
            // On by Space on the focused Next, after a Tab from the input.
            if (step < 4) {
                // Each set holds exactly one control that is not a push button. The result is used
                // without a check against the end, so a set without such a control would break
                // this line.
                QWidget* input = *std::find_if(expected.at(step - 1).begin(), expected.at(step - 1).end(),
                    [](QWidget* w) { return !qobject_cast<QPushButton*>(w); });
                // Needed because the Tab circle above may have left the focus on a button.
                input->setFocus(Qt::OtherFocusReason);
                // A QPlainTextEdit takes Tab as a character unless it is told to pass the focus
                // on, so on step 1 this also shows that the name box lets Tab through.
                QTest::keyClick(input, Qt::Key_Tab);
                // The index step - 2 is worked out only from step 2 on; for step 1 it would be
                // negative and, as a size_t, huge.
                QCOMPARE(QApplication::focusWidget(),
                    step == 1 ? wizard->cmdNext[0] : wizard->cmdPrevious[size_t(step - 2)]);
                // From step 2 on Previous stands between the input and Next, so it takes a second
                // Tab.
                if (step > 1)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), wizard->cmdNext[size_t(step - 1)]);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
                checkStep(wizard, step + 1);
            }
        }
    }

    // Next on step 1 writes the name both to the settings in memory and to the file, and an
    // emptied name counts as much as a typed one.
    void communityNameStoredOnNext()
    {
        FeastHarness h(BookFixture::numbered(3));
        frmFeast* wizard = h.openWizard();
        QVERIFY(wizard);
        // The keys land behind the default name, where the caret stands on opening.
        QTest::keyClicks(wizard->txtCommunityName, QStringLiteral("Springfield"));
        FeastHarness::next(wizard);
        const QString name = kDefaultName + QStringLiteral("Springfield");
        QCOMPARE(h.ctx.settings.communityName, name);
        StoredSettings stored;
        // A new store on the same path reads the name back, so the check is on what was written
        // and not on what the harness holds.
        SettingsStore(h.store.path()).LoadSettings(stored);
        QCOMPARE(stored.communityName, name);

        // Back, emptied, and on again: stored again, empty as it is.
        FeastHarness::previous(wizard);
        wizard->txtCommunityName->selectAll();
        QTest::keyClick(wizard->txtCommunityName, Qt::Key_Delete);
        FeastHarness::next(wizard);
        // The same struct still holds the Springfield name from the first load, so the check below
        // also shows that loading an empty name replaces an older one.
        SettingsStore(h.store.path()).LoadSettings(stored);
        QCOMPARE(stored.communityName, QString());
        QCOMPARE(h.ctx.settings.communityName, QString());

        // Going back writes nothing.
        QTest::keyClicks(wizard->txtCommunityName, QStringLiteral("ignored"));
        FeastHarness::previous(wizard);
        SettingsStore(h.store.path()).LoadSettings(stored);
        QCOMPARE(stored.communityName, QString());

        wizard->close();
        // Waits until the controller has let go of the closed wizard; otherwise the next opening
        // might bring back the old one.
        QTRY_VERIFY(!h.feast->wizard());
        frmFeast* again = h.openWizard();
        QVERIFY(again);
        // An emptied name stays empty on the next opening; the default text does not come back in
        // its place.
        QCOMPARE(again->txtCommunityName->toPlainText(), QString());
        checkStep(again, 1);
    }

    // A failed write is told to the reader but does not hold the wizard on step 1.
    void communityNameThatCannotBeStored()
    {
        FeastHarness h(BookFixture::numbered(3));
        // A settings file under a plain file: its folder can never be made.
        QFile blocker(h.settingsDir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The path runs through the plain file as if it were a folder, which fails whatever rights
        // the user running the tests has.
        SettingsStore unwritable(blocker.fileName() + QStringLiteral("/vorlend.ini"));
        h.ctx.store = &unwritable;
        frmFeast* wizard = h.openWizard();
        QVERIFY(wizard);
        // The answer is set up before the click, because the message comes up while the click is
        // still being handled.
        h.prompter.expect(MsgAnswer::Ok);
        FeastHarness::next(wizard);
        const RecordedMessage told = h.prompter.last();
        QVERIFY2(told.text.startsWith(QStringLiteral("The community name could not be saved.")),
            qPrintable(told.text));
        QCOMPARE(told.icon, MsgIcon::Exclamation);
        // Held for the run, so the exit writes it again.
        QCOMPARE(h.ctx.settings.communityName, kDefaultName);
        checkStep(wizard, 2);
    }

    void menuBringsTheOpenWizardToTheFront()
    {
        FeastHarness h(BookFixture::numbered(3));
        QVERIFY(h.show());
        QPointer<frmFeast> wizard = h.openWizard();
        QVERIFY(wizard);
        FeastHarness::next(wizard);
        FeastHarness::next(wizard);
        // Index 2 is the number 3; a wizard built anew would show 5 and step 1.
        wizard->cmbNumber->setCurrentIndex(2);
        h.window->activateWindow();
        // The main window must really be in front first, or the wizard's return to the front
        // further down would prove nothing.
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        // The reader goes on reading meanwhile; the wizard stays open.
        QVERIFY(wizard->isVisible());
        // The same object comes back, so the menu made no second wizard and left the first one's
        // step and choice alone.
        QCOMPARE(h.openWizard(), wizard.data());
        QVERIFY(QTest::qWaitForWindowActive(wizard));
        checkStep(wizard, 3);
        QCOMPARE(wizard->cmbNumber->currentText(), QStringLiteral("3"));
        QCOMPARE(h.window->findChildren<frmFeast*>().size(), 1);
    }

    void closingAtAnyStep()
    {
        FeastHarness h(BookFixture::numbered(3));
        QPointer<frmFeast> wizard = h.openWizard();
        QVERIFY(wizard);
        FeastHarness::next(wizard);
        wizard->close(); // the close box
        // The pointer turns null only when the wizard is deleted, so this shows that closing does
        // more than hide it.
        QTRY_VERIFY(!wizard);
        wizard = h.openWizard();
        QVERIFY(wizard);
        // Closed on step 2, the wizard opens on step 1 again, as the new one takes no step over.
        checkStep(wizard, 1);
    }

    // Each prompt is read at the dialog's font, never below 8 points, and has
    // the room it takes wrapped: nothing of it is cut off or covered, and
    // what stands under it stays within its frame.
    void promptsAtTheDialogsFont_data()
    {
        QTest::addColumn<qreal>("desktop"); // the desktop's font size; 0 as it is
        QTest::newRow("the desktop's font") << 0.0;
        // Below the limit, so the prompts are expected at 8 points and not at 6.
        QTest::newRow("a small desktop font") << 6.0;
        QTest::newRow("a large desktop font") << 12.0;
    }
    void promptsAtTheDialogsFont()
    {
        QFETCH(qreal, desktop);
        const QFont before = QApplication::font();
        // The font must be in place before the harness builds the window and the wizard, which are
        // measured without any later change of font.
        if (desktop > 0) {
            QFont font = before;
            font.setPointSizeF(desktop);
            QApplication::setFont(font);
        }
        // Runs on every way out, also when a check fails and returns early, so the font can't leak
        // into later tests. It is declared before the harness and so runs after the harness is
        // gone.
        const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
        FeastHarness h(topicBook());
        QPointer<frmFeast> wizard = h.openWizard();
        QVERIFY(wizard);
        // 6 points give 8, and 12 give 12. A font sized in pixels reports -1 and is expected at 8
        // too.
        const qreal expected = std::max(8.0, QApplication::font().pointSizeF());
        // The control right below each prompt, in the order of the steps; it marks where the
        // prompt's room ends.
        const std::array<QWidget*, frmFeast::kSteps> under { wizard->txtCommunityName, wizard->cmbFeastname,
            wizard->cmbNumber, wizard->txtConcept, wizard->cmdOutput[0] };
        for (size_t i = 0; i < frmFeast::kSteps; ++i) {
            const QLabel* prompt = wizard->lblPrompt[i];
            const QString step = QStringLiteral("step %1").arg(i + 1);
            QCOMPARE(prompt->font().pointSizeF(), expected);
            // The text is measured wrapped at the label's own width. The height of 10000 is only a
            // limit too large to matter, so the result is the height the text takes.
            const QRect needed
                = QFontMetrics(prompt->font())
                      .boundingRect(QRect(0, 0, prompt->width(), 10000), Qt::TextWordWrap, prompt->text());
            QVERIFY2(needed.height() <= prompt->height(), qPrintable(step));
            // QRect's bottom is top + height - 1, so a prompt at 10 with a height of 20 ends at
            // 29, and a control at 30 may touch it but not overlap it.
            QVERIFY2(prompt->geometry().bottom() < under[i]->y(), qPrintable(step));
            const QRect inside(QPoint(0, 0), wizard->famFeast[i]->size());
            // Only direct children, since a control's geometry is relative to its parent and can
            // be compared with the frame's rectangle just for these.
            for (const QWidget* control :
                wizard->famFeast[i]->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                QVERIFY2(inside.contains(control->geometry()),
                    qPrintable(step + QStringLiteral(": ") + control->objectName()));
            }
            // Holds for the frames out of view as well, since they are moved only sideways and
            // keep their y.
            QVERIFY2(wizard->famFeast[i]->y() + wizard->famFeast[i]->height() <= wizard->height(),
                qPrintable(step));
        }
        // The buttons under the inputs stand clear of them.
        QVERIFY(wizard->txtCommunityName->geometry().bottom() < wizard->cmdNext[0]->y());
        QVERIFY(wizard->cmdOutput[0]->geometry().bottom() < wizard->cmdPrevious[3]->y());
    }

    // The step label says which step it is to a screen reader as well, step
    // by step; each list is labelled by its prompt.
    void asAScreenReaderHearsIt()
    {
        FeastHarness h(topicBook());
        QPointer<frmFeast> wizard = h.openWizard();
        QVERIFY(wizard);
        // The label shows only "1 of 5"; the word "Step" stands in a label of its own and has to
        // be part of the spoken name.
        QCOMPARE(spokenName(wizard->lblStepNumber), QStringLiteral("Step 1 of 5"));
        for (int step = 2; step <= 4; ++step) {
            FeastHarness::next(wizard);
            QCOMPARE(spokenName(wizard->lblStepNumber), QStringLiteral("Step %1 of 5").arg(step));
        }
        for (int step = 3; step >= 1; --step) {
            FeastHarness::previous(wizard);
            QCOMPARE(spokenName(wizard->lblStepNumber), QStringLiteral("Step %1 of 5").arg(step));
        }
        QVERIFY(spokenLabels(wizard->cmbFeastname).contains(wizard->lblPrompt[1]->text()));
        QVERIFY(spokenLabels(wizard->cmbNumber).contains(wizard->lblPrompt[2]->text()));
        // Step 5 lies behind the selection window and not behind a plain Next, so the harness goes
        // through the search with the first find picked.
        frmFeast* last = h.confirmed(QStringLiteral("unity"), { 0 });
        QVERIFY(last);
        QCOMPARE(spokenName(last->lblStepNumber), QStringLiteral("Step 5 of 5"));
    }

    // Esc, pressed where the focus is, closes neither the wizard nor its
    // selection window at any step, and the choices made stay.
    void escapeKeepsTheWizard()
    {
        FeastHarness h(topicBook());
        QPointer<frmFeast> wizard = h.openWizard();
        QVERIFY(wizard);
        // Sends Esc and checks that the wizard is still there. A failed check returns only from
        // this lambda, so the test itself goes on.
        const auto escape = [&](int step) {
            QWidget* focus = wizard->focusWidget();
            QTest::keyClick(focus ? focus : static_cast<QWidget*>(wizard), Qt::Key_Escape);
            QCoreApplication::processEvents();
            QVERIFY2(wizard && wizard->isVisible(), qPrintable(QStringLiteral("step %1").arg(step)));
            checkStep(wizard, step);
        };
        wizard->txtCommunityName->setPlainText(QStringLiteral("Our Assembly"));
        escape(1);
        FeastHarness::next(wizard);
        wizard->cmbFeastname->setCurrentIndex(7);
        escape(2);
        FeastHarness::next(wizard);
        // Index 1 is the number 2, which agrees with the two finds picked further down.
        wizard->cmbNumber->setCurrentIndex(1);
        escape(3);
        FeastHarness::next(wizard);
        QTest::keyClicks(wizard->txtConcept, QStringLiteral("unity"));
        escape(4);
        QPointer<frmFeastSelect> select = FeastHarness::search(wizard);
        QVERIFY(select);
        // The selection window is open now, so the wizard is brought to the front to take the next
        // Esc itself.
        wizard->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(wizard));
        // While the selection window is open the wizard still stands on step 4; confirming the
        // selection is what takes it to step 5.
        escape(4);
        QVERIFY(select && select->isVisible());
        FeastHarness::pick(select, { 0, 1 });
        QTest::mouseClick(select->cmdFeastSelect[1], Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowActive(wizard));
        escape(5);
        QCOMPARE(wizard->txtCommunityName->toPlainText(), QStringLiteral("Our Assembly"));
        QCOMPARE(wizard->cmbFeastname->currentIndex(), 7);
        QCOMPARE(wizard->cmbNumber->currentIndex(), 1);
        QCOMPARE(wizard->txtConcept->text(), QStringLiteral("unity"));
        // The controller still holds the same wizard, so none of the Esc keys led to a new one.
        QCOMPARE(h.feast->wizard(), wizard.data());
    }
};

CORVESSA_TEST(TestFeastWizard)
#include "tst_feastwizard.moc"
