// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt Print Support, from a module of the program's own (libcorvessa-print.so)
// loaded the first time the reader prints or opens the printer dialog:
// linked in, its library was loaded and relocated at every start, before the
// first page, for a command few starts use.

#include <QString>
#include <QStringList>
#include <memory>

class PrintSink;
class QPrinter;
class QWidget;

class PrintSupport {
public:
    virtual ~PrintSupport() = default;
    // A printer in high resolution: the system's default one.
    virtual std::shared_ptr<QPrinter> makePrinter() = 0;
    // Qt's printer dialog for printer over parent, starting at copies and
    // giving back the copies chosen; false when the reader cancels.
    virtual bool choosePrinter(QPrinter& printer, QWidget* parent, int& copies) = 0;
    // A sink printing on printer, which must outlive it.
    virtual std::unique_ptr<PrintSink> makeSink(QPrinter* printer) = 0;
};

// The module, loaded on the first call from the first of printModulePaths()
// that holds one; none where it cannot be loaded, and then why in *error.
PrintSupport* printSupport(QString* error = nullptr);

// Print support linked into the program itself (the tests link it), to be
// used instead of the module; called before anything prints.
void useLinkedPrintSupport(PrintSupport* support);

// The module at the first of paths that exists, loaded; none, and why in
// *error, where none does or the first that does is not the module.
PrintSupport* loadPrintSupport(const QStringList& paths, QString* error);

// Where the program looks for its print module, in turn: where it is
// installed beside the program, then beside the program itself (where the
// build puts it).
QStringList printModulePaths();

// The name of the module's one entry point, a function returning the
// PrintSupport it holds.
inline constexpr char kPrintSupportEntry[] = "corvessa_print_support";
