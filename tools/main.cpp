// SPDX-License-Identifier: GPL-3.0-or-later
// corvessa-book: makes and looks after Corvessa's book files: builds them from
// book text (docs/book-format.md) or CSV, converts Access (Jet) books, takes
// the book and its notes out as CSV or Markdown, carries notes from one book
// to another, and checks a book file.

#include "Commands.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <cstdio>
#include <functional>
#include <map>

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);

    const std::map<QString, std::function<int(const QStringList&)>> commands {
        { QStringLiteral("build"), Commands::build },
        { QStringLiteral("import"), Commands::import },
        { QStringLiteral("export"), Commands::exportBook },
        { QStringLiteral("notes"), Commands::notes },
        { QStringLiteral("merge-notes"), Commands::mergeNotes },
        { QStringLiteral("check"), Commands::check },
    };

    if (!arguments.isEmpty()) {
        const QString& first = arguments.first();
        if (first == QLatin1String("--version") || first == QLatin1String("-V")) {
            std::printf("corvessa-book (Corvessa) %s\n", CORVESSA_VERSION);
            return Done;
        }
        if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
            std::fputs(Commands::help(QString()).toLocal8Bit().constData(), stdout);
            return Done;
        }
        if (first == QLatin1String("help")) {
            const QString text = Commands::help(arguments.value(1));
            if (text.isNull()) {
                std::fprintf(stderr,
                    "corvessa-book: no command '%s'\nTry 'corvessa-book --help' for more information.\n",
                    arguments.value(1).toLocal8Bit().constData());
                return UsageError;
            }
            std::fputs(text.toLocal8Bit().constData(), stdout);
            return Done;
        }
        if (const auto found = commands.find(first); found != commands.end())
            return found->second(arguments.mid(1));
        // A word that names no file was meant as a command, not as a book text.
        static const QRegularExpression word(QStringLiteral("^[a-z][a-z-]*$"));
        if (word.match(first).hasMatch() && !QFileInfo::exists(first)) {
            std::fprintf(stderr,
                "corvessa-book: no command '%s' (the commands are build, import, export, notes, merge-notes "
                "and check)\nTry 'corvessa-book --help' for more information.\n",
                first.toLocal8Bit().constData());
            return UsageError;
        }
    }
    // Without a command name the arguments are those of build, so
    // "corvessa-book INPUT OUTPUT" keeps working as it always has.
    return Commands::build(arguments);
}
