// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real main window over a fixture book, with its reading view, its
// navigation and its search wired as the program wires them.

#include "FindText.h"
#include "ReadingHarness.h"
#include "Search.h"
#include "frmHeaders.h"
#include "frmQuery.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

// The window is active for the platform and for the application too: the
// application learns of it an event later.
inline bool waitActive(QWidget* window)
{
    return window && QTest::qWaitForWindowActive(window) && becomesActive(window);
}

struct SearchHarness : ReadingHarness {
    explicit SearchHarness(const std::vector<FixtureSection>& sections, int perPage = 1)
        : ReadingHarness(sections, perPage)
    {
        start([this] {
            search = std::make_unique<Search>(
                ctx, reading, *window, SearchWidgets::of(window->controls()), *page);
        });
    }

    bool show() { return ReadingHarness::show() && waitActive(window.get()); }

    // Types a find text, chooses Whole Word or Any Part and clicks a find button.
    void find(const QString& text, bool wholeWord, int button)
    {
        window->controls().txtFind->setText(text);
        QTest::mouseClick(window->controls().optFind[wholeWord ? 0 : 1], Qt::LeftButton);
        QTest::mouseClick(window->controls().cmdFind[size_t(button)], Qt::LeftButton);
    }

    // What is selected in the page box, and where.
    QString selectedText() const { return window->controls().txtMain->textCursor().selectedText(); }
    int selectionStart() const { return window->controls().txtMain->textCursor().selectionStart(); }

    // Opens the query dialog from the main window's button.
    frmQuery* openQuery()
    {
        QTest::mouseClick(window->controls().cmdQuery[0], Qt::LeftButton);
        return search->queryDialog();
    }

    // Fills the dialog's boxes and connectors: terms[k] into txtQuery(k),
    // connectors[k] ("AND"/"OR") into cboAndOr(k).
    static void fill(frmQuery* dialog, const QStringList& terms, const QStringList& connectors = {})
    {
        for (int k = 0; k < int(dialog->txtQuery.size()); ++k)
            dialog->txtQuery[size_t(k)]->setText(terms.value(k));
        for (int k = 0; k < connectors.size(); ++k)
            dialog->cboAndOr[size_t(k)]->setCurrentIndex(connectors[k] == QLatin1String("OR") ? 1 : 0);
    }

    // Runs a query through the dialog as the reader does.
    void runQuery(const QStringList& terms, const QStringList& connectors = {}, bool headers = false)
    {
        frmQuery* dialog = openQuery();
        fill(dialog, terms, connectors);
        dialog->chkHeader->setChecked(headers);
        QTest::mouseClick(dialog->cmdQuery[0], Qt::LeftButton);
    }

    std::unique_ptr<Search> search;
};

inline std::vector<FixtureSection> sectionsOf(const QStringList& bodies, int sectionsPerPage = 1)
{
    std::vector<FixtureSection> sections;
    for (int i = 0; i < bodies.size(); ++i)
        sections.push_back({ 1 + i / sectionsPerPage, bodies[i], QString::number(1 + i / 3), QString() });
    return sections;
}
