// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

// Finds print support either linked into the program or in a module beside it. printSupport()
// prefers the linked object; failing that, it runs loadPrintSupport() over printModulePaths() once
// and keeps the result, a failure included, for the rest of the run.
QStringList printModulePaths()
{
    const QString here = QCoreApplication::applicationDirPath();
    return { QDir::cleanPath(here + QStringLiteral("/" CORVESSA_PRINT_MODULE_INSTALLED)),
        here + QStringLiteral("/libcorvessa-print.so") };
}

namespace {
PrintSupport*& linkedPrintSupport()
{
    static PrintSupport* linked = nullptr;
    return linked;
}
}

void useLinkedPrintSupport(PrintSupport* support)
{
    linkedPrintSupport() = support;
}

PrintSupport* loadPrintSupport(const QStringList& paths, QString* error)
{
    for (const QString& path : paths) {
        // Only a path that does not exist is passed over: the first existing file decides, even
        // when its entry point cannot be resolved.
        if (!QFileInfo::exists(path))
            continue;
        // Never unloaded: what it makes lives as long as the program.
        QLibrary module(path);
        using Entry = PrintSupport* (*)();
        if (const auto entry = reinterpret_cast<Entry>(module.resolve(kPrintSupportEntry)))
            return entry();
        if (error)
            *error = module.errorString();
        return nullptr;
    }
    if (error)
        *error = QStringLiteral("%1 is missing").arg(QDir::toNativeSeparators(paths.value(0)));
    return nullptr;
}

PrintSupport* printSupport(QString* error)
{
    if (PrintSupport* linked = linkedPrintSupport())
        return linked;
    static QString why;
    // Initialised once, filling why, so calls after a failure report the same reason without
    // another try.
    static PrintSupport* const support = loadPrintSupport(printModulePaths(), &why);
    if (!support && error)
        *error = why;
    return support;
}
