// SPDX-License-Identifier: GPL-3.0-or-later
#include "JetImport.h"

#include "BookError.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Gets the book table out of an Access database by running two mdbtools programs in turn:
// mdb-tables lists the names, then mdb-export writes the table found. Both go through runTool,
// which gives back standard output or throws BookError. This limit, ten minutes or 600,000 ms,
// holds for each run by itself.
constexpr int kTimeoutMs = 10 * 60 * 1000;

QByteArray runTool(const QString& name, const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        throw BookError(QStringLiteral("%1 was not found: reading an Access (Jet) database needs Debian's "
                                       "mdbtools package (apt install mdbtools)")
                            .arg(name));
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted())
        throw BookError(QStringLiteral("%1 could not be started: %2").arg(program, process.errorString()));
    // A tool that reads standard input sees its end at once instead of waiting for more.
    process.closeWriteChannel();
    // Waiting also takes in the output, so a large table cannot stall the tool on a full pipe.
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        throw BookError(QStringLiteral("%1 did not finish").arg(name));
    }
    const QByteArray output = process.readAllStandardOutput();
    // The exit code has a meaning only after a normal exit, so a crash is tested for first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString reason = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        throw BookError(QStringLiteral("%1 failed%2")
                            .arg(name, reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
    }
    return output;
}

}

QByteArray JetImport::exportTable(const QString& path)
{
    // An absolute path never begins with "-", so the tools cannot take it for an option.
    const QString file = QFileInfo(path).absoluteFilePath();
    const QByteArray tables = runTool(QStringLiteral("mdb-tables"), { QStringLiteral("-1"), file });
    QString table;
    for (const QByteArray& line : tables.split('\n')) {
        // Keeps the spelling the database uses: TBLMAIN matches, and mdb-export is then asked for
        // TBLMAIN.
        const QString name = QString::fromUtf8(line).trimmed();
        if (name.compare(QStringLiteral("tblMain"), Qt::CaseInsensitive) == 0)
            table = name;
    }
    if (table.isEmpty())
        throw BookError(QStringLiteral("holds no table tblMain, so it is not a book"));
    return runTool(QStringLiteral("mdb-export"), { file, table });
}
