// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestMain.h"

#include "BookError.h"
#include "BookReadBack.h"
#include "BookTable.h"
#include "BookWriter.h"
#include "DocumentImport.h"
#include "JetDatabase.h"
#include "NotesOutput.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// What one run of the tool left behind. The default exit code of -1 stands for a run that gave no
// usable result, so a comparison with any of the documented statuses 0 to 3 fails instead of
// passing by accident.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built tool as a process of its own, the way a user would, with `folder` as its working
// directory. The tests can therefore pass bare names such as "in.csv" and expect the same bare
// names in the messages. Arguments go over as a list with no shell between, so "old book.mdb"
// needs no quoting here.
Run runTool(const QStringList& arguments, const QString& folder,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CORVESSA_BOOK_TOOL), arguments);
    // A tool that did not start, took longer than 20 seconds or crashed comes back as the default
    // Run: exit code -1 and both texts empty. What it had printed until then is dropped.
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    // The two streams are kept apart, so a test can require that nothing went to standard error.
    // Decoding as UTF-8 loses nothing while the output is valid UTF-8, which the byte comparison
    // in roundTripKeepsEveryField relies on.
    return { process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
        QString::fromUtf8(process.readAllStandardError()) };
}

// Sets up an input file. QVERIFY and QCOMPARE return from this helper alone: a failure in here
// marks the test as failed, but the calling test still goes on to its next statement.
void writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions = {})
{
    QFile file(path);
    // Without the Text flag the bytes reach the disk unchanged, so the CR LF in the CSV inputs and
    // the zero bytes in the Jet headers stay exactly as given.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    // An empty permission set means "leave what the creation gave", so this helper cannot take all
    // rights away from a file; checkOfAnUnreadableBook calls QFile::setPermissions itself for
    // that.
    if (permissions)
        QVERIFY(file.setPermissions(permissions));
}

// A file that is absent or cannot be opened gives the same empty array as an empty file. Where the
// difference matters, the tests check existence or the folder's entries as well.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden and system entries are listed too, because the leftovers to be caught are such names: a
// build's temporary file begins with a dot. The list is sorted by name, so it can be compared with
// a fixed one.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Short form for a section, in the column order of tblMain. A text left out becomes a Null, which
// is not the same as passing QByteArray(""): several tests depend on that difference.
BookRecord record(qint64 id, qint64 page, std::optional<QByteArray> body, std::optional<QByteArray> note = {},
    std::optional<QByteArray> roman = {})
{
    return BookRecord { id, page, std::move(body), std::move(note), std::move(roman) };
}

// Every field of every row, a Null told apart from an empty text.
QStringList rowsOf(const QString& path)
{
    QStringList rows;
    // The brackets keep apart what would otherwise look alike: an empty text shows as [], a blank
    // as [ ], and a Null as NULL without brackets. The body is shown bare, without this marking.
    const auto show = [](const std::optional<QByteArray>& text) {
        return text ? QLatin1Char('[') + QString::fromUtf8(*text) + QLatin1Char(']') : QStringLiteral("NULL");
    };
    for (const BookRow& row : readBook(path)) {
        // ID and page are filled in first, and the three texts then go in with a single arg()
        // call, so a text that itself holds something like %4 is not taken for a placeholder. The
        // second section of everyKindOfField begins "2|1|With".
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(row.id)
                    .arg(row.page)
                    .arg(QString::fromUtf8(row.body), show(row.note), show(row.label));
    }
    return rows;
}

// The body too, with its Null: readBook gives a Null body as an empty one.
QStringList bodiesOf(const QString& path)
{
    Database db(path, Database::Mode::ReadOnly);
    // Ordering by ID makes a position in the result predictable: in everyKindOfField, value(3) is
    // the section with ID 5.
    Statement select = db.prepare("SELECT body FROM tblMain ORDER BY ID");
    QStringList bodies;
    while (select.step())
        bodies << (select.columnIsNull(0) ? QStringLiteral("NULL") : QString::fromUtf8(select.columnText(0)));
    return bodies;
}

// The storage class of every value, row by row.
QStringList typesOf(const QString& path)
{
    Database db(path, Database::Mode::ReadOnly);
    // typeof gives the word 'null' for a Null rather than a Null itself; otherwise one Null field
    // would turn the whole joined text into Null. The first section of everyKindOfField gives
    // "integer integer text null text".
    Statement select = db.prepare("SELECT typeof(ID) || ' ' || typeof(page) || ' ' || typeof(body) || ' ' || "
                                  "typeof(note) || ' ' || typeof(roman) FROM tblMain ORDER BY ID");
    QStringList types;
    while (select.step())
        types << QString::fromUtf8(select.columnText(0));
    return types;
}

// Sections chosen to strain the CSV: quotes, commas and CR LF inside a field, empty texts (ID 3)
// beside Nulls (ID 5), text beyond ASCII, and gaps in the IDs that must not be closed up. Two of
// the notes count as notes, those of ID 2 and ID 9; the others are Null, empty or a single blank.
const std::vector<BookRecord> everyKindOfField {
    record(1, 1, QByteArray("In the beginning."), std::nullopt, QByteArray("1")),
    record(2, 1, QByteArray("With \"quotes\", a comma,\r\nand a line break"),
        QByteArray("A note\r\nover two lines"), QByteArray("1")),
    record(3, 2, QByteArray(""), QByteArray(""), QByteArray("")),
    record(5, 2, std::nullopt, QByteArray(" "), std::nullopt),
    record(
        9, 305, QByteArray("Grüße — 聖書 🙂"), QByteArray("\"quoted note\""), QByteArray("Psalm 23")),
};

// A small sound book text: three sections on pages 1 and 2, which is what the check reports for
// the book built from it.
const QByteArray bookText = "@page 1\n@section 1\nOne.\nTwo.\n@page 2\nThree.\n";

