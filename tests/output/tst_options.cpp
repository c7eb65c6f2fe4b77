// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputHarness.h"
#include "TestMain.h"
#include "frmoptions.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

namespace {
// Every field of the display settings, for comparing them whole.
QString describe(const DisplaySettings& d)
{
    // Each arg() fills the lowest marker still open, so the calls must keep the order of the
    // numbers. A field left out here would go unnoticed in the tests that compare settings before
    // and after.
    return QStringLiteral("%1 %2 bold=%3 italic=%4 per page=%5 fore=%6 back=%7 note=%8 view=%9")
        .arg(d.FontName)
        .arg(d.FontSize)
        .arg(d.FontBold)
        .arg(d.FontItalic)
        .arg(d.ParagraphsPerPage)
        .arg(d.ForeColor)
        .arg(d.BackColor)
        .arg(d.NoteHeight)
        .arg(d.ViewNote);
}

// Returns the checked entries among 1 to 10 as a list, so a check mark left behind on the old
// entry shows up as well as a missing one.
QList<int> checkedSections(const frmMain& window)
{
    QList<int> checked;
    for (int i = 1; i <= 10; ++i) {
        if (window.controls().mnuPara[size_t(i)]->isChecked())
            checked.append(i);
    }
    return checked;
}

// Starts from settings the tests can name: DejaVu Serif at 14 points, two sections per page and a
// note height of 900.
struct OptionsHarness : OutputHarness {
    OptionsHarness()
        : OutputHarness(BookFixture::numbered(12), 2)
    {
        ctx.display().FontName = QStringLiteral("DejaVu Serif");
        ctx.display().FontSize = 14;
        ctx.display().NoteHeight = 900;
        // The fields above were written straight into the settings. This call and the next bring
        // the boxes and the menu's check mark into line with them, so that later comparisons start
        // from a consistent window.
        window->applyDisplayToBoxes();
        nav->checkSectionsPerPage(2);
    }

    // Opens the dialog from the menu and waits until it is active. The result is null if no dialog
    // appeared or it did not become active, so callers check it before use.
    frmoptions* open()
    {
        window->controls().mnuTools[1]->trigger();
        auto* dialog = window->findChild<frmoptions*>();
        if (dialog && !QTest::qWaitForWindowActive(dialog))
            return nullptr;
        return dialog;
    }
};
}

