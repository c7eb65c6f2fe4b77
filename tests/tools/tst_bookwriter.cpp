// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestMain.h"

#include "BookError.h"
#include "BookFormatError.h"
#include "BookReadBack.h"
#include "BookWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Tests writing a book file from text, using real files in temporary folders. A finished book is
// read back row by row and compared with this small text, which has three sections on two pages.
// The failure tests list the folder before and after a call, since a failed write must leave
// neither a partial book nor a temporary file. The last tests cover an output that exists already,
// which is kept by default and replaced only on request.
const QByteArray smallBook = "@page 1\n"
                             "In the beginning.\n"
                             "@section 2\n"
                             "Grüße, ça va? — 聖書 🙂\n"
                             "@page 3\n"
                             "@section\n"
                             "The end.\n";

// Every name in a folder, hidden ones included (a temporary file would be hidden).
QStringList entriesOf(const QString& folder)
{
    // Sorting by name gives a fixed order, so two listings can be compared directly. QDir::System
    // adds broken links and special files.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}

class TestBookWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesTheBook()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("vorlend.mdb");
        const BookWriter::Summary summary = BookWriter::write(smallBook, path);
        QCOMPARE(summary.sections, 3);
        QCOMPARE(summary.firstPage, 1);
        // Page 2 has no section; the summary gives the first and last page, not a count of pages.
        QCOMPARE(summary.lastPage, 3);

        QCOMPARE(schemaOf(path), QList<QByteArray> { BookWriter::schema });
        QCOMPARE(mistypedValues(path), 0);
        const QList<BookRow> rows = readBook(path);
        QCOMPARE(rows.size(), 3);
        const int pages[] = { 1, 1, 3 };
        // The second section moves to a new label but stays on page 1. The bare "@section" then
        // clears the label for the third.
        const std::optional<QByteArray> labels[] = { std::nullopt, "2", std::nullopt };
        const QByteArray bodies[] = { "In the beginning.", "Grüße, ça va? — 聖書 🙂", "The end." };
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows[i].id, i + 1);
            QCOMPARE(rows[i].page, pages[i]);
            QCOMPARE(rows[i].body, bodies[i]);
            QCOMPARE(rows[i].label, labels[i]);
            // A new book has no note at all, which is not the same as an empty one.
            QVERIFY(!rows[i].note);
        }
        // Checked after reading, so neither writing nor reading may leave a helper file beside the
        // book.
        QCOMPARE(entriesOf(dir.path()), QStringList { "vorlend.mdb" });
    }

    void failureLeavesNothing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("output"); // relative to the test folder
        QTest::addColumn<bool>("replace");
        QTest::addColumn<int>("inputLine"); // -1: a write failure, not an input error

        const QByteArray lateError
            = QByteArray("@page 1\n") + QByteArray("A section.\n").repeated(5000) + "@pgae 2\n";
        QTest::newRow("input error after many sections") << lateError << "vorlend.mdb" << false << 5002;
        QTest::newRow("no sections") << QByteArray("@page 1\n") << "vorlend.mdb" << false << 0;
        // The parent folder is not created for the caller; the listing afterwards would show it.
        QTest::newRow("missing folder") << smallBook << "missing/vorlend.mdb" << false << -1;
        QTest::newRow("folder is a file") << smallBook << "plain-file/vorlend.mdb" << false << -1;
        // Fails only at the very end, when the finished book is renamed.
        QTest::newRow("output is a folder") << smallBook << "occupied" << true << -1;
    }

    void failureLeavesNothing()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, output);
        QFETCH(bool, replace);
        QFETCH(int, inputLine);

        QTemporaryDir dir;
        writeFile(dir.filePath("plain-file"), "not a folder");
        // The folder is given a file so that it is not empty. Its row asks for replacement, so the
        // refusal to overwrite is not what stops the write.
        QVERIFY(QDir(dir.path()).mkpath("occupied"));
        writeFile(dir.filePath("occupied/keep"), "x");
        // Taken after the setup, so a later difference can only come from the write.
        const QStringList before = entriesOf(dir.path());

        try {
            BookWriter::write(text, dir.filePath(output),
                replace ? BookWriter::Existing::Replace : BookWriter::Existing::Refuse);
            QFAIL("the book was written");
        } catch (const BookFormatError& error) {
            // Rows for write failures hold -1 here, so an input error reported with a real line
            // fails them.
            QCOMPARE(error.line(), inputLine);
        } catch (const BookError& error) {
            // The reverse case: a row that expects an input error must not end in a file error.
            QVERIFY2(inputLine == -1, qPrintable(error.message()));
            QVERIFY2(error.message().contains(dir.filePath(output)) || error.message().contains(dir.path()),
                qPrintable(error.message()));
        }
        QCOMPARE(entriesOf(dir.path()), before);
        // entriesOf() does not look into subfolders, so this one needs its own check.
        QCOMPARE(entriesOf(dir.filePath("occupied")), QStringList { "keep" });
    }

    void keepsAnExistingBook()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("vorlend.mdb");
        writeFile(path, "a book with a reader's notes");
        // Without a third argument an existing file is refused. This one is not even a database,
        // so its mere presence must be enough.
        QVERIFY_THROWS_EXCEPTION(BookError, BookWriter::write(smallBook, path));
        QCOMPARE(contentOf(path), QByteArray("a book with a reader's notes"));
        QCOMPARE(entriesOf(dir.path()), QStringList { "vorlend.mdb" });

        // A dangling link counts as existing too: following it would create a file elsewhere.
        const QString link = dir.filePath("link.mdb");
        // QFile::exists() follows links and returns false for this one, so that test alone would
        // not notice it.
        QVERIFY(QFile::link(dir.filePath("nowhere.mdb"), link));
        QVERIFY_THROWS_EXCEPTION(BookError, BookWriter::write(smallBook, link));
        QVERIFY(!QFile::exists(dir.filePath("nowhere.mdb")));
    }

    void replacesABookWhenAsked()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("vorlend.mdb");
        BookWriter::write("@page 1\nOld text.\n", path);
        BookWriter::write(smallBook, path, BookWriter::Existing::Replace);
        const QList<BookRow> rows = readBook(path);
        // Three rows, not four: the old section is gone and the new ones were not added to it.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.first().body, QByteArray("In the beginning."));
        QCOMPARE(entriesOf(dir.path()), QStringList { "vorlend.mdb" });
    }
};

CORVESSA_TEST(TestBookWriter)
#include "tst_bookwriter.moc"
