// corvessa-book: builds a Corvessa book database from a book text file
// (docs/book-format.md).

#include "BookError.h"
#include "BookFormatError.h"
#include "BookWriter.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* usage = "Usage: corvessa-book [--force] INPUT OUTPUT\n"
                              "Builds the Corvessa book database OUTPUT (such as vorlend.mdb) from the book\n"
                              "text file INPUT; \"-\" reads the text from standard input.\n"
                              "\n"
                              "  -f, --force  replace OUTPUT if it exists (its notes are lost); without it\n"
                              "               an existing OUTPUT is never touched\n"
                              "  -h, --help   show this help and exit\n"
                              "\n"
                              "The format is described in docs/book-format.md. Exit status: 0 when the book\n"
                              "was built, 1 when the input or the output failed, 2 for a usage error.\n";

void printError(const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

int usageError(const QString& message)
{
    printError(QStringLiteral("corvessa-book: ") + message);
    std::fputs("Try 'corvessa-book --help' for more information.\n", stderr);
    return 2;
}

// The text of INPUT, or an error message.
bool readInput(const QString& path, QByteArray& text, QString& error)
{
    QFile file;
    bool opened;
    if (path == QLatin1String("-")) {
        opened = file.open(stdin, QIODevice::ReadOnly);
    } else {
        if (QFileInfo(path).isDir()) {
            error = QStringLiteral("is a folder, not a book text file");
            return false;
        }
        file.setFileName(path);
        opened = file.open(QIODevice::ReadOnly);
    }
    if (!opened) {
        error = file.errorString();
        return false;
    }
    text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    return true;
}

void onSignal(int signal)
{
    BookWriter::removeTemporaryFile();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}

int main(int argc, char** argv)
{
    bool force = false;
    QStringList paths;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (!optionsDone && argument == "--") {
            optionsDone = true;
        } else if (!optionsDone && (argument == "-h" || argument == "--help")) {
            std::fputs(usage, stdout);
            return 0;
        } else if (!optionsDone && (argument == "-f" || argument == "--force")) {
            force = true;
        } else if (!optionsDone && argument.startsWith('-') && argument != "-") {
            return usageError(QStringLiteral("unknown option '%1'").arg(QString::fromLocal8Bit(argument)));
        } else {
            paths << QFile::decodeName(argument);
        }
    }
    if (paths.size() != 2)
        return usageError(paths.size() < 2 ? QStringLiteral("an INPUT and an OUTPUT file are needed")
                                           : QStringLiteral("too many arguments"));
    const QString& input = paths[0];
    const QString& output = paths[1];
    if (output.isEmpty() || output == QLatin1String("-"))
        return usageError(QStringLiteral("OUTPUT must name a file"));

    // Checked before the input is read, so the hint comes first; the writer
    // refuses again at the moment it would create the file.
    if (const QFileInfo existing(output); !force && (existing.exists() || existing.isSymLink())) {
        printError(
            QStringLiteral("corvessa-book: %1 exists already and is kept (--force replaces it)").arg(output));
        return 1;
    }

    const QString inputName = input == QLatin1String("-") ? QStringLiteral("<stdin>") : input;
    QByteArray text;
    QString readError;
    if (!readInput(input, text, readError)) {
        printError(QStringLiteral("corvessa-book: %1: %2").arg(inputName, readError));
        return 1;
    }

    for (int signal : { SIGINT, SIGTERM, SIGHUP })
        std::signal(signal, onSignal);

    try {
        const BookWriter::Summary summary = BookWriter::write(
            text, output, force ? BookWriter::Existing::Replace : BookWriter::Existing::Refuse);
        std::printf("%s: %d section%s, pages %d to %d\n", QFile::encodeName(output).constData(),
            summary.sections, summary.sections == 1 ? "" : "s", summary.firstPage, summary.lastPage);
        return 0;
    } catch (const BookFormatError& error) {
        if (error.line() > 0)
            printError(QStringLiteral("%1:%2: %3").arg(inputName).arg(error.line()).arg(error.message()));
        else
            printError(QStringLiteral("%1: %2").arg(inputName, error.message()));
    } catch (const BookError& error) {
        printError(QStringLiteral("corvessa-book: ") + error.message());
    }
    return 1;
}
