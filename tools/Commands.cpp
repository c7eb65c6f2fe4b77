// SPDX-License-Identifier: GPL-3.0-or-later
#include "Commands.h"

#include "BookCheck.h"
#include "BookCsv.h"
#include "BookError.h"
#include "BookFormatError.h"
#include "BookLocator.h"
#include "BookReader.h"
#include "BookWriter.h"
#include "ImportCommand.h"
#include "JetDatabase.h"
#include "JetImport.h"
#include "NoteMerge.h"
#include "NotesOutput.h"
#include "SourceImport.h"
#include "TemporaryFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>

namespace {

// Text for a call that names no command. It repeats by hand the options, defaults and exit
// statuses that the functions below implement, so a change there needs one here.
const char* const kProgramHelp
    = "Usage: corvessa-book [COMMAND] [OPTIONS] ARGUMENTS\n"
      "Makes and looks after the book files (vorlend.mdb) that Corvessa reads.\n"
      "\n"
      "Commands:\n"
      "  build [-f] INPUT OUTPUT       build a book from a book text file; the default\n"
      "                                command, so 'corvessa-book INPUT OUTPUT' builds\n"
      "  import [-f] INPUT OUTPUT      build a book from an EPUB, ODT, DOCX, HTML,\n"
      "                                Markdown or text file, OSIS or USFM scripture,\n"
      "                                a SWORD module (sword:NAME) or CSV, or convert an\n"
      "                                Access (Jet) book, notes included\n"
      "  export [-f] BOOK OUTPUT       write the whole book with its notes as CSV\n"
      "  notes [-f] [--format csv|markdown] BOOK OUTPUT\n"
      "                                write the sections that carry a note\n"
      "  merge-notes [--overwrite] [-n] FROM INTO\n"
      "                                take the notes of the book FROM into the book\n"
      "                                INTO, record by record by ID\n"
      "  check BOOK                    list the problems of a book file, one a line\n"
      "  help COMMAND                  show the help of a command\n"
      "\n"
      "Options:\n"
      "  -f, --force      replace OUTPUT if it exists; without it an existing OUTPUT\n"
      "                   is never touched (a book may hold a reader's notes)\n"
      "  -h, --help       show this help (after a command: that command's help)\n"
      "  -V, --version    show the version\n"
      "\n"
      "INPUT '-' reads standard input (build, and import of CSV); OUTPUT '-' writes to\n"
      "standard output (export, notes). Every file is written beside its target under\n"
      "a hidden temporary name and renamed into place once complete, so a failure\n"
      "never destroys the old file.\n"
      "\n"
      "Exit status:\n"
      "  0  done\n"
      "  1  failed: an input could not be read or an output written; nothing written\n"
      "  2  usage error\n"
      "  3  check found problems, or merge-notes left a note out (a conflict, or a\n"
      "     section the target book lacks)\n"
      "\n"
      "The book text and CSV forms are described in docs/book-format.md.\n";

// Keyed by the names the commands pass to showHelp. A command missing here would print nothing,
// since Commands::help answers an unknown key with an empty string.
const QMap<QString, const char*> kCommandHelp {
    { QStringLiteral("build"),
        "Usage: corvessa-book [build] [-f] INPUT OUTPUT\n"
        "Builds the book OUTPUT (such as vorlend.mdb) from the book text file INPUT;\n"
        "'-' reads the text from standard input. Errors name the line: INPUT:LINE: ...\n"
        "\n"
        "  -f, --force  replace OUTPUT if it exists (its notes are lost)\n" },
    { QStringLiteral("import"),
        "Usage: corvessa-book import [-f] INPUT OUTPUT\n"
        "Builds the book OUTPUT from INPUT, which is one of\n"
        "  - a document: EPUB, OpenDocument Text (.odt), Word (.docx), HTML or XHTML,\n"
        "    Markdown or plain text (a blank line ends a paragraph). Each paragraph is a\n"
        "    section, labelled by the heading it stands under (numbered where there are\n"
        "    no headings); pages follow the document's own page marks, else its length;\n"
        "  - scripture: OSIS XML, USFM (a file, or a folder of .usfm/.sfm books), or an\n"
        "    installed SWORD module named sword:NAME. Each verse is a section, labelled\n"
        "    by book and chapter;\n"
        "  - CSV (RFC 4180, UTF-8) whose header names the columns of a book: page and\n"
        "    body, and if wished ID, note and roman (the section label), in any order\n"
        "    and letter case; an empty field is no value, \"\" an empty text; or\n"
        "  - an Access (Jet) database holding the table tblMain, the older form of the\n"
        "    book, converted with mdb-export from Debian's mdbtools, notes included.\n"
        "What INPUT is, is told by its content. '-' reads CSV from standard input.\n"
        "\n"
        "  -f, --force  replace OUTPUT if it exists (its notes are lost)\n" },
    { QStringLiteral("export"),
        "Usage: corvessa-book export [-f] BOOK OUTPUT\n"
        "Writes every section of BOOK, with its note, to OUTPUT as CSV (RFC 4180,\n"
        "UTF-8, CR LF): the columns ID, page, body, note, roman. A field left empty is\n"
        "no value (Null), \"\" an empty text, so 'import' builds the same book again.\n"
        "'-' writes to standard output.\n"
        "\n"
        "  -f, --force  replace OUTPUT if it exists\n" },
    { QStringLiteral("notes"),
        "Usage: corvessa-book notes [-f] [--format csv|markdown] BOOK OUTPUT\n"
        "Writes the sections of BOOK that carry a note, in reading order: as CSV with\n"
        "the columns ID, page, roman, body, note, or as a Markdown document with one\n"
        "heading per section. '-' writes to standard output.\n"
        "\n"
        "  --format F   csv (the default) or markdown\n"
        "  -f, --force  replace OUTPUT if it exists\n" },
    { QStringLiteral("merge-notes"),
        "Usage: corvessa-book merge-notes [--overwrite] [-n] FROM INTO\n"
        "Takes the notes of the book FROM into the book INTO, matching sections by\n"
        "their record ID: for a new edition of the same book, or another machine's\n"
        "copy. A note is taken where INTO has none. Where INTO holds a different note\n"
        "it is kept, and the conflict is reported; each note of a section INTO lacks\n"
        "is reported too, and so is each note of an ID that either book uses for more\n"
        "than one section. When INTO is a link, the book it names is written.\n"
        "Close Corvessa before merging into the book it has open.\n"
        "\n"
        "  --overwrite    take FROM's note over a different note in INTO\n"
        "  -n, --dry-run  report what would be done, write nothing\n"
        "\n"
        "Exit status 3 when a note was left out.\n" },
    { QStringLiteral("check"),
        "Usage: corvessa-book check BOOK\n"
        "Checks that BOOK is a book Corvessa can read: an SQLite file with the table\n"
        "tblMain and its columns ID, page, body, note and roman; whole-number IDs from\n"
        "1 to 32767, each used once; whole-number pages from 1 to 32767 that never go\n"
        "back in reading order; texts stored as UTF-8 text; nothing in the file that\n"
        "could run (triggers, views, virtual tables, computed columns, defaults\n"
        "computed by a function, indexes on an expression; a plain index is fine).\n"
        "Prints one line per problem and exits with status 3 when there is any.\n" },
};

// Names are stored without their dashes, which parse adds when it compares. An empty shortName
// means that the option has only its long form.
struct Option {
    QString longName;
    QString shortName;
    bool takesValue = false;
};

// What parse makes of the words after the command. When help is true the parsing stopped early and
// the positional arguments may be incomplete, so each command looks at help before it touches
// them.
struct Arguments {
    QStringList positional;
    QMap<QString, QString> set; // long name -> value ("" for a flag)
    bool help = false;
    bool has(const QString& name) const { return set.contains(name); }
};

void printError(const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// Prints the message and a hint, then returns the exit status, so that a caller can report and
// leave in one statement. An empty command, as build passes, makes the hint name the general
// --help.
int usageError(const QString& command, const QString& message)
{
    printError(QStringLiteral("corvessa-book: ") + message);
    const QString more = command.isEmpty() ? QStringLiteral("--help") : command + QStringLiteral(" --help");
    std::fprintf(stderr, "Try 'corvessa-book %s' for more information.\n", more.toLocal8Bit().constData());
    return UsageError;
}

// Returns false with the usage error printed.
bool parse(const QString& command, const QStringList& given, const QList<Option>& options, Arguments& out,
    int positionals, const QString& positionalError)
{
    bool optionsDone = false;
    for (int i = 0; i < given.size(); ++i) {
        const QString& argument = given[i];
        // A lone "-" stands for standard input or output and is positional, not an option. After
        // "--" everything is positional, which is how a file whose name begins with a dash can be
        // given.
        if (optionsDone || argument == QLatin1String("-") || !argument.startsWith(QLatin1Char('-'))) {
            out.positional << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsDone = true;
            continue;
        }
        // Returns at once, so help works without the positional arguments and whatever follows is
        // not examined. An unknown option earlier on the line has already failed by then.
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            out.help = true;
            return true;
        }
        QString name = argument;
        QString value;
        bool inlineValue = false;
        // Splits at the first "=" only: "--format=a=b" gives the name "--format" and the value
        // "a=b". Short options have no such form, so "-f=x" ends as an unknown option.
        if (name.startsWith(QLatin1String("--")) && name.contains(QLatin1Char('='))) {
            value = name.section(QLatin1Char('='), 1);
            name = name.section(QLatin1Char('='), 0, 0);
            inlineValue = true;
        }
        const Option* option = nullptr;
        // The whole word has to match, so short options cannot be bundled: "-fn" is unknown even
        // where "-f" and "-n" both exist.
        for (const Option& candidate : options)
            if (name == QLatin1String("--") + candidate.longName
                || (!candidate.shortName.isEmpty() && name == QLatin1Char('-') + candidate.shortName))
                option = &candidate;
        if (!option) {
            usageError(command, QStringLiteral("unknown option '%1'").arg(argument));
            return false;
        }
        // The next word is taken as the value whatever it looks like, even if it begins with a
        // dash. Advancing i keeps the loop from reading it again as an argument of its own.
        if (option->takesValue && !inlineValue) {
            if (i + 1 >= given.size()) {
                usageError(command, QStringLiteral("the option '%1' needs a value").arg(name));
                return false;
            }
            value = given[++i];
        } else if (!option->takesValue && inlineValue) {
            usageError(command, QStringLiteral("the option '%1' takes no value").arg(name));
            return false;
        }
        // Stored under the long name, so "-f" and "--force" come to the same entry. When an option
        // is repeated the last value wins.
        out.set.insert(option->longName, value);
    }
    // Too few arguments get the command's own wording, which says what is missing; too many get a
    // general one. Once this passes, callers may index positional up to the count they asked for.
    if (out.positional.size() != positionals) {
        usageError(command,
            out.positional.size() < positionals ? positionalError : QStringLiteral("too many arguments"));
        return false;
    }
    return true;
}

// Help that was asked for goes to standard output and counts as success, unlike the hint after a
// usage error, which goes to standard error.
int showHelp(const QString& command)
{
    std::fputs(Commands::help(command).toLocal8Bit().constData(), stdout);
    return Done;
}

const Option kForce { QStringLiteral("force"), QStringLiteral("f") };

// Removes the unfinished file, then restores the default action and raises the same signal again.
// The process so ends by that signal, and the shell or script that started it can tell an
// interruption from an ordinary failure.
void onSignal(int signal)
{
    TemporaryFile::removeCurrent();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Called by the commands shortly before they may create a temporary file. Until then a signal has
// its usual effect.
void removeOnSignals()
{
    for (int signal : { SIGINT, SIGTERM, SIGHUP })
        std::signal(signal, onSignal);
}

// QFileInfo::exists follows links and says no for a link whose target is gone. The second test
// makes such a link count as taken as well.
bool exists(const QString& path)
{
    const QFileInfo file(path);
    return file.exists() || file.isSymLink();
}

// The output named as the input too (or a link to it, or another name of
// the same file): --force would replace the input with what is made of it,
// a book with its notes with a CSV file.
bool outputIsNotInput(const QString& input, const QString& output)
{
    if (input == QLatin1String("-") || output == QLatin1String("-"))
        return true;
    // Compares device and inode, which are equal for two names of one file whether by a symbolic
    // link, a hard link or another spelling of the path. If either path cannot be examined, as
    // with an output not yet made, they count as different.
    struct stat in {
    }, out {};
    if (::stat(QFile::encodeName(input).constData(), &in) != 0
        || ::stat(QFile::encodeName(output).constData(), &out) != 0 || in.st_dev != out.st_dev
        || in.st_ino != out.st_ino)
        return true;
    printError(QStringLiteral("corvessa-book: %1 is the input itself, and is kept; name another OUTPUT")
                   .arg(output));
    return false;
}

// Said before any input is read, so the hint comes first; the writer refuses
// again at the moment it would create the file.
bool outputIsFree(const QString& output, bool force)
{
    // Standard output has nothing to replace, and force waives the question. Otherwise any entry
    // at the path, a dangling link included, stops the command.
    if (force || output == QLatin1String("-") || !exists(output))
        return true;
    printError(
        QStringLiteral("corvessa-book: %1 exists already and is kept (--force replaces it)").arg(output));
    return false;
}

// The whole of a file, or of standard input for "-".
bool readInput(const QString& path, QByteArray& text, const char* kind)
{
    QFile file;
    bool opened;
    if (path == QLatin1String("-")) {
        opened = file.open(stdin, QIODevice::ReadOnly);
    } else {
        // Tested first so that the message can say what is wrong with a folder, using the caller's
        // words in kind for what was expected.
        if (QFileInfo(path).isDir()) {
            printError(
                QStringLiteral("corvessa-book: %1: is a folder, not %2").arg(path, QLatin1String(kind)));
            return false;
        }
        file.setFileName(path);
        opened = file.open(QIODevice::ReadOnly);
    }
    if (opened)
        text = file.readAll();
    // readAll returns whatever it got before a failure, so a broken read shows only in error().
    // Without this test a cut-off input would pass for a complete one.
    if (!opened || file.error() != QFileDevice::NoError) {
        printError(QStringLiteral("corvessa-book: %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

QString inputName(const QString& path)
{
    return path == QLatin1String("-") ? QStringLiteral("<stdin>") : path;
}

void printFormatError(const QString& input, const BookFormatError& error)
{
    if (error.line() > 0)
        printError(QStringLiteral("%1:%2: %3").arg(input).arg(error.line()).arg(error.message()));
    else
        printError(QStringLiteral("%1: %2").arg(input, error.message()));
}

// Text output through a temporary file, or straight to standard output.
void writeOutput(const QString& output, const QByteArray& bytes, bool force)
{
    if (output == QLatin1String("-")) {
        // The flush belongs to the test: fwrite may only fill the buffer, and a full disk or a
        // closed pipe then shows up when the buffer is written out.
        if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size())
            || std::fflush(stdout) != 0)
            throw BookError(QStringLiteral("standard output: %1").arg(systemError(errno)));
        return;
    }
    // The handlers are in place before the temporary file exists, so there is no moment at which
    // an interruption would leave it behind unhandled.
    removeOnSignals();
    TemporaryFile temporary(output);
    temporary.write(bytes);
    temporary.sync();
    temporary.publish(force ? Existing::Replace : Existing::Refuse);
}

// Fills the placeholders in order, the second being the plural ending: one section on page 3 reads
// "1 section, pages 3 to 3".
QString summaryOf(const BookWriter::Summary& summary)
{
    return QStringLiteral("%1 section%2, pages %3 to %4")
        .arg(summary.sections)
        .arg(summary.sections == 1 ? "" : "s")
        .arg(summary.firstPage)
        .arg(summary.lastPage);
}

// A book is a database that is built in a file and renamed, so "-" cannot serve as its output.
// Only the commands that make a book ask this; export and notes accept "-".
bool bookOutputNamed(const QString& command, const QString& output)
{
    if (!output.isEmpty() && output != QLatin1String("-"))
        return true;
    usageError(command, QStringLiteral("OUTPUT must name a file"));
    return false;
}

}

// An empty command asks for the general help. An unknown one yields an empty string, which a
// caller can use to tell that there is no such command.
QString Commands::help(const QString& command)
{
    if (command.isEmpty())
        return QString::fromUtf8(kProgramHelp);
    const auto found = kCommandHelp.constFind(command);
    return found == kCommandHelp.constEnd() ? QString() : QString::fromUtf8(*found);
}

int Commands::build(const QStringList& given)
{
    const QString command; // build is also what runs without a command name
    Arguments args;
    // On false the error has been printed already, so only the status is left to return. The other
    // commands follow the same pattern.
    if (!parse(command, given, { kForce }, args, 2, QStringLiteral("an INPUT and an OUTPUT file are needed")))
        return UsageError;
    if (args.help)
        return showHelp(QStringLiteral("build"));
    const QString& input = args.positional[0];
    const QString& output = args.positional[1];
    const bool force = args.has(QStringLiteral("force"));
    if (!bookOutputNamed(command, output))
        return UsageError;
    // Both tests print their own message. Identity comes first: for an output that is the input,
    // the second test would suggest --force, the very option that would overwrite the source.
    if (!outputIsNotInput(input, output) || !outputIsFree(output, force))
        return Failed;
    QByteArray text;
    if (!readInput(input, text, "a book text file"))
        return Failed;
    removeOnSignals();
    try {
        // The existence test above may be out of date by now, so the choice is passed on and the
        // writer decides again when it publishes.
        const BookWriter::Summary summary
            = BookWriter::write(text, output, force ? Existing::Replace : Existing::Refuse);
        std::printf(
            "%s: %s\n", QFile::encodeName(output).constData(), summaryOf(summary).toLocal8Bit().constData());
        return Done;
    } catch (const BookFormatError& error) {
        // A fault in the text is reported with the input's name and line, while a BookError
        // carries its own context and gets the program's name in front. Both end in Failed.
        printFormatError(inputName(input), error);
    } catch (const BookError& error) {
        printError(QStringLiteral("corvessa-book: ") + error.message());
    }
    return Failed;
}

int Commands::import(const QStringList& given)
{
    const QString command = QStringLiteral("import");
    Arguments args;
    if (!parse(command, given, { kForce }, args, 2, QStringLiteral("an INPUT and an OUTPUT file are needed")))
        return UsageError;
    if (args.help)
        return showHelp(command);
    const QString& input = args.positional[0];
    const QString& output = args.positional[1];
    const bool force = args.has(QStringLiteral("force"));
    if (!bookOutputNamed(command, output))
        return UsageError;
    if (!outputIsNotInput(input, output) || !outputIsFree(output, force))
        return Failed;
    // A status means that the source was dealt with there, successfully or not, and is the final
    // answer. No value means the input is left for the Jet and CSV handling below.
    if (const std::optional<int> status = ImportCommand::fromSource(input, output, force))
        return *status;

    const QString source = inputName(input);
    bool fromJet = false; // line numbers then count in mdb-export's CSV
    QByteArray csv;
    try {
        // Standard input has no path to examine, so only named files are tested here. Both
        // branches leave CSV text in csv, and from there on a Jet book and a CSV file take the
        // same way.
        if (input != QLatin1String("-") && isJetDatabase(input)) {
            csv = JetImport::exportTable(input);
            fromJet = true;
        } else {
            if (!readInput(input, csv, "a CSV file"))
                return Failed;
            // What standard input holds is told by its content too, so a
            // document piped in is named as what it is, not read as CSV.
            if (const QString kind = SourceImport::containerKind(csv); !kind.isEmpty()) {
                printError(QStringLiteral("corvessa-book: %1: is a document (%2), not CSV; standard input "
                                          "carries CSV only, so name the document's file")
                               .arg(source, kind));
                return Failed;
            }
            // A Jet database on standard input ends here, since the conversion above works from a
            // file name. The test looks at the bytes already read and keeps them from reaching the
            // CSV reader.
            if (isJetHeader(csv)) {
                printError(QStringLiteral("corvessa-book: %1: is an Access (Jet) database; name its file, so "
                                          "that mdb-export can read it")
                               .arg(source));
                return Failed;
            }
            // Catches a finished book given as input, which would otherwise fail with a puzzling
            // complaint about its header line.
            if (csv.startsWith("SQLite format 3")) {
                printError(
                    QStringLiteral("corvessa-book: %1: is an SQLite database, a Corvessa book already; "
                                   "import reads documents, scripture, CSV or an Access (Jet) database")
                        .arg(source));
                return Failed;
            }
        }
    } catch (const BookError& error) {
        printError(QStringLiteral("corvessa-book: %1: %2").arg(source, error.message()));
        return Failed;
    }

    try {
        const BookCsv::Import book = BookCsv::read(csv);
        // Printed before the book is written, so that the user learns of left-out columns even if
        // the writing then fails. Warnings do not change the exit status.
        for (const QString& warning : book.warnings)
            printError(QStringLiteral("%1: %2").arg(source, warning));
        removeOnSignals();
        const BookWriter::Summary summary
            = BookWriter::write(book.records, output, force ? Existing::Replace : Existing::Refuse);
        std::printf("%s: %s, %d note%s\n", QFile::encodeName(output).constData(),
            summaryOf(summary).toLocal8Bit().constData(), summary.notes, summary.notes == 1 ? "" : "s");
        return Done;
    } catch (const BookFormatError& error) {
        if (fromJet && error.line() > 0)
            printError(QStringLiteral("%1: line %2 of its table as mdb-export writes it: %3")
                           .arg(source)
                           .arg(error.line())
                           .arg(error.message()));
        else
            printFormatError(source, error);
    } catch (const BookError& error) {
        printError(QStringLiteral("corvessa-book: ") + error.message());
    }
    return Failed;
}

int Commands::exportBook(const QStringList& given)
{
    const QString command = QStringLiteral("export");
    Arguments args;
    if (!parse(command, given, { kForce }, args, 2, QStringLiteral("a BOOK and an OUTPUT file are needed")))
        return UsageError;
    if (args.help)
        return showHelp(command);
    const QString& book = args.positional[0];
    const QString& output = args.positional[1];
    const bool force = args.has(QStringLiteral("force"));
    // There is no test for a named file as in build, because "-" is a valid output here.
    if (!outputIsNotInput(book, output) || !outputIsFree(output, force))
        return Failed;
    try {
        // The whole book is read into memory before the output is opened, so a book that proves
        // unreadable halfway leaves no partial CSV behind, nor on standard output.
        const std::vector<BookRecord> records = BookReader::read(book);
        writeOutput(output, BookCsv::write(records), force);
        // The summary also goes to standard output, where it would end up inside the CSV, so it is
        // left out when the output is "-".
        if (output != QLatin1String("-")) {
            const qsizetype notes = NotesOutput::noted(records).size();
            std::printf("%s: %d section%s, %d note%s\n", QFile::encodeName(output).constData(),
                int(records.size()), records.size() == 1 ? "" : "s", int(notes), notes == 1 ? "" : "s");
        }
        return Done;
    } catch (const BookError& error) {
        printError(QStringLiteral("corvessa-book: ") + error.message());
    }
    return Failed;
}

int Commands::notes(const QStringList& given)
{
    const QString command = QStringLiteral("notes");
    Arguments args;
    // The option format has an empty short name and takes a value, so it can be written "--format
    // markdown" or "--format=markdown".
    if (!parse(command, given, { kForce, { QStringLiteral("format"), QString(), true } }, args, 2,
            QStringLiteral("a BOOK and an OUTPUT file are needed")))
        return UsageError;
    if (args.help)
        return showHelp(command);
    // Put in lower case before comparing, so "CSV" is accepted; "md" is a second name for
    // markdown. A wrong format is refused before any file is looked at.
    const QString format = args.set.value(QStringLiteral("format"), QStringLiteral("csv")).toLower();
    if (format != QLatin1String("csv") && format != QLatin1String("markdown")
        && format != QLatin1String("md"))
        return usageError(command, QStringLiteral("the format is csv or markdown, not '%1'").arg(format));
    const QString& book = args.positional[0];
    const QString& output = args.positional[1];
    const bool force = args.has(QStringLiteral("force"));
    if (!outputIsNotInput(book, output) || !outputIsFree(output, force))
        return Failed;
    try {
        // Read in full and then reduced to the records with a note. A book without notes is no
        // error: the output is still written and the count reported is 0.
        const std::vector<BookRecord> noted = NotesOutput::noted(BookReader::read(book));
        const QByteArray bytes = format == QLatin1String("csv")
            ? NotesOutput::csv(noted)
            : NotesOutput::markdown(noted, QFileInfo(book).fileName());
        writeOutput(output, bytes, force);
        if (output != QLatin1String("-"))
            std::printf("%s: %d section%s with a note\n", QFile::encodeName(output).constData(),
                int(noted.size()), noted.size() == 1 ? "" : "s");
        return Done;
    } catch (const BookError& error) {
        printError(QStringLiteral("corvessa-book: ") + error.message());
    }
    return Failed;
}

int Commands::mergeNotes(const QStringList& given)
{
    const QString command = QStringLiteral("merge-notes");
    Arguments args;
    // No force option here: INTO is meant to exist and is changed, and overwrite decides only
    // about single notes that differ.
    if (!parse(command, given,
            { { QStringLiteral("overwrite"), QString() },
                { QStringLiteral("dry-run"), QStringLiteral("n") } },
            args, 2, QStringLiteral("a FROM and an INTO book are needed")))
        return UsageError;
    if (args.help)
        return showHelp(command);
    const QString& from = args.positional[0];
    const QString& into = args.positional[1];
    NoteMerge::Options options;
    options.overwrite = args.has(QStringLiteral("overwrite"));
    options.dryRun = args.has(QStringLiteral("dry-run"));
    // Installed even for a dry run, where the handler merely finds nothing that this command has
    // written.
    removeOnSignals();
    try {
        const NoteMerge::Result result = NoteMerge::merge(from, into, options);
        // The detailed lines come first and the totals last, both on standard output.
        for (const QString& line : result.report)
            std::printf("%s\n", line.toLocal8Bit().constData());
        // The number taken is always shown, even 0, and the other counts only when they are not
        // zero. With 3 taken and 1 conflict the line reads "3 notes taken, 1 conflict kept".
        QStringList parts {
            QStringLiteral("%1 note%2 taken").arg(result.taken).arg(result.taken == 1 ? "" : "s")
        };
        if (result.replaced)
            parts << QStringLiteral("%1 replaced").arg(result.replaced);
        if (result.same)
            parts << QStringLiteral("%1 the same already").arg(result.same);
        if (result.conflicts)
            parts << QStringLiteral("%1 conflict%2 kept")
                         .arg(result.conflicts)
                         .arg(result.conflicts == 1 ? "" : "s");
        if (result.missing)
            parts << QStringLiteral("%1 not in the book").arg(result.missing);
        std::printf("%s: %s%s\n", QFile::encodeName(into).constData(),
            parts.join(QStringLiteral(", ")).toLocal8Bit().constData(),
            options.dryRun ? " (a dry run: nothing written)" : "");
        // Only notes left out change the status; replaced or identical ones do not. The same rule
        // holds in a dry run, so a script can learn beforehand whether a merge would be complete.
        return result.conflicts || result.missing ? ProblemsFound : Done;
    } catch (const BookError& error) {
        printError(QStringLiteral("corvessa-book: ") + error.message());
    }
    return Failed;
}

int Commands::check(const QStringList& given)
{
    const QString command = QStringLiteral("check");
    Arguments args;
    if (!parse(command, given, {}, args, 1, QStringLiteral("a BOOK file is needed")))
        return UsageError;
    if (args.help)
        return showHelp(command);
    const QString& book = args.positional[0];
    // FileExists also says no for a folder, so the message asks again which of the two it was.
    if (!FileExists(book)) {
        printError(QStringLiteral("corvessa-book: %1: %2")
                       .arg(book,
                           QFileInfo(book).isDir() ? QStringLiteral("is a folder, not a book")
                                                   : QStringLiteral("no such file")));
        return Failed;
    }
    // A file that may not be read is an input that could not be read, not a
    // book with a problem (SQLite would say only that it cannot open it).
    if (QFile probe(book); !probe.open(QIODevice::ReadOnly)) {
        printError(QStringLiteral("corvessa-book: %1: %2").arg(book, probe.errorString()));
        return Failed;
    }
    const BookCheck::Result result = BookCheck::check(book);
    const QByteArray name = QFile::encodeName(book);
    // Problems are the result of this command rather than errors, so they go to standard output,
    // each with the book's name in front for use in scripts that check several books.
    for (const QString& problem : result.problems)
        std::printf("%s: %s\n", name.constData(), problem.toLocal8Bit().constData());
    if (!result.problems.isEmpty())
        return ProblemsFound;
    // Reached only with an empty list of problems, so the page range describes a book that passed.
    // The casts make the arguments match %lld whatever type qint64 stands for on the platform.
    std::printf("%s: a sound book: %d section%s, pages %lld to %lld\n", name.constData(), result.sections,
        result.sections == 1 ? "" : "s", static_cast<long long>(result.firstPage),
        static_cast<long long>(result.lastPage));
    return Done;
}
