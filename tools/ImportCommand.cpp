// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportCommand.h"

#include "BookError.h"
#include "BookFormatError.h"
#include "BookWriter.h"
#include "Commands.h"
#include "JetDatabase.h"
#include "SourceImport.h"
#include "TemporaryFile.h"

#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cstdio>

namespace {

// Imports a document or scripture source as a book, or hands the input to the CSV path by
// returning no value. fromSource first sorts out what is not its own, then reads the source whole,
// prints its warnings, writes the book and sums it up. Writing starts only after reading has
// succeeded; errors go to standard error and give the status Failed.
void printError(const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// A message about the input as a whole names it once: what XML and USFM
// folders report names the file or folder already.
QString aboutInput(const QString& input, const QString& message)
{
    if (message.startsWith(input + QLatin1Char(':')))
        return message;
    return QStringLiteral("%1: %2").arg(input, message);
}

// Sets the default action back and raises the signal again, so the process still ends by that
// signal and its parent can tell.
void onSignal(int signal)
{
    TemporaryFile::removeCurrent();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}

std::optional<int> ImportCommand::fromSource(const QString& input, const QString& output, bool force)
{
    if (input == QLatin1String("-"))
        return std::nullopt; // standard input carries CSV
    const bool sword = SourceImport::isSwordName(input);
    const QFileInfo info(input);
    if (!sword && !info.isDir() && (!info.exists() || isJetDatabase(input)))
        return std::nullopt; // the CSV path says what is missing, and converts Access books
    try {
        QByteArray bytes;
        if (!sword && !info.isDir())
            bytes = SourceImport::readFile(input);
        std::optional<SourceImport::Book> book = SourceImport::read(input, bytes);
        if (!book)
            return std::nullopt;
        bytes.clear();
        for (const QString& warning : book->warnings)
            printError(QStringLiteral("%1: %2").arg(input, warning));
        for (int signal : { SIGINT, SIGTERM, SIGHUP })
            std::signal(signal, onSignal);
        BookWriter::Summary summary;
        // A failure here concerns the output, so it is caught apart from the outer handlers, which
        // name the input.
        try {
            summary = BookWriter::write(book->records, output, force ? Existing::Replace : Existing::Refuse);
        } catch (const BookError& error) {
            printError(QStringLiteral("corvessa-book: ") + error.message());
            return Failed;
        }
        std::printf("%s: %d section%s, pages %d to %d, from %s\n", QFile::encodeName(output).constData(),
            summary.sections, summary.sections == 1 ? "" : "s", summary.firstPage, summary.lastPage,
            book->kind.toLocal8Bit().constData());
        return Done;
    } catch (const BookFormatError& error) {
        // An error without a place has no positive line, and the number is left out: "book.md:12:
        // ..." against "book.md: ...".
        if (error.line() > 0)
            printError(QStringLiteral("%1:%2: %3").arg(input).arg(error.line()).arg(error.message()));
        else
            printError(QStringLiteral("%1: %2").arg(input, error.message()));
    } catch (const BookError& error) {
        printError(QStringLiteral("corvessa-book: ") + aboutInput(input, error.message()));
    }
    // Failed, not an empty value, or the CSV path would try an input that was already refused.
    return Failed;
}
