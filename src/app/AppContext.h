// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one context of a run: the settings in memory, the shared flags, the
// fixed tables and the platform seams. Built by main() (or by a test) and
// handed to each window through its constructor.

#include "BookChanges.h"
#include "BookLocator.h"
#include "DisplayChanges.h"
#include "DisplaySettings.h"
#include "PrintSink.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class Prompter;
class CommonDialog;
class PrintSink;
class Clock;
class SettingsStore;

struct AppFlags {
    bool gComposing = false;
    bool gRepositioned = false;
    bool gSilentFind = false;
    bool gQueryActive = false;
    bool gSuppressSectionClick = false;
};

// One feast of the calendar: its name and its date as "March 21".
struct FeastCalendarRow {
    QString Name;
    QString Date;
};

struct AppContext {
    StoredSettings settings;
    AppFlags flags;
    QStringList SectionList; // "1" to "84", filled by FillTables
    QList<FeastCalendarRow> FeastCalendar; // the nineteen feasts, filled by FillTables

    Prompter* prompter = nullptr;
    CommonDialog* cdlPrint = nullptr;
    PrintSink* printer = nullptr;
    PrintJob printerSetup; // the system's printer as SetupPrinter last set it up
    Clock* clock = nullptr;
    SettingsStore* store = nullptr;

    BookLocations locations = BookLocations::standard();
    QString bookPath; // named on the command line; searched for when empty

    DisplaySettings& display() { return settings.display; }
    // The book the run opens: the one named, else the first of the places
    // that holds one (empty where none does).
    QString bookToOpen() const { return bookPath.isEmpty() ? findBook(locations) : bookPath; }
    // Told after each change of the display settings; held apart so the
    // context stays movable.
    std::unique_ptr<DisplayChanges> displayChanges = std::make_unique<DisplayChanges>();
    std::unique_ptr<BookChanges> bookChanges = std::make_unique<BookChanges>();
};
