#pragma once
// The one context of a run: the settings in memory, the shared flags, the
// fixed tables and the platform seams. Built by main() (or by a test) and
// handed to each window through its constructor.

#include "BookLocator.h"
#include "DisplaySettings.h"
#include "PrintSink.h"

#include <QString>
#include <QStringList>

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

struct AppContext {
    StoredSettings settings;
    AppFlags flags;
    QStringList SectionList; // "1" to "84", filled by FillTables

    Prompter* prompter = nullptr;
    CommonDialog* cdlPrint = nullptr;
    PrintSink* printer = nullptr;
    PrintJob printerSetup; // the system's printer as SetupPrinter last set it up
    Clock* clock = nullptr;
    SettingsStore* store = nullptr;

    BookLocations locations = BookLocations::standard();
    QString bookPath; // named on the command line; searched for when empty

    DisplaySettings& display() { return settings.display; }
};
