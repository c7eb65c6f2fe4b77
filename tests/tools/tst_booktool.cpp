// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestMain.h"

#include "BookReadBack.h"
#include "BookWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the command-line book tool, and the script that makes the sample book, as real child
// processes in temporary folders. run() starts a program and returns its exit code and both output
// streams as a Run; runTool() does so for the tool itself. The tests prepare input files first,
// then judge the Run and what is left on disk, reading finished books back through the database.
// The script test puts a fake bible program on the PATH, so its result does not depend on an
// installed one.
struct Run {
    // Stays -1 if the program did not start, crashed or ran out of time. The tests expect 0, 1 or
    // 2, so such a run cannot pass for a refusal.
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QString& program, const QStringList& arguments, const QString& folder,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Waits at most 20 seconds. A child still running after that is killed when the QProcess is
    // destroyed.
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return { process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
        QString::fromUtf8(process.readAllStandardError()) };
}

Run runTool(const QStringList& arguments, const QString& folder)
{
    return run(QStringLiteral(CORVESSA_BOOK_TOOL), arguments, folder);
}

void writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions = {})
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    if (permissions)
        QVERIFY(file.setPermissions(permissions));
}

// A file that cannot be opened reads as empty, so compare with content that is not empty, as the
// tests here do.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Plays the reader who adds a note to a finished book. An id that is not in the table changes
// nothing and raises no SQL error; only reading the note back shows whether it was stored.
void writeNote(const QString& path, int id, const QByteArray& note)
{
    Database db(path, Database::Mode::ReadWrite);
    Statement update = db.prepare("UPDATE tblMain SET note = ?1 WHERE ID = ?2");
    update.bind(1, QByteArrayView(note));
    update.bind(2, qint64(id));
    update.step();
}

// Stands in for Debian's bible program: four verses of "Psalms", each body ten
// characters long (one of them twelve bytes), so the pages are easy to predict.
const QByteArray fakeBible = "#!/bin/sh\n"
                             "[ \"$1\" = -f ] && [ \"$2\" = Psalms1:1-Psalms150:6 ] || exit 3\n"
                             "printf '%s\\n' 'Psa1:1 Blessed a.' 'Psa1:2 Praise ye.' 'Psa2:1 Café, café' "
                             "'Psa150:6 @ten char. '\n";

}