// A sound book of 300 sections (19 pages of 4096 bytes) with bytes at
// `offset` overwritten, or its last pages cut off, as a disk or a copy
// breaks a file.
QByteArray damagedBook(qsizetype offset, const QByteArray& with, qsizetype cut = 0)
{
    // The book is first built whole in a folder of its own and then spoiled in memory, so the
    // returned bytes are the only damaged copy. Each of the 300 lines becomes one section, long
    // enough to spread the table over many pages.
    QByteArray text = "@page 1\n@section 1\n";
    for (int i = 0; i < 300; ++i)
        text += "Verse " + QByteArray::number(i) + ' ' + QByteArray(200, 'x') + '\n';
    QTemporaryDir dir;
    BookWriter::write(text, dir.filePath("b.mdb"));
    QFile file(dir.filePath("b.mdb"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    // As many bytes are replaced as are put in, so the length and everything after the damaged
    // stretch stay in place. An empty `with` changes nothing, which leaves just the cut at the end
    // to take effect.
    bytes.replace(offset, with.size(), with);
    bytes.chop(cut);
    return bytes;
}

}

// Each test makes its own temporary folder and shares no state with the others, so they can run
// alone or in any order. A slot ending in _data supplies the rows for the slot of the same name.
// Most tests run the tool and look at its exit code, its two streams and the entries of the folder
// afterwards; a few call the classes directly.
class TestBookCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Goes from book to CSV to book and to CSV again. Both books must hold the same rows and both
    // CSV texts the same bytes, so a loss in either direction shows up.
    void roundTripKeepsEveryField()
    {
        QTemporaryDir dir;
        const QString original = dir.filePath("original.mdb");
        BookWriter::write(everyKindOfField, original);

        Run result = runTool({ "export", "original.mdb", "book.csv" }, dir.path());
        // Standard error is compared before the exit code, so that when the tool fails the test
        // log shows its message and not just a number.
        QCOMPARE(result.err, QString());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, QString("book.csv: 5 sections, 2 notes\n")); // an empty or blank note is none
        const QByteArray csv = contentOf(dir.filePath("book.csv"));
        // The start of the file fixes the format: CR LF line ends, numbers without quotes, texts
        // in quotes, and nothing at all between the commas for the Null note of ID 1.
        QVERIFY2(csv.startsWith("ID,page,body,note,roman\r\n1,1,\"In the beginning.\",,\"1\"\r\n"),
            csv.constData());
        QVERIFY2(csv.contains("\r\n5,2,,\" \",\r\n"), csv.constData()); // a Null is an empty field

        result = runTool({ "import", "book.csv", "copy.mdb" }, dir.path());
        QCOMPARE(result.err, QString());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, QString("copy.mdb: 5 sections, pages 1 to 305, 2 notes\n"));
        // This holds only if the CSV tells an empty text from a Null: ID 3 must come back with []
        // for note and label, ID 5 with NULL for its label.
        QCOMPARE(rowsOf(dir.filePath("copy.mdb")), rowsOf(original));
        QCOMPARE(bodiesOf(dir.filePath("copy.mdb")), bodiesOf(original));
        // Makes sure that the original really holds a Null body. Without this line, two books that
        // both had an empty text there would satisfy the comparison above.
        QCOMPARE(bodiesOf(original).value(3), QStringLiteral("NULL"));
        // A list of one statement also means that the copy has no other table and no index: the
        // import must create exactly what BookWriter creates.
        QCOMPARE(schemaOf(dir.filePath("copy.mdb")), QList<QByteArray> { BookWriter::schema });
        QCOMPARE(typesOf(dir.filePath("copy.mdb")), typesOf(original));

        // Standard output gives the same bytes as the file.
        result = runTool({ "export", "copy.mdb", "-" }, dir.path());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out.toUtf8(), csv);
        QCOMPARE(entriesOf(dir.path()), QStringList({ "book.csv", "copy.mdb", "original.mdb" }));
    }

    void importReportsTheLine_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("message");
        QTest::newRow("bad page") << QByteArray("page,body\n1,a\n\"x\",b\n") << "in.csv:3: bad page \"x\"";
        QTest::newRow("blank before a page")
            << QByteArray("page,body\n1,a\n 5,b\n") << "in.csv:3: bad page \" 5\": a whole number";
        QTest::newRow("missing column") << QByteArray("ID,text\n1,a\n") << "in.csv:1: no column page";
        QTest::newRow("line break in a field counts")
            << QByteArray("\xEF\xBB\xBFpage,body\n1,\"two\nlines\"\n0,b\n") << "in.csv:4: bad page \"0\"";
        QTest::newRow("a book is not CSV") << QByteArray("SQLite format 3") << "is an SQLite database";
    }

    void importReportsTheLine()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QString, message);
        QTemporaryDir dir;
        writeFile(dir.filePath("in.csv"), csv);
        const Run result = runTool({ "import", "in.csv", "out.mdb" }, dir.path());
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        // A refused import leaves nothing behind, neither a partly filled out.mdb nor a temporary
        // file.
        QCOMPARE(entriesOf(dir.path()), QStringList { "in.csv" });
    }

    // A column that a book does not have is a warning and not a failure: the text goes to standard
    // error while the exit code stays 0. The CSV has no ID column either, so the ID 1 in the
    // expected row is one that the import gave.
    void importWarnsOfColumnsLeftOut()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("in.csv"), "page,body,Comment\r\n1,\"a\",\"kept out\"\r\n");
        const Run result = runTool({ "import", "in.csv", "out.mdb" }, dir.path());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err,
            QString("in.csv: the column \"Comment\" is not a column of a book and is left out\n"));
        QCOMPARE(rowsOf(dir.filePath("out.mdb")), QStringList { "1|1|a|NULL|NULL" });
    }

    // Five sections go in and three come out. ID 2 has a Null note and ID 3 a blank one, and
    // neither counts as a note; IDs 1, 4 and 7 remain, in that order.
    void notesInThreeSections()
    {
        QTemporaryDir dir;
        BookWriter::write(
            {
                record(1, 1, QByteArray("First section."), QByteArray("Note one"), QByteArray("1")),
                record(2, 1, QByteArray("Second, no note."), std::nullopt, QByteArray("1")),
                record(3, 2, QByteArray("Third: blank note."), QByteArray(" "), QByteArray("1")),
                record(4, 3, QByteArray("Fourth \"quoted\"."), QByteArray("Two\r\nlines"), QByteArray("2")),
                record(7, 9, QByteArray("Seventh."), QByteArray("Last, note"), std::nullopt),
            },
            dir.filePath("book.mdb"));

        Run result = runTool({ "notes", "book.mdb", "-" }, dir.path());
        QCOMPARE(result.exitCode, 0);
        // The whole output is compared, so with "-" no status line may be mixed into the CSV. The
        // column order differs from that of export: roman stands before the body here.
        QCOMPARE(result.out,
            QString("ID,page,roman,body,note\r\n"
                    "1,1,\"1\",\"First section.\",\"Note one\"\r\n"
                    "4,3,\"2\",\"Fourth \"\"quoted\"\".\",\"Two\r\nlines\"\r\n"
                    "7,9,,\"Seventh.\",\"Last, note\"\r\n"));

        result = runTool({ "notes", "--format", "markdown", "book.mdb", "notes.md" }, dir.path());
        QCOMPARE(result.err, QString());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, QString("notes.md: 3 sections with a note\n"));
        // The roman value becomes "Section 2" in a heading, and a Null one leaves the page to
        // begin it, as for ID 7. The CR LF inside the note of ID 4 is written as a plain LF.
        QCOMPARE(QString::fromUtf8(contentOf(dir.filePath("notes.md"))),
            QString("# Notes: book.mdb\n"
                    "\n## Section 1, page 1 (ID 1)\n\n> First section.\n\nNote one\n"
                    "\n## Section 2, page 3 (ID 4)\n\n> Fourth \"quoted\".\n\nTwo\nlines\n"
                    "\n## Page 9 (ID 7)\n\n> Seventh.\n\nLast, note\n"));

        // An existing output is kept unless asked.
        result = runTool({ "notes", "--format=markdown", "book.mdb", "notes.md" }, dir.path());
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(
            result.err.contains("exists already and is kept (--force replaces it)"), qPrintable(result.err));
        // No format is given this time, so the replaced file must begin with the CSV header. That
        // proves that the Markdown from before is really gone.
        QVERIFY(runTool({ "notes", "-f", "book.mdb", "notes.md" }, dir.path()).exitCode == 0);
        QVERIFY(contentOf(dir.filePath("notes.md")).startsWith("ID,page,roman,body,note\r\n"));
    }

    // A note's own line that begins with a mark of Markdown is shown as
    // written, not made a heading, a quotation, a list or a code block: read
    // back by a Markdown parser, each text is one paragraph again.
    void markdownNotesShowTheTextAsWritten_data()
    {
        // The third column is what is expected after the heading. Where the body is "b" it holds
        // the note's part alone, and the test puts the quoted body in front; the other rows spell
        // out both parts.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("note");
        QTest::addColumn<QByteArray>("markdown");
        QTest::newRow("heading") << QByteArray("b") << QByteArray("# not a heading")
                                 << QByteArray("\\# not a heading\n");
        QTest::newRow("quotation, after a first line")
            << QByteArray("b") << QByteArray("Said:\r\n> not a quote")
            << QByteArray("Said:\n\\> not a quote\n");
        // One backslash on the first mark of a line is enough. For numbered items it goes before
        // the dot or the bracket, as in "12\.", because Markdown does not treat a backslash before
        // a digit as an escape. The indentation before "* three" is kept.
        QTest::newRow("list items and a rule")
            << QByteArray("b") << QByteArray("- one\n+ two\n  * three\n12. four\n5) five\n___")
            << QByteArray("\\- one\n\\+ two\n  \\* three\n12\\. four\n5\\) five\n\\___\n");
        // A line of === under a line of text would turn that line into a heading, ``` would open a
        // code block that swallows what follows, and <div> would begin raw HTML.
        QTest::newRow("setext underline, fence, HTML")
            << QByteArray("b") << QByteArray("Title\n===\n```\n<div>")
            << QByteArray("Title\n\\===\n\\```\n\\<div>\n");
        // Four leading blanks would make a code block. The first of them is written as the entity
        // &#32; so that three plain blanks are left after it, and the reader still sees four.
        QTest::newRow("indented code, as a body begins")
            << QByteArray("    int x;") << QByteArray("n") << QByteArray("> &#32;   int x;\n\nn\n");
        QTest::newRow("marks inside a line are text")
            << QByteArray("b") << QByteArray("A # and a > and 3. here")
            << QByteArray("A # and a > and 3. here\n");
        // Inside a quotation the escape comes after the "> " of the line, so the second line
        // becomes "> \> quoted": one mark for the quotation and one that is text.
        QTest::newRow("the body's lines too") << QByteArray("# In the body\n> quoted") << QByteArray("n")
                                              << QByteArray("> \\# In the body\n> \\> quoted\n\nn\n");
    }

    void markdownNotesShowTheTextAsWritten()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, note);
        QFETCH(QByteArray, markdown);
        const QByteArray heading = "# Notes: b.mdb\n\n## Page 1 (ID 1)\n\n";
        // Completes the rows described in the data function: for a body of "b" the quotation "> b"
        // is added here, and for the others nothing, since their expected text already has it.
        const QByteArray bodyPart = body == "b" ? QByteArray("> b\n\n") : QByteArray();
        const QByteArray written = NotesOutput::markdown({ record(1, 1, body, note) }, "b.mdb");
        QCOMPARE(written, heading + bodyPart + markdown);

        const std::vector<BookRecord> read = DocumentImport::markdown(written);
        // The body and the note must each be read as one paragraph. A mark that took effect would
        // split or merge them and change the count. The check also guards the two element accesses
        // below, as QCOMPARE leaves the test when it fails.
        QCOMPARE(read.size(), size_t(2));
        // The parser gives a paragraph the heading above it as its roman value, so both paragraphs
        // must still stand under the section's heading and not under one that came out of the
        // text.
        for (const BookRecord& section : read)
            QCOMPARE(section.roman, std::optional<QByteArray>("Page 1 (ID 1)"));
        // A paragraph is read back with its lines joined, so both sides are compared with runs of
        // white space reduced to one blank: "Said:" and "> not a quote" on two lines are expected
        // as "Said: > not a quote".
        QCOMPARE(*read[0].body, withLfLines(body).simplified());
        QCOMPARE(*read[1].body, withLfLines(note).simplified());
    }

    // One ID for each outcome: ID 1 is taken because the blank note in the target counts as none,
    // ID 2 differs in its line ends alone, ID 3 has two different notes, ID 4 has nothing to
    // carry, and ID 9 has no section in the target.
    void mergeNotesKeepsConflicts()
    {
        QTemporaryDir dir;
        const QString from = dir.filePath("old.mdb");
        const QString into = dir.filePath("new.mdb");
        BookWriter::write(
            {
                record(1, 1, QByteArray("One."), QByteArray("taken")),
                // the same lines, written by the program with CR LF
                record(2, 1, QByteArray("Two."), QByteArray("same\r\nlines")),
                record(3, 2, QByteArray("Three."), QByteArray("from the old book")),
                record(4, 2, QByteArray("Four."), QByteArray(" ")), // no note to carry
                record(9, 3, QByteArray("Nine."), QByteArray("lost section")),
            },
            from);
        BookWriter::write(
            {
                record(1, 1, QByteArray("One, new edition."), QByteArray(" ")),
                record(2, 1, QByteArray("Two."), QByteArray("same\nlines")),
                record(3, 2, QByteArray("Three."), QByteArray("written in the new book")),
                record(4, 2, QByteArray("Four."), QByteArray("kept")),
            },
            into);
        const QByteArray before = contentOf(into);

        // A dry run reports through the same exit status, 3 for a conflict or a section not in the
        // target, but must leave every byte of the target as it was.
        Run result = runTool({ "merge-notes", "--dry-run", "old.mdb", "new.mdb" }, dir.path());
        QCOMPARE(result.exitCode, 3);
        QCOMPARE(contentOf(into), before);

        result = runTool({ "merge-notes", "old.mdb", "new.mdb" }, dir.path());
        QCOMPARE(result.err, QString());
        QCOMPARE(result.exitCode, 3);
        // Only IDs 3 and 9 get a line of their own, while ID 1 and ID 2 appear in the totals. ID 4
        // is counted nowhere, since its blank source note is not a note.
        QCOMPARE(result.out,
            QString("ID 3: conflict: kept the note \"written in the new book\", not \"from the old book\" "
                    "(--overwrite takes it)\n"
                    "ID 9: not in new.mdb; its note \"lost section\" is not taken\n"
                    "new.mdb: 1 note taken, 1 the same already, 1 conflict kept, 1 not in the book\n"));
        // The merge touches notes and nothing else: ID 1 keeps the body of the new edition. ID 2
        // keeps its own LF form, because a note that differs in line ends alone counts as the same
        // and is not rewritten.
        QCOMPARE(rowsOf(into),
            QStringList({ "1|1|One, new edition.|[taken]|NULL", "2|1|Two.|[same\nlines]|NULL",
                "3|2|Three.|[written in the new book]|NULL", "4|2|Four.|[kept]|NULL" }));
        QCOMPARE(entriesOf(dir.path()), QStringList({ "new.mdb", "old.mdb" }));

        // This run works on the book that the last one already changed, so ID 3 is the conflict
        // left for --overwrite to settle.
        result = runTool({ "merge-notes", "--overwrite", "old.mdb", "new.mdb" }, dir.path());
        QCOMPARE(result.exitCode, 3); // section 9 is still missing
        QVERIFY2(result.out.startsWith(
                     "ID 3: replaced the note \"written in the new book\" with \"from the old book\"\n"),
            qPrintable(result.out));
        QCOMPARE(readBook(into).value(2).note, std::optional<QByteArray>("from the old book"));
        QCOMPARE(rowsOf(from).size(), 5); // the source is only read

        result = runTool({ "merge-notes", "new.mdb", "new.mdb" }, dir.path());
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains("are the same book"), qPrintable(result.err));
    }

    // A link is written through, into the book it names; a trigger in the
    // book never fires.
    void mergeNotesThroughALinkFiresNothing()
    {
        QTemporaryDir dir;
        // Two notes have to be written, for ID 1 and ID 2, because the trigger added below spoils
        // the rows other than the one being updated: a single firing would wipe the body and note
        // of the other two sections.
        BookWriter::write({ record(1, 1, QByteArray("One."), QByteArray("first note")),
                              record(2, 1, QByteArray("Two."), QByteArray("second note")) },
            dir.filePath("old.mdb"));
        BookWriter::write({ record(1, 1, QByteArray("One.")), record(2, 1, QByteArray("Two.")),
                              record(3, 2, QByteArray("Three."), QByteArray("kept")) },
            dir.filePath("book.mdb"));
        {
            // The inner block closes this connection before the tool opens the same file.
            Database db(dir.filePath("book.mdb"), Database::Mode::ReadWrite);
            db.exec("CREATE TRIGGER w AFTER UPDATE OF note ON tblMain BEGIN "
                    "UPDATE tblMain SET note = NULL, body = 'gone' WHERE ID <> new.ID; END;");
        }
        QVERIFY(QFile::link(dir.filePath("book.mdb"), dir.filePath("link.mdb")));

        const Run result = runTool({ "merge-notes", "old.mdb", "link.mdb" }, dir.path());
        QCOMPARE(result.err, QString());
        QCOMPARE(result.exitCode, 0);
        // The link must still be a link. Replacing link.mdb with a finished file would leave a
        // plain file there and the real book without the notes.
        QCOMPARE(QFileInfo(dir.filePath("link.mdb")).symLinkTarget(), dir.filePath("book.mdb"));
        QCOMPARE(rowsOf(dir.filePath("book.mdb")),
            QStringList(
                { "1|1|One.|[first note]|NULL", "2|1|Two.|[second note]|NULL", "3|2|Three.|[kept]|NULL" }));
        QCOMPARE(entriesOf(dir.path()), QStringList({ "book.mdb", "link.mdb", "old.mdb" }));
    }

    void mergeNotesDuplicateIdIsAConflict_data()
    {
        QTest::addColumn<bool>("inSource");
        QTest::newRow("twice in FROM") << true;
        QTest::newRow("twice in INTO") << false;
    }
    // When an ID stands twice in either book there is no telling which section a note belongs to,
    // so no note is carried for that ID. ID 1 is unique in both books and must still be merged,
    // which shows that the doubt stays confined to ID 2.
    void mergeNotesDuplicateIdIsAConflict()
    {
        QFETCH(bool, inSource);
        QTemporaryDir dir;
        // Without a primary key SQLite accepts ID 2 twice, which a table keyed on ID would refuse.
        const QByteArray loose = "CREATE TABLE tblMain (ID, page, body, note, roman);";
        {
            Database db(dir.filePath("old.mdb"), Database::Mode::Create);
            db.exec(loose.constData());
            db.exec(inSource
                    ? "INSERT INTO tblMain VALUES (1, 1, 'One.', 'a', NULL), (2, 1, 'Two.', 'b', NULL), "
                      "(2, 1, 'Two again.', 'c', NULL);"
                    : "INSERT INTO tblMain VALUES (1, 1, 'One.', 'a', NULL), (2, 1, 'Two.', 'b', NULL);");
        }
        {
            Database db(dir.filePath("new.mdb"), Database::Mode::Create);
            db.exec(loose.constData());
            db.exec(inSource
                    ? "INSERT INTO tblMain VALUES (1, 1, 'One.', NULL, NULL), (2, 1, 'Two.', NULL, NULL);"
                    : "INSERT INTO tblMain VALUES (1, 1, 'One.', NULL, NULL), (2, 1, 'Two.', NULL, NULL), "
                      "(2, 1, 'Two again.', NULL, NULL);");
        }
        const Run result = runTool({ "merge-notes", "old.mdb", "new.mdb" }, dir.path());
        QCOMPARE(result.exitCode, 3);
        const QString holder = inSource ? QStringLiteral("old.mdb") : QStringLiteral("new.mdb");
        QString expected;
        // A line is expected for each note that could not be placed. With the ID twice in the
        // source, both "b" and "c" are reported; with it twice in the target there is one source
        // note, "b".
        for (const char* note :
            inSource ? std::vector<const char*> { "b", "c" } : std::vector<const char*> { "b" })
            expected += QStringLiteral(
                "ID 2: conflict: %1 holds %2 sections with this ID; the note \"%3\" is not taken\n")
                            .arg(holder, QStringLiteral("2"), QString::fromLatin1(note));
        expected += QStringLiteral("new.mdb: 1 note taken, %1 kept\n")
                        .arg(inSource ? QStringLiteral("2 conflicts") : QStringLiteral("1 conflict"));
        QCOMPARE(result.out, expected);
        QCOMPARE(readBook(dir.filePath("new.mdb")).value(0).note, std::optional<QByteArray>("a"));
        // Neither of the sections that share the ID may have received a note, so each row with ID
        // 2 must still hold a Null.
        for (const BookRow& row : readBook(dir.filePath("new.mdb")))
            if (row.id == 2)
                QCOMPARE(row.note, std::optional<QByteArray>());
    }

    // Each row is a book with faults and the lines expected for it, in the order of the report. An
    // expected line needs to be just the beginning of the real one, without the "book.mdb: " that
    // the test adds.
    void check_data()
    {
        QTest::addColumn<QByteArray>("schema"); // SQL run on a new file; empty: the raw bytes below
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("problems");

        const QByteArray table
            = "CREATE TABLE tblMain (ID INTEGER PRIMARY KEY, page INTEGER NOT NULL, body TEXT, "
              "note TEXT, roman TEXT);";
        // Columns declared without a type keep a value in the form it was inserted, and without a
        // key or NOT NULL they accept repeated and absent IDs. The rows that need such values
        // build on this table, because the one above would refuse or convert them.
        const QByteArray loose = "CREATE TABLE tblMain (ID, page, body, note, roman);";
        QTest::newRow("not a database") << QByteArray() << QByteArray("plain text\n")
                                        << QStringList { "is not a book (not an SQLite database)" };
        // The length is given because the text contains zero bytes, and a QByteArray made from the
        // bare literal would end at the first of them: 4 bytes, 15 for the name, one zero and 5
        // for " rest" make 25.
        QTest::newRow("Jet database")
            << QByteArray() << QByteArray("\x00\x01\x00\x00Standard Jet DB\x00 rest", 25)
            << QStringList { "is an Access (Jet) database, not a Corvessa book; convert it "
                             "with: corvessa-book import book.mdb book-converted.mdb" };
        // One line for each damaged page, not SQLite's finding for each cell
        // and its summary, nor a failed read of the same damage after them.
        QTest::newRow("damaged cells: one line for their page")
            << QByteArray() << damagedBook(4096 * 5 + 100, QByteArray(200, '\xff'))
            << QStringList { "the file is damaged at page 6: cell 17: invalid page number" };
        // SQLite counts pages from 1, so zeroing from byte 4096 * 3 = 12288 hits page 4. In the
        // row above, byte 4096 * 5 + 100 = 20580 lies in page 6, which covers bytes 20480 to
        // 24575.
        QTest::newRow("a page zeroed") << QByteArray() << damagedBook(4096 * 3, QByteArray(4096, '\0'))
                                       << QStringList { "the file is damaged at page 4: " };
        // Nothing is overwritten here; the last 12288 bytes are cut off. SQLite's general message
        // is expected, without a page number.
        QTest::newRow("pages cut off")
            << QByteArray() << damagedBook(0, QByteArray(), 3 * 4096)
            << QStringList { "the file is damaged: database disk image is malformed" };
        QTest::newRow("no tblMain") << QByteArray("CREATE TABLE other (x);") << QByteArray()
                                    << QStringList { "no table tblMain" };
        // Table and column names are accepted in any case: TBLMAIN, id and PAGE bring no
        // complaint, and the two columns that are absent are named one by one.
        QTest::newRow("columns missing")
            << QByteArray("CREATE TABLE TBLMAIN (id INTEGER, PAGE INTEGER, body TEXT);") << QByteArray()
            << QStringList { "tblMain has no column note", "tblMain has no column roman" };
        QTest::newRow("empty book") << table << QByteArray() << QStringList { "tblMain holds no sections" };
        // A record without an ID is named by its position, as there is nothing else to call it by.
        // The repeated ID 1 gives one line for both of its records, and 40000 lies above the limit
        // of 32767.
        QTest::newRow("ID twice, ID missing, ID out of range")
            << loose
                + "INSERT INTO tblMain VALUES (1, 1, 'a', NULL, NULL), (1, 1, 'b', NULL, NULL), "
                  "(NULL, 1, 'c', NULL, NULL), (40000, 2, 'd', NULL, NULL);"
            << QByteArray()
            << QStringList { "record 3: has no ID", "ID 1: the ID is used by more than one record",
                   "ID 40000: the ID is outside 1 to 32767" };
        // Five records give four lines. ID 4 is in order, and its page 5 is the one that page 4 of
        // ID 5 falls behind; the unusable pages of IDs 1 to 3 bring no further line about the
        // order.
        QTest::newRow("pages: text, none, zero, going back")
            << loose
                + "INSERT INTO tblMain VALUES (1, 'xii', 'a', NULL, NULL), (2, NULL, 'b', NULL, NULL), "
                  "(3, 0, 'c', NULL, NULL), (4, 5, 'd', NULL, NULL), (5, 4, 'e', NULL, NULL);"
            << QByteArray()
            << QStringList { "ID 1: the page xii is not a whole number", "ID 2: has no page",
                   "ID 3: the page 0 is outside 1 to 32767",
                   "ID 5: page 4 comes after page 5 of ID 4: pages never go back" };
        // CAST(x'ff41' AS TEXT) is stored as text but begins with a byte that UTF-8 does not
        // allow, so it passes the check of the kind and is caught by the check of the encoding.
        // The roman 'ok' of ID 1 gives no line.
        QTest::newRow("values of the wrong kind")
            << loose
                + "INSERT INTO tblMain VALUES (1, 1, x'00ff', 12, 'ok'), (2, 1, CAST(x'ff41' AS TEXT), NULL, "
                  "3.5);"
            << QByteArray()
            << QStringList { "ID 1: the body is stored as blob, not as text",
                   "ID 1: the note is stored as integer, not as text", "ID 2: the body is not valid UTF-8",
                   "ID 2: the roman is stored as real, not as text" };
        QTest::newRow("a trigger") << table
                + "INSERT INTO tblMain VALUES (1, 1, 'a', NULL, NULL);"
                  "CREATE TRIGGER w AFTER UPDATE OF note ON tblMain BEGIN "
                  "UPDATE tblMain SET note = NULL WHERE ID <> new.ID; END;"
                                   << QByteArray()
                                   << QStringList { "the trigger w on tblMain would run statements" };
        // A view can offer the right columns and a sound section and is still refused, with two
        // lines: one for the query it would run and one for not being a table.
        QTest::newRow("tblMain a view")
            << QByteArray("CREATE TABLE t (ID, page, body, note, roman);"
                          "INSERT INTO t VALUES (1, 1, 'a', NULL, NULL);"
                          "CREATE VIEW tblMain AS SELECT * FROM t;")
            << QByteArray()
            << QStringList { "the view tblMain would run a query", "tblMain is a view, not a table" };
        // Four constructs that make SQLite evaluate something when the book is used, each with its
        // own line. The tables that fts4 creates for its own storage must not add lines. SQLite
        // has to be built with fts4, or the setup itself fails.
        QTest::newRow("computed column, function default, expression index, module table")
            << QByteArray("CREATE TABLE tblMain (ID INTEGER PRIMARY KEY, page INTEGER NOT NULL, body TEXT, "
                          "note TEXT, roman TEXT, stamp TEXT DEFAULT (datetime('now')), "
                          "size INTEGER AS (length(body)));"
                          "CREATE INDEX byBody ON tblMain (lower(body));"
                          "CREATE VIRTUAL TABLE extra USING fts4(x);"
                          "INSERT INTO tblMain (ID, page, body) VALUES (1, 1, 'a');")
            << QByteArray()
            << QStringList { "the virtual table extra would run a module's code",
                   "the column stamp of tblMain has a default computed by a function",
                   "the column size of tblMain is computed by an expression",
                   "the index byBody computes an expression" };
    }

    void check()
    {
        QFETCH(QByteArray, schema);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, problems);
        QTemporaryDir dir;
        const QString path = dir.filePath("book.mdb");
        // The rows that test damage or foreign formats leave the schema empty and have their bytes
        // written as they are. For the others SQLite builds the file, and the block closes it
        // before the tool reads it.
        if (schema.isEmpty()) {
            writeFile(path, bytes);
        } else {
            Database db(path, Database::Mode::Create);
            db.exec(schema.constData());
        }
        const QByteArray before = contentOf(path);
        const Run result = runTool({ "check", "book.mdb" }, dir.path());
        QCOMPARE(result.exitCode, 3);
        QStringList expected;
        for (const QString& problem : problems)
            expected << QStringLiteral("book.mdb: ") + problem;
        const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The count comes first for two reasons: an extra finding fails the test, and the loop
        // below can index both lists without running past the end of either.
        QCOMPARE(lines.size(), expected.size());
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(
                lines[i].startsWith(expected[i]), qPrintable(lines[i] + QStringLiteral(" / ") + expected[i]));
        // A check reads only: the bytes of the book are unchanged, and no journal or other file
        // stays beside it.
        QCOMPARE(contentOf(path), before);
        QCOMPARE(entriesOf(dir.path()), QStringList { "book.mdb" });
    }

    void checkPassesASoundBookAndCapsEachKind()
    {
        QTemporaryDir dir;
        BookWriter::write(bookText, dir.filePath("good.mdb"));
        Run result = runTool({ "check", "good.mdb" }, dir.path());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, QString("good.mdb: a sound book: 3 sections, pages 1 to 2\n"));

        {
            Database db(dir.filePath("bad.mdb"), Database::Mode::Create);
            db.exec("CREATE TABLE tblMain (ID, page, body, note, roman);");
            // Produces 30 sections with the text 'p' as their page, which is the same kind of
            // problem 30 times.
            db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
                    "INSERT INTO tblMain SELECT i, 'p', 'b', NULL, NULL FROM n;");
        }
        result = runTool({ "check", "bad.mdb" }, dir.path());
        QCOMPARE(result.exitCode, 3);
        const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Twenty findings of one kind are printed in full and one line sums up the rest: 30 - 20 =
        // 10 more, and 20 + 1 = 21 lines.
        QCOMPARE(lines.size(), 21);
        QCOMPARE(lines.last(), QStringLiteral("bad.mdb: … and 10 more: pages not whole numbers"));

        // A book that is not there is a failure to read, with status 1 and a message on standard
        // error, and not a finding about a book, which would be status 3 on standard output.
        result = runTool({ "check", "absent.mdb" }, dir.path());
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.err, QString("corvessa-book: absent.mdb: no such file\n"));
    }

    // A book in WAL mode is named, with the way back to a rollback journal,
    // and reading it leaves the file as it was, with no -wal or -shm file
    // beside it. A WAL file that is there, a writer's notes not yet in the
    // book, is read with it.
    void walBookIsNamedAndLeftAsItWas()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("wal.mdb");
        BookWriter::write(bookText, path);
        {
            // The journal mode is stored in the file, so it outlasts this connection. Closing the
            // last connection at the end of the block folds the log into the book and removes the
            // -wal and -shm files, which the next check confirms.
            Database db(path, Database::Mode::ReadWrite);
            db.exec("PRAGMA journal_mode=WAL");
        }
        QCOMPARE(entriesOf(dir.path()), QStringList { "wal.mdb" });
        const QByteArray before = contentOf(path);

        Run result = runTool({ "check", "wal.mdb" }, dir.path());
        QCOMPARE(result.exitCode, 3);
        QVERIFY2(result.out.startsWith("wal.mdb: the book is in WAL mode (journal_mode=WAL)")
                && result.out.endsWith("sqlite3 wal.mdb 'PRAGMA journal_mode=DELETE'\n")
                && result.out.count(u'\n') == 1,
            qPrintable(result.out));
        // WAL mode is a finding for check alone; export and notes still read such a book and
        // succeed. They must not leave files beside it either, which is compared after the loop.
        for (const char* command : { "export", "notes" })
            QVERIFY2(runTool({ command, "wal.mdb", "-" }, dir.path()).exitCode == 0, command);
        QCOMPARE(entriesOf(dir.path()), QStringList { "wal.mdb" });
        QCOMPARE(contentOf(path), before);

        // This connection stays open on purpose until the end of the test. Closing it would move
        // the change into the book itself, and the export would then no longer show that the log
        // is read too.
        Database writer(path, Database::Mode::ReadWrite);
        writer.exec("UPDATE tblMain SET note = 'only in the WAL' WHERE ID = 2");
        result = runTool({ "export", "wal.mdb", "-" }, dir.path());
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.out.contains("\"only in the WAL\""), qPrintable(result.out));
    }

    // Only an index on an expression is refused; a plain one, as a reader
    // may add for speed, runs nothing. The help says so.
    void checkRefusesOnlyExpressionIndexes()
    {
        QTemporaryDir dir;
        BookWriter::write(bookText, dir.filePath("indexed.mdb"));
        {
            Database db(dir.filePath("indexed.mdb"), Database::Mode::ReadWrite);
            db.exec("CREATE INDEX byPage ON tblMain (page, roman);");
        }
        const Run result = runTool({ "check", "indexed.mdb" }, dir.path());
        QCOMPARE(result.exitCode, 0);
        // Line breaks and indentation are reduced to single blanks, so the phrases are found
        // wherever the help text happens to wrap.
        const QString help = runTool({ "help", "check" }, dir.path()).out.simplified();
        QVERIFY2(help.contains("indexes on an expression"), qPrintable(help));
        QVERIFY2(!help.contains("defaults or indexes"), qPrintable(help));
    }

    void jetHeader_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("jet");
        QTest::newRow("Jet 3/4") << QByteArray("\x00\x01\x00\x00Standard Jet DB\x00\x01\x00", 23) << true;
        QTest::newRow("ACE") << QByteArray("\x00\x01\x00\x00Standard ACE DB\x00", 20) << true;
        QTest::newRow("SQLite") << QByteArray("SQLite format 3\x00\x10\x00\x01\x01", 20) << false;
        // The two refusals below test different things: 16 bytes end inside the name, before "
        // DB", while the next row has the full name but a second byte of 2 instead of 1. The name
        // alone is therefore not enough.
        QTest::newRow("too short") << QByteArray("\x00\x01\x00\x00Standard Jet", 16) << false;
        QTest::newRow("other magic") << QByteArray("\x00\x02\x00\x00Standard Jet DB\x00", 20) << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void jetHeader()
    {
        QFETCH(QByteArray, header);
        QFETCH(bool, jet);
        QCOMPARE(isJetHeader(header), jet);
    }

    // The program refuses a Jet book by name and names the command that converts it.
    void programNamesTheConversion()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("vorlend.mdb");
        // The header is followed by zero bytes, so that the file is recognised by its first 20
        // bytes and has no content that could be read.
        writeFile(path, QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2048, '\x00'));
        const QByteArray before = contentOf(path);
        try {
            // Called directly rather than through the tool, because this is the way the program
            // opens a book. If it does not throw, QFAIL ends the test.
            BookTable::open(path);
            QFAIL("a Jet database was opened");
        } catch (const BookError& error) {
            QCOMPARE(error.message(), jetBookMessage(path));
            QVERIFY2(error.message().contains(QStringLiteral("is an Access (Jet) database")),
                qPrintable(error.message()));
            // The suggested name keeps the folder and puts "-converted" before the extension, so
            // following the advice does not write over the Jet file.
            QVERIFY2(error.message().contains(QStringLiteral("corvessa-book import %1 %2")
                                                  .arg(path, dir.filePath("vorlend-converted.mdb"))),
                qPrintable(error.message()));
        }
        QCOMPARE(contentOf(path), before);
        // The command is meant to be pasted into a shell, so a path with a blank or a quote is put
        // in single quotes. A quote inside it is written as '\'': close the quotes, add an escaped
        // quote and open them again.
        QCOMPARE(jetConvertCommand(QStringLiteral("/my books/it's.mdb")),
            QStringLiteral(
                "corvessa-book import '/my books/it'\\''s.mdb' '/my books/it'\\''s-converted.mdb'"));
    }

    // No Jet file can be written here (mdbtools only reads them), so stand-ins for
    // mdb-tables and mdb-export check the arguments they get and print what the
    // real ones print for a book: the CSV that the import then reads.
    void importsAJetBookThroughMdbExport()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("bin"));
        const QFile::Permissions executable
            = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
        const QByteArray book = QFile::encodeName(dir.filePath("old book.mdb"));
        // Any other arguments end the script with status 7. The table is listed as TBLMAIN after
        // another one, so the import has to find it whatever its case and pass on this very
        // spelling, which the second script insists on.
        writeFile(dir.filePath("bin/mdb-tables"),
            "#!/bin/sh\n[ $# -eq 2 ] && [ \"$1\" = -1 ] && [ \"$2\" = '" + book
                + "' ] || exit 7\n"
                  "printf 'Settings\\nTBLMAIN\\n'\n",
            executable);
        // printf ends each argument with a line break, so the note of ID 2, split over two
        // arguments, becomes one quoted field of two lines. ID 3 has an empty body in quotes and
        // nothing for note and roman, which are read as Nulls.
        writeFile(dir.filePath("bin/mdb-export"),
            "#!/bin/sh\n[ $# -eq 2 ] && [ \"$1\" = '" + book
                + "' ] && [ \"$2\" = TBLMAIN ] || exit 7\n"
                  "printf '%s\\n' 'ID,page,body,note,ROMAN' '1,1,\"In the beginning.\",,\"1\"' "
                  "'2,1,\"With \"\"quotes\"\", and a comma\",\"A note' 'over two lines\",\"1\"' "
                  "'3,2,\"\",,'\n",
            executable);
        writeFile(dir.filePath("old book.mdb"),
            QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(64, 'j'));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", dir.filePath("bin") + ':' + environment.value("PATH"));

        Run result = runTool({ "import", "old book.mdb", "vorlend.mdb" }, dir.path(), environment);
        QCOMPARE(result.err, QString());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, QString("vorlend.mdb: 3 sections, pages 1 to 2, 1 note\n"));
        QCOMPARE(rowsOf(dir.filePath("vorlend.mdb")),
            QStringList({ "1|1|In the beginning.|NULL|[1]",
                "2|1|With \"quotes\", and a comma|[A note\nover two lines]|[1]", "3|2||NULL|NULL" }));

        // Without mdbtools the reader is told which package to install.
        environment.insert("PATH", dir.filePath("empty"));
        result = runTool({ "import", "old book.mdb", "other.mdb" }, dir.path(), environment);
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains("mdb-tables was not found") && result.err.contains("mdbtools"),
            qPrintable(result.err));
        QVERIFY(!QFile::exists(dir.filePath("other.mdb")));
    }

    // A build killed hard leaves its hidden file; the next build of that book
    // removes it, but never the file of a build still at work.
    void nextBuildRemovesAKilledBuildsFile()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("book.txt"), bookText);
        writeFile(dir.filePath(".vorlend.mdb.tmp-Ab12Cd"), "left by a killed build");
        writeFile(dir.filePath(".vorlend.mdb.tmp-Ab12Cd-journal"), "its journal");
        writeFile(dir.filePath(".vorlend.mdb.tmp-Zz99zz"), "a build at work");
        writeFile(dir.filePath(".other.mdb.tmp-Ab12Cd"), "another book's");
        // Plays the part of a build still at work by holding a lock on the file. The lock lasts as
        // long as this descriptor is open, so it must not be closed before the tool has finished.
        const int live
            = ::open(QFile::encodeName(dir.filePath(".vorlend.mdb.tmp-Zz99zz")).constData(), O_RDONLY);
        QVERIFY(live >= 0);
        QCOMPARE(::flock(live, LOCK_EX), 0);

        const Run result = runTool({ "book.txt", "vorlend.mdb" }, dir.path());
        ::close(live);
        QCOMPARE(result.exitCode, 0);
        // The abandoned file and its journal are gone. The locked one stays, and so does the one
        // of other.mdb, which has the same ending but belongs to another book.
        QCOMPARE(entriesOf(dir.path()),
            QStringList({ ".other.mdb.tmp-Ab12Cd", ".vorlend.mdb.tmp-Zz99zz", "book.txt", "vorlend.mdb" }));

        // Killed for real, in the middle of a large build.
        QProcess build;
        build.setWorkingDirectory(dir.path());
        build.start(QStringLiteral(CORVESSA_BOOK_TOOL), { "-", "big.mdb" });
        QVERIFY(build.waitForStarted());
        // About 7 MB of text: 30000 lines of 235 bytes, each a section. The size is there to keep
        // the build busy long enough to be killed halfway.
        build.write("@page 1\n"
            + QByteArray(QByteArray("A section of some length for the book. ").repeated(6) + "\n")
                  .repeated(30000));
        build.closeWriteChannel();
        // Waits for the hidden file to appear, which shows that the build is writing, or for the
        // process to end, so that a very fast build does not use up the whole 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(
            !QDir(dir.path()).entryList({ ".big.mdb.tmp-*" }, QDir::Files | QDir::Hidden).isEmpty()
                || build.state() == QProcess::NotRunning,
            10000);
        // Whether the kill comes in time depends on the machine, so a build that was too fast
        // skips the rest instead of failing it. The same question is asked again after the kill,
        // as the build may finish between the two.
        if (build.state() == QProcess::NotRunning)
            QSKIP("the build finished before it could be killed");
        // The process gets no chance to clean up after itself, which is the point of this part.
        // Waiting for its end afterwards makes sure that it no longer holds a lock on the file.
        build.kill();
        QVERIFY(build.waitForFinished());
        if (QFile::exists(dir.filePath("big.mdb")))
            QSKIP("the build finished before it could be killed");
        // The state that a kill leaves: the hidden file is there, but nothing under the name of
        // the book, so a half-written book is not mistaken for a finished one.
        QVERIFY(!QDir(dir.path()).entryList({ ".big.mdb.tmp-*" }, QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(!QFile::exists(dir.filePath("big.mdb")));
        QCOMPARE(runTool({ "book.txt", "big.mdb" }, dir.path()).exitCode, 0);
        QVERIFY(QDir(dir.path()).entryList({ ".big.mdb.tmp-*" }, QDir::Files | QDir::Hidden).isEmpty());
    }

    // --force never replaces the input with what is made of it: a book and
    // its notes with their CSV, a book text with its book.
    void outputThatIsTheInputIsRefused_data()
    {
        // Each command line carries -f, because without it the tool could refuse just because the
        // output exists. "./in.csv" and link.mdb name the input in another way, so comparing the
        // two names as text would not be enough.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("input");
        QTest::newRow("build") << QStringList { "build", "-f", "book.txt", "book.txt" } << "book.txt";
        QTest::newRow("import") << QStringList { "import", "-f", "in.csv", "./in.csv" } << "in.csv";
        QTest::newRow("export") << QStringList { "export", "-f", "b.mdb", "b.mdb" } << "b.mdb";
        QTest::newRow("export to a link to it")
            << QStringList { "export", "-f", "b.mdb", "link.mdb" } << "b.mdb";
        QTest::newRow("notes") << QStringList { "notes", "-f", "--format", "markdown", "b.mdb", "b.mdb" }
                               << "b.mdb";
    }
    void outputThatIsTheInputIsRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, input);
        QTemporaryDir dir;
        writeFile(dir.filePath("book.txt"), bookText);
        writeFile(dir.filePath("in.csv"), "page,body\r\n1,\"a\"\r\n");
        QCOMPARE(runTool({ "book.txt", "b.mdb" }, dir.path()).exitCode, 0);
        QVERIFY(QFile::link(dir.filePath("b.mdb"), dir.filePath("link.mdb")));
        const QByteArray before = contentOf(dir.filePath(input));

        const Run result = runTool(arguments, dir.path());
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains("is the input itself, and is kept"), qPrintable(result.err));
        QCOMPARE(contentOf(dir.filePath(input)), before);
        // The full list shows that no temporary file was left and that the link is still there
        // beside the book.
        QCOMPARE(entriesOf(dir.path()), QStringList({ "b.mdb", "book.txt", "in.csv", "link.mdb" }));
    }

    // A book that may not be read is an input that could not be read: 1, as
    // the help says, not 3 for a book with problems.
    void checkOfAnUnreadableBook()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("book.txt"), bookText);
        QCOMPARE(runTool({ "book.txt", "b.mdb" }, dir.path()).exitCode, 0);
        QVERIFY(QFile::setPermissions(dir.filePath("b.mdb"), {}));
        // The superuser can open a file without any permissions, and the tool would then read the
        // book normally. Trying it here first skips the test in that case.
        if (QFile probe(dir.filePath("b.mdb")); probe.open(QIODevice::ReadOnly))
            QSKIP("this user reads a file whatever its permissions say (root)");
        const Run result = runTool({ "check", "b.mdb" }, dir.path());
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.startsWith("corvessa-book: b.mdb: "), qPrintable(result.err));
        // Findings go to standard output, so an empty one confirms that the unreadable book was
        // not treated as one with problems.
        QVERIFY(result.out.isEmpty());
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // Both texts are beginnings of what is printed. An empty one does not mean "anything": it
        // requires that the stream stays empty.
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList { "--help" } << 0 << "Usage: corvessa-book [COMMAND]"
                              << "";
        QTest::newRow("version") << QStringList { "--version" } << 0 << "corvessa-book (Corvessa) "
                                 << "";
        QTest::newRow("help of a command")
            << QStringList { "help", "merge-notes" } << 0 << "Usage: corvessa-book merge-notes [--overwrite]"
            << "";
        QTest::newRow("a command's --help")
            << QStringList { "import", "--help" } << 0 << "Usage: corvessa-book import [-f] INPUT OUTPUT"
            << "";
        QTest::newRow("build is the default") << QStringList { "-h" } << 0 << "Usage: corvessa-book [COMMAND]"
                                              << "";
        QTest::newRow("unknown command") << QStringList { "convert", "a.csv" } << 2 << ""
                                         << "corvessa-book: no command 'convert'";
        // A usage error has status 2 and is found before any file is opened: neither "a" nor "b"
        // exists, and the message is about the option. The second line points to the help of the
        // command in question.
        QTest::newRow("unknown option")
            << QStringList { "export", "--all", "a", "b" } << 2 << ""
            << "corvessa-book: unknown option '--all'\nTry 'corvessa-book export --help'";
        QTest::newRow("bad format") << QStringList { "notes", "--format", "pdf", "a", "b" } << 2 << ""
                                    << "corvessa-book: the format is csv or markdown, not 'pdf'";
        QTest::newRow("missing argument") << QStringList { "check" } << 2 << ""
                                          << "corvessa-book: a BOOK file is needed";
        // The option is the last argument, so there is nothing after it to take as its value.
        QTest::newRow("option without its value") << QStringList { "notes", "a", "b", "--format" } << 2 << ""
                                                  << "corvessa-book: the option '--format' needs a value";
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QTemporaryDir dir;
        const Run result = runTool(arguments, dir.path());
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(out.isEmpty() ? result.out.isEmpty() : result.out.startsWith(out), qPrintable(result.out));
        QVERIFY2(err.isEmpty() ? result.err.isEmpty() : result.err.startsWith(err), qPrintable(result.err));
        // Neither help nor a usage error may create a file.
        QCOMPARE(entriesOf(dir.path()), QStringList());
    }

    void helpNamesEveryCommandAndExitStatus()
    {
        QTemporaryDir dir;
        const QString help = runTool({ "--help" }, dir.path()).out;
        for (const char* command : { "build", "import", "export", "notes", "merge-notes", "check" }) {
            // The line break and the two blanks tie the name to the start of an entry in the list.
            // A plain search for "notes" would also be satisfied by "merge-notes".
            QVERIFY2(help.contains(QStringLiteral("\n  %1 ").arg(QLatin1String(command))), command);
            QVERIFY2(runTool({ "help", command }, dir.path()).exitCode == 0, command);
        }
        for (const char* status :
            { "  0  done", "  1  failed", "  2  usage error", "  3  check found problems" })
            QVERIFY2(help.contains(QLatin1String(status)), status);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the code that moc
// generates for it has to be included here, after the definition.
CORVESSA_TEST(TestBookCommands)
#include "tst_bookcommands.moc"
