// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real main window over a fixture book with its reading view and the
// feast preparation wired as the program wires them, with scripted message
// boxes, common dialog, printer and today's date, and a settings file of its
// own.

#include "Clock.h"
#include "FeastPreparation.h"
#include "ReadingHarness.h"
#include "SettingsStore.h"
#include "frmFeast.h"
#include "frmFeastSelect.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

struct FeastHarness : ReadingHarness {
    explicit FeastHarness(const std::vector<FixtureSection>& sections, QDate today = QDate(2026, 5, 1))
        : ReadingHarness(sections, 2)
        , clock(today)
        , store(settingsDir.filePath(QStringLiteral("vorlend.ini")))
    {
        ctx.clock = &clock;
        ctx.store = &store;
        start();
        feast = std::make_unique<FeastPreparation>(ctx, reading, *window);
    }

    RecordCursor& datMain() { return reading.cursor(); }

    // The Tools menu entry, as the reader chooses it; the wizard shown and active.
    frmFeast* openWizard()
    {
        window->controls().mnuTools[6]->trigger();
        frmFeast* wizard = feast->wizard();
        return wizard && QTest::qWaitForWindowActive(wizard) ? wizard : nullptr;
    }

    // Next and Previous on the wizard's current step, by their buttons.
    static void next(frmFeast* wizard)
    {
        QTest::mouseClick(wizard->cmdNext[size_t(wizard->CurrentStep - 1)], Qt::LeftButton);
    }
    static void previous(frmFeast* wizard)
    {
        QTest::mouseClick(wizard->cmdPrevious[size_t(wizard->CurrentStep - 2)], Qt::LeftButton);
    }

    // From step 1 to step 4 with `wanted` writings chosen, the topic typed in.
    static void toTopic(frmFeast* wizard, const QString& topic, int wanted = 1)
    {
        next(wizard);
        next(wizard);
        wizard->cmbNumber->setCurrentIndex(wanted - 1);
        next(wizard);
        wizard->txtConcept->clear();
        // QTest types only the keys of an ASCII keyboard; other letters come
        // as an input method gives them, as one insertion.
        if (topic.toLatin1() == topic.toUtf8())
            QTest::keyClicks(wizard->txtConcept, topic);
        else
            wizard->txtConcept->insert(topic);
    }

    // Next on step 4: the selection window it opens, or null.
    static frmFeastSelect* search(frmFeast* wizard)
    {
        next(wizard);
        frmFeastSelect* select = wizard->selectWindow();
        return select && QTest::qWaitForWindowActive(select) ? select : nullptr;
    }

    // Clicks the list items of these rows, in this order.
    static void pick(frmFeastSelect* select, const QList<int>& rows)
    {
        for (int row : rows) {
            QListWidgetItem* item = select->lstFeast->item(row);
            select->lstFeast->scrollToItem(item);
            QTest::mouseClick(select->lstFeast->viewport(), Qt::LeftButton, {},
                select->lstFeast->visualItemRect(item).center());
        }
    }

    // The wizard on step 5 with a programme confirmed from these rows of the
    // search for topic; null if it did not get there.
    frmFeast* confirmed(const QString& topic, const QList<int>& rows)
    {
        frmFeast* wizard = openWizard();
        if (!wizard)
            return nullptr;
        toTopic(wizard, topic);
        frmFeastSelect* select = search(wizard);
        if (!select)
            return nullptr;
        pick(select, rows);
        QTest::mouseClick(select->cmdFeastSelect[1], Qt::LeftButton);
        return wizard->CurrentStep == 5 ? wizard : nullptr;
    }

    ScriptedCommonDialog& dialog = cdlPrint;
    RecordingPrintSink& sink = printer;
    QTemporaryDir settingsDir;
    FixedClock clock;
    SettingsStore store;
    std::unique_ptr<FeastPreparation> feast;
};

// Sections with one topic or another in them, for the search and the programme.
inline std::vector<FixtureSection> topicBook()
{
    return {
        { 1,
            QStringLiteral("Unity is the theme of this first section, and it runs on long enough to be cut "
                           "short in the list."),
            QStringLiteral("1"), QString() },
        { 2, QStringLiteral("  Love and unity.  "), QStringLiteral("1"), QString() },
        { 3, QStringLiteral("Unity without a label."), QStringLiteral(""), QString() },
        { 4, QStringLiteral("The Lord's house."), QStringLiteral("2"), QString() },
        { 5, QStringLiteral("The lords of the land."), QStringLiteral("2"), QString() },
        { 12, QStringLiteral("A footnote [1] on \"unity\"\r\nover two lines."), QStringLiteral(" 3 "),
            QString() },
        { 13, QStringLiteral(""), QStringLiteral("3"), QString() },
        { 14, QStringLiteral("Nothing of the theme here."), QStringLiteral("4"), QString() },
    };
}