class TestBookTool : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buildsABook()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("book.txt"),
            "@page 1\r\n@section 1\r\nOne.\r\nTwo — ünï.\r\n@page 2\r\n@section\r\nThree.\r\n");
        // Relative names work because run() makes the test folder the working directory, and the
        // tool's output then repeats the short name.
        const Run result = runTool({ "book.txt", "vorlend.mdb" }, dir.path());
        QCOMPARE(result.err, QString());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, QString("vorlend.mdb: 3 sections, pages 1 to 2\n"));

        QCOMPARE(schemaOf(dir.filePath("vorlend.mdb")), QList<QByteArray> { BookWriter::schema });
        const QList<BookRow> rows = readBook(dir.filePath("vorlend.mdb"));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].id, 2);
        QCOMPARE(rows[1].body, QByteArray("Two — ünï."));
        QCOMPARE(rows[1].label, std::optional<QByteArray>("1"));
        QCOMPARE(rows[2].id, 3);
        QCOMPARE(rows[2].page, 2);
        // The bare "@section" ended label "1", so the third row has no label at all.
        QVERIFY(!rows[2].label);
    }

    void refuses_data()
    {
        // Exit code 1 stands for trouble with the files or their content, 2 for a wrong command
        // line. The message is only the start of what is expected on standard error.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");

        // An input error begins with file and line, in the manner of a compiler, where the other
        // messages begin with the program's name.
        QTest::newRow("bad input") << QStringList { "bad.txt", "new.mdb" } << 1
                                   << "bad.txt:3: page 2 comes after page 4: pages never go back\n";
        QTest::newRow("existing book") << QStringList { "good.txt",
            "old.mdb" } << 1 << "corvessa-book: old.mdb exists already and is kept (--force replaces it)\n";
        QTest::newRow("missing input") << QStringList { "absent.txt", "new.mdb" } << 1
                                       << "corvessa-book: absent.txt: "; // then the system's reason
        QTest::newRow("folder as input")
            << QStringList { ".", "new.mdb" } << 1 << "corvessa-book: .: is a folder, not a book text file\n";
        QTest::newRow("one file only")
            << QStringList { "good.txt" } << 2 << "corvessa-book: an INPUT and an OUTPUT file are needed\n";
        QTest::newRow("unknown option") << QStringList { "--fast", "good.txt", "new.mdb" } << 2
                                        << "corvessa-book: unknown option '--fast'\n";
    }

    void refuses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);

        // The same three files are laid out for each row, so the checks at the end hold for
        // command line errors too: no new book appears and the old one keeps its bytes.
        QTemporaryDir dir;
        writeFile(dir.filePath("good.txt"), "@page 1\nText.\n");
        writeFile(dir.filePath("bad.txt"), "@page 4\nText.\n@page 2\n");
        writeFile(dir.filePath("old.mdb"), "notes");
        const Run result = runTool(arguments, dir.path());
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.err.startsWith(message), qPrintable(result.err));
        QCOMPARE(result.out, QString());
        QVERIFY(!QFile::exists(dir.filePath("new.mdb")));
        QCOMPARE(contentOf(dir.filePath("old.mdb")), QByteArray("notes"));
    }

    void forceReplacesABook()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("good.txt"), "@page 9\nText.\n");
        // This is plain text, not a database, so reading page 9 back shows that the file itself
        // was replaced.
        writeFile(dir.filePath("old.mdb"), "notes");
        const Run result = runTool({ "--force", "good.txt", "old.mdb" }, dir.path());
        QCOMPARE(result.exitCode, 0);
        // value(0) gives a default row for an empty list, where an index would be out of range.
        QCOMPARE(readBook(dir.filePath("old.mdb")).value(0).page, 9);
    }

    // The sample book's script, with a stand-in for the bible program.
    void makeBookBuildsOnceAndKeepsNotes()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("bin"));
        QVERIFY(QDir(dir.path()).mkpath("tmp"));
        // The execute bits let the shell run this file as a command. It exits with 3 unless it is
        // called with exactly the expected arguments.
        writeFile(dir.filePath("bin/bible"), fakeBible,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", dir.filePath("bin") + ':' + environment.value("PATH"));
        // A private folder for temporary files makes leftovers visible to the check after the
        // first run.
        environment.insert("TMPDIR", dir.filePath("tmp"));
        // The test does not create books/psalms, so the script has to.
        const QStringList arguments { CORVESSA_MAKE_BOOK, "psalms", CORVESSA_BOOK_TOOL,
            "books/psalms/vorlend.mdb" };
        const QString book = dir.filePath("books/psalms/vorlend.mdb");

        Run result = run("bash", arguments, dir.path(), environment);
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        const QList<BookRow> rows = readBook(book);
        QCOMPARE(rows.size(), 4);
        // Page = 1 + floor(305 × characters before / 40 characters in all).
        const int pages[] = { 1, 77, 153, 229 };
        const QByteArray labels[] = { "1", "1", "2", "150" };
        for (int i = 0; i < 4; ++i) {
            // The characters before the four verses are 0, 10, 20 and 30. For the second, 305 × 10
            // / 40 = 76.25, which gives page 77. Counting bytes, 42 in all, would give page 73.
            QCOMPARE(rows[i].page, pages[i]);
            QCOMPARE(rows[i].label, std::optional<QByteArray>(labels[i]));
        }
        QCOMPARE(rows[2].body, QByteArray("Café, café"));
        // A leading "@" would open a directive in a book text, so it must be escaped on the way
        // and come back single. The space that the fake program prints at the end is gone.
        QCOMPARE(rows[3].body, QByteArray("@ten char."));
        QCOMPARE(QDir(dir.filePath("tmp")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());

        // A rebuilt book would lose this note, so finding it after the second run proves that the
        // file was kept. Unlike the tool, the script counts an existing book as success.
        writeNote(book, 2, "my note");
        result = run("bash", arguments, dir.path(), environment);
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.out.startsWith("Keeping the existing book"), qPrintable(result.out));
        QCOMPARE(readBook(book).value(1).note, std::optional<QByteArray>("my note"));
    }
};

CORVESSA_TEST(TestBookTool)
#include "tst_booktool.moc"