// The options dialog edits a copy, workingSettings(), which its sample box shows at once. The
// settings in ctx.display() and the main window change only on Ok, and most checks here compare
// those two sides.
class TestOptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opening()
    {
        OptionsHarness h;
        QVERIFY(h.ready());
        h.ctx.display().ParagraphsPerPage = 7;
        // Colours are stored with red in the lowest byte, then green, then blue. So 0x0000FF is
        // QColor(255, 0, 0) and 0x00FFFF is QColor(255, 255, 0).
        h.ctx.display().ForeColor = 0x0000FF; // red
        h.ctx.display().BackColor = 0x00FFFF; // yellow
        h.ctx.display().FontItalic = true;
        QVERIFY(h.show());
        QTest::keyClick(h.window->controls().txtMain, Qt::Key_O, Qt::ControlModifier);
        QPointer<frmoptions> dialog = h.window->findChild<frmoptions*>();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QCOMPARE(dialog->objectName(), QStringLiteral("frmoptions"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Options"));
        QVERIFY(!dialog->isModal());
        // Equal minimum and maximum sizes mean that the dialog cannot be resized.
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(dialog->famGeneral->title(), QStringLiteral("General settings"));
        QCOMPARE(dialog->famFont->title(), QStringLiteral("Display font"));
        QCOMPARE(dialog->Label1->text(), QStringLiteral("# of sections to display per page"));
        QCOMPARE(dialog->cboParagraphsPerPage->count(), 10);
        QCOMPARE(dialog->cboParagraphsPerPage->itemText(0), QStringLiteral("1"));
        // Entry n of the list stands for n + 1 sections, which the tests that call
        // setCurrentIndex() rely on.
        QCOMPARE(dialog->cboParagraphsPerPage->itemText(9), QStringLiteral("10"));
        QVERIFY(!dialog->cboParagraphsPerPage->isEditable());
        QCOMPARE(dialog->cboParagraphsPerPage->currentText(), QStringLiteral("7"));
        QCOMPARE(dialog->txtSample->text(), QStringLiteral("Sample"));
        QCOMPARE(dialog->txtSample->font().family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(dialog->txtSample->font().pointSize(), 14);
        QVERIFY(dialog->txtSample->font().italic());
        QVERIFY(!dialog->txtSample->font().bold());
        QCOMPARE(dialog->txtSample->palette().color(QPalette::Text), QColor(255, 0, 0));
        QCOMPARE(dialog->txtSample->palette().color(QPalette::Base), QColor(255, 255, 0));
        QCOMPARE(dialog->cmdChangeFont->text(), QStringLiteral("&Font"));
        QCOMPARE(dialog->cmdColor->text(), QStringLiteral("Text C&olor"));
        QCOMPARE(dialog->cmdBackColor->text(), QStringLiteral("Back C&olor"));
        QCOMPARE(dialog->cmdOptions[0]->text(), QStringLiteral("&Ok"));
        QCOMPARE(dialog->cmdOptions[1]->text(), QStringLiteral("&Cancel"));
        QVERIFY(dialog->cmdOptions[0]->isDefault());

        // Asked again while open: the same one.
        h.output->showOptions();
        QCOMPARE(h.window->findChildren<frmoptions*>().size(), 1);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(dialog.isNull());
        // Escape leaves the value set at the top of the test in force.
        QCOMPARE(h.ctx.display().ParagraphsPerPage, 7);
    }

    // Sizes are stored as whole points, and a half goes to the even neighbour. Rounding halves up
    // would turn 10.5 into 11, so the first row tells the two rules apart.
    void fontSizeRounding_data()
    {
        QTest::addColumn<double>("chosen");
        QTest::addColumn<int>("stored");
        QTest::newRow("10.5 to the even 10") << 10.5 << 10;
        QTest::newRow("11.5 to the even 12") << 11.5 << 12;
        QTest::newRow("just under a half down") << 11.49 << 11;
        QTest::newRow("just over a half up") << 10.51 << 11;
        QTest::newRow("whole stays") << 24.0 << 24;
        // 0.25 rounds to 0, which is no usable point size, so the result is raised to 1.
        QTest::newRow("nought is one point") << 0.25 << 1;
    }
    void fontSizeRounding()
    {
        QFETCH(double, chosen);
        QFETCH(int, stored);
        OptionsHarness h;
        QVERIFY(h.ready());
        QVERIFY(h.show());
        QPointer<frmoptions> dialog = h.open();
        QVERIFY(dialog);
        h.cdlFont.chooseFont({ QStringLiteral("DejaVu Sans"), chosen, true, false });
        QTest::mouseClick(dialog->cmdChangeFont, Qt::LeftButton);

        // The font dialog must open on the font in force, here the harness's 14 points, not on
        // some default.
        const DialogCall call = h.cdlFont.lastCall();
        QCOMPARE(call.FontName, QStringLiteral("DejaVu Serif"));
        QCOMPARE(call.FontSize, 14.0);
        QCOMPARE(call.Flags, 3);
        QVERIFY(!call.CancelError);
        QCOMPARE(dialog->workingSettings().FontSize, stored);
        QCOMPARE(dialog->workingSettings().FontName, QStringLiteral("DejaVu Sans"));
        QVERIFY(dialog->workingSettings().FontBold);
        QCOMPARE(dialog->txtSample->font().pointSize(), stored);
        QCOMPARE(dialog->txtSample->font().family(), QStringLiteral("DejaVu Sans"));
        // Nothing is in force before Ok.
        QCOMPARE(h.ctx.display().FontSize, 14);
        QTest::mouseClick(dialog->cmdOptions[0], Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        // After Ok the rounded size is in the settings and in the page box, and the note box has
        // taken the new font as well.
        QCOMPARE(h.ctx.display().FontSize, stored);
        QCOMPARE(h.window->controls().txtMain->font().pointSize(), stored);
        QCOMPARE(h.window->controls().txtNote->font().family(), QStringLiteral("DejaVu Sans"));
    }

    void okAppliesEverything()
    {
        OptionsHarness h;
        QVERIFY(h.ready());
        QVERIFY(h.show());
        // Standing on 3 rather than 1 lets the test see that Ok keeps the reader's place when the
        // page grows.
        h.standOn(3);
        QPointer<frmoptions> dialog = h.open();
        QVERIFY(dialog);
        dialog->cboParagraphsPerPage->setFocus();
        QTest::keyClick(dialog->cboParagraphsPerPage, Qt::Key_Down); // 2 -> 3
        h.cdlFont.chooseColor(0x00FF00); // green text
        QTest::mouseClick(dialog->cmdColor, Qt::LeftButton);
        // The colour dialog opens on the current text colour: 16777215 is 0xFFFFFF, white. The
        // background's 16711680 further down is 0xFF0000, which is blue because blue is the
        // highest byte.
        QCOMPARE(h.cdlFont.lastCall().Color, quint32(16777215));
        h.cdlFont.chooseColor(0x000000); // on black
        QTest::mouseClick(dialog->cmdBackColor, Qt::LeftButton);
        QCOMPARE(h.cdlFont.lastCall().Color, quint32(16711680));
        QCOMPARE(dialog->txtSample->palette().color(QPalette::Text), QColor(0, 255, 0));
        QCOMPARE(dialog->txtSample->palette().color(QPalette::Base), QColor(0, 0, 0));
        // The page still has its two sections, as the 3 chosen above is only in the dialog so far.
        QCOMPARE(h.window->controls().txtMain->toPlainText(),
            QStringLiteral("Section 3 text.\n\nSection 4 text.\n\n"));

        // Return sent to the dialog stands for its default button, Ok.
        QTest::keyClick(dialog, Qt::Key_Return);
        QTRY_VERIFY(dialog.isNull());
        const DisplaySettings& d = h.ctx.display();
        QCOMPARE(d.ParagraphsPerPage, 3);
        QCOMPARE(d.ForeColor, OleColor(0x00FF00));
        QCOMPARE(d.BackColor, OleColor(0));
        QCOMPARE(d.NoteHeight, 900); // carried through
        // Three sections counted from where the reader stood: 3, 4 and 5.
        QCOMPARE(h.window->controls().txtMain->toPlainText(),
            QStringLiteral("Section 3 text.\n\nSection 4 text.\n\nSection 5 text.\n\n"));
        QCOMPARE(h.window->controls().txtMain->palette().color(QPalette::Text), QColor(0, 255, 0));
        QCOMPARE(h.window->controls().txtNote->palette().color(QPalette::Base), QColor(0, 0, 0));
        QCOMPARE(checkedSections(*h.window), QList<int> { 3 });
        QVERIFY(h.prompter.messages.isEmpty());
    }

    // Ok composes the page again even when no setting was touched.
    void okWithoutChangeComposesAgain()
    {
        OptionsHarness h;
        QVERIFY(h.ready());
        QVERIFY(h.show());
        const QString before = describe(h.ctx.display());
        QPointer<frmoptions> dialog = h.open();
        QVERIFY(dialog);
        // Spoils the page while the dialog is open. If Ok skipped its work for unchanged settings,
        // this text would still be there at the end.
        h.window->controls().txtMain->setPlainText(QStringLiteral("scribbled over"));
        QTest::mouseClick(dialog->cmdOptions[0], Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(describe(h.ctx.display()), before);
        QCOMPARE(h.window->controls().txtMain->toPlainText(),
            QStringLiteral("Section 1 text.\n\nSection 2 text.\n\n"));
        QCOMPARE(checkedSections(*h.window), QList<int> { 2 });
    }

    // The rows are ways of leaving the dialog without Ok, and the number picks the branch of the
    // switch below.
    void nothingChanges_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Esc") << 1;
        // The dialog also closes when the reader goes back to the main window, and that counts as
        // a cancel.
        QTest::newRow("the main window activated") << 2;
    }
    void nothingChanges()
    {
        QFETCH(int, how);
        OptionsHarness h;
        QVERIFY(h.ready());
        QVERIFY(h.show());
        const QString before = describe(h.ctx.display());
        // The box's font is kept apart from the settings text, so a font applied too early to the
        // page would be caught even if the settings stayed the same.
        const QFont font = h.window->controls().txtMain->font();
        QPointer<frmoptions> dialog = h.open();
        QVERIFY(dialog);
        // Index 8 is the entry "9". With the font and background chosen below, three kinds of
        // change are pending when the dialog is left.
        dialog->cboParagraphsPerPage->setCurrentIndex(8);
        h.cdlFont.chooseFont({ QStringLiteral("DejaVu Sans"), 20, true, true });
        QTest::mouseClick(dialog->cmdChangeFont, Qt::LeftButton);
        h.cdlFont.chooseColor(0x123456);
        QTest::mouseClick(dialog->cmdBackColor, Qt::LeftButton);
        // The dialogs it opens itself do not close it.
        QVERIFY(dialog);
        switch (how) {
        case 0:
            QTest::mouseClick(dialog->cmdOptions[1], Qt::LeftButton);
            break;
        case 1:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        case 2:
            h.window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
            break;
        }
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(describe(h.ctx.display()), before);
        QCOMPARE(h.window->controls().txtMain->font(), font);
        QCOMPARE(h.window->controls().txtMain->toPlainText(),
            QStringLiteral("Section 1 text.\n\nSection 2 text.\n\n"));
        QCOMPARE(checkedSections(*h.window), QList<int> { 2 });
        // Every opening starts again from the settings in force.
        QPointer<frmoptions> again = h.open();
        QVERIFY(again);
        // The pending changes must be gone with the old dialog, so the new one works from the old
        // settings and shows 2 again.
        QCOMPARE(describe(again->workingSettings()), before);
        QCOMPARE(again->cboParagraphsPerPage->currentText(), QStringLiteral("2"));
    }

    // Each button's caption within the button, inside its margins and frame.
    void captionsFitTheirButtons()
    {
        OptionsHarness h;
        QVERIFY(h.ready());
        QPointer<frmoptions> dialog = h.open();
        QVERIFY(dialog);
        for (QPushButton* button : { dialog->cmdChangeFont, dialog->cmdColor, dialog->cmdBackColor,
                 dialog->cmdOptions[0], dialog->cmdOptions[1] }) {
            // Half the style's button margin and the frame width are taken off on both sides. For
            // example, a width of 80 with a margin of 6 and a frame of 2 leaves 80 - 2 * (3 + 2) =
            // 70.
            const int room = button->width()
                - 2
                    * (button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) / 2
                        + button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
            // The ampersand marks the shortcut letter and is not drawn, so "Text C&olor" is
            // measured as "Text Color".
            const QString caption = QString(button->text()).remove(QLatin1Char('&'));
            QVERIFY2(QFontMetricsF(button->font()).horizontalAdvance(caption) <= room, qPrintable(caption));
        }
    }

    // As on the desktop: Enter presses the button that has the focus, and Ok
    // wherever else the focus stands.
    void enterPressesTheFocusedButton()
    {
        OptionsHarness h;
        QVERIFY(h.ready());
        QVERIFY(h.show());
        QPointer<frmoptions> dialog = h.open();
        QVERIFY(dialog);
        // Queued in the order in which the loop presses the buttons. Cancelling lets both dialogs
        // come up without changing a setting.
        h.cdlFont.cancel(DialogOp::Font).cancel(DialogOp::Color);
        for (QPushButton* button : { dialog->cmdChangeFont, dialog->cmdColor }) {
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Return);
        }
        // Had Return pressed Ok instead of the focused button, these choices would still be
        // waiting and the dialog would be closing.
        QCOMPARE(h.cdlFont.pendingChoices(), 0); // both dialogs were asked for
        QVERIFY(dialog->isVisible());

        dialog->cboParagraphsPerPage->setFocus(Qt::TabFocusReason);
        // Index 4 is the entry "5". Return in the list has to press Ok, which puts that value into
        // the settings.
        dialog->cboParagraphsPerPage->setCurrentIndex(4);
        QTest::keyClick(dialog->cboParagraphsPerPage, Qt::Key_Return);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(h.ctx.display().ParagraphsPerPage, 5);
    }

    // A cancelled font or colour dialog leaves the sample, the working copy and the options dialog
    // itself as they were.
    void cancelledDialogsChangeNothing()
    {
        OptionsHarness h;
        QVERIFY(h.ready());
        QVERIFY(h.show());
        QPointer<frmoptions> dialog = h.open();
        QVERIFY(dialog);
        const QFont sample = dialog->txtSample->font();
        const QString working = describe(dialog->workingSettings());
        // Two colour entries are needed, one for the text button and one for the background
        // button. The count of 0 below confirms that all three dialogs were opened.
        h.cdlFont.cancel(DialogOp::Font).cancel(DialogOp::Color).cancel(DialogOp::Color);
        QTest::mouseClick(dialog->cmdChangeFont, Qt::LeftButton);
        QTest::mouseClick(dialog->cmdColor, Qt::LeftButton);
        QTest::mouseClick(dialog->cmdBackColor, Qt::LeftButton);
        QCOMPARE(h.cdlFont.pendingChoices(), 0);
        QCOMPARE(dialog->txtSample->font(), sample);
        QCOMPARE(describe(dialog->workingSettings()), working);
        QVERIFY(h.prompter.messages.isEmpty());
        QVERIFY(dialog->isVisible());
    }
};

CORVESSA_TEST(TestOptions)
#include "tst_options.moc"
