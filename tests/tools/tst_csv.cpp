// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestMain.h"

#include "BookCsv.h"
#include "BookFormatError.h"
#include "Csv.h"

#include <QTest>

namespace {

// The fields of each record, a Null shown as <null>, and each record's line.
QString shape(const QList<CsvRecord>& records)
{
    QStringList lines;
    for (const CsvRecord& record : records) {
        QStringList fields;
        // The brackets keep blanks at a field's edges visible and tell an empty text, [], from a
        // Null.
        for (const CsvField& field : record.fields)
            fields << (field.isNull() ? QStringLiteral("<null>")
                                      : QLatin1Char('[') + QString::fromUtf8(field.text) + QLatin1Char(']'));
        lines << QString::number(record.line) + QLatin1Char(':') + fields.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('|'));
}

}

// Two layers are tested: CsvReader::parse splits bytes into records, and BookCsv::read turns such
// bytes into a book's records. Both report bad input by throwing BookFormatError, whose line and
// message are checked. Qt Test calls a slot ending in _data first, then runs its partner once for
// each row added there.
class TestCsv : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parses_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("shape");
        QTest::newRow("plain fields, CR LF") << QByteArray("a,b\r\nc,d\r\n") << "1:[a] [b]|2:[c] [d]";
        QTest::newRow("LF line ends, no end on the last line")
            << QByteArray("a,b\nc,d") << "1:[a] [b]|2:[c] [d]";
        QTest::newRow("comma in quotes") << QByteArray("\"a,b\",c\n") << "1:[a,b] [c]";
        QTest::newRow("doubled quote") << QByteArray("\"say \"\"hi\"\"\",x\n") << "1:[say \"hi\"] [x]";
        QTest::newRow("line break in quotes, lines counted")
            << QByteArray("\"one\ntwo\",x\r\n\"three\r\nfour\",y\nz,w\n")
            << "1:[one\ntwo] [x]|3:[three\r\nfour] [y]|5:[z] [w]";
        QTest::newRow("byte order mark skipped")
            << QByteArray("\xEF\xBB\xBFID,page\n1,2\n") << "1:[ID] [page]|2:[1] [2]";
        QTest::newRow("empty is Null, quoted empty is a text")
            << QByteArray("a,,\"\"\n") << "1:[a] <null> []";
        QTest::newRow("empty lines skipped") << QByteArray("a\n\n\r\nb\n\n") << "1:[a]|4:[b]";
        QTest::newRow("blanks kept") << QByteArray(" a ,b \n") << "1:[ a ] [b ]";
        QTest::newRow("UTF-8 kept") << QByteArray("\"Grüße — 聖書\"\n") << "1:[Grüße — 聖書]";
        // A CR as the very last byte ends the line; one followed by more text is refused, as
        // refuses_data shows.
        QTest::newRow("lone CR ends the last line") << QByteArray("a,b\r") << "1:[a] [b]";
    }

    void parses()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QString, shape);
        // QFETCH declares a local named shape, which hides the function, hence the leading ::.
        QCOMPARE(::shape(CsvReader::parse(csv)), shape);
    }

    void refuses_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("quote never closed") << QByteArray("a\n\"open,\nmore\n") << 2 << "never closed";
        QTest::newRow("text after the closing quote")
            << QByteArray("\"a\"b,c\n") << 1 << "after a closing quote";
        QTest::newRow("quote inside a bare field")
            << QByteArray("x\nab\"c\n") << 2 << "a quote inside a field";
        QTest::newRow("blank before a quote") << QByteArray("a, \"b\"\n") << 1 << "a quote inside a field";
        QTest::newRow("CR inside a bare field") << QByteArray("a\rb,c\n") << 1 << "carriage return";
        QTest::newRow("invalid UTF-8") << QByteArray("ok\n\"caf\xE9\"\n") << 2 << "UTF-8";
        // The length is given because a QByteArray made from a bare literal would stop at the NUL
        // and the test would lose its point.
        QTest::newRow("NUL byte") << QByteArray("a\nb\0c\n", 6) << 2 << "NUL";
    }

    void refuses()
    {
        QFETCH(QByteArray, csv);
        QFETCH(int, line);
        QFETCH(QString, message);
        try {
            CsvReader::parse(csv);
            QFAIL("the CSV was read");
        } catch (const BookFormatError& error) {
            QCOMPARE(error.line(), line);
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }

    void writesWhatItReads()
    {
        // Quotes, a comma, a CR LF and a lone LF in one text: each would break the record apart if
        // it were written bare.
        const QByteArray text = "a \"quoted\", text\r\nwith, lines\n";
        const QByteArray csv
            = Csv::quoted(text) + ',' + Csv::field(std::nullopt) + ',' + Csv::field(QByteArray("")) + "\r\n";
        const QList<CsvRecord> records = CsvReader::parse(csv);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].fields.size(), 3);
        QCOMPARE(records[0].fields[0].text, text);
        // The Null and the empty text must stay apart on the way out and back, or an absent value
        // would turn into an empty one.
        QVERIFY(records[0].fields[1].isNull());
        QVERIFY(!records[0].fields[2].isNull());
    }

    void readsABook()
    {
        // Columns in any order and letter case, IDs out of order, a column
        // that is not the book's.
        const BookCsv::Import book = BookCsv::read("Roman,BODY,Extra,page,id,Note\r\n"
                                                   "\"2\",\"Second.\",x,2,7,\r\n"
                                                   ",\"First.\",y,1,3,\"a note\"\r\n");
        // An unknown column costs a warning, not the import.
        QCOMPARE(book.warnings.size(), 1);
        QVERIFY2(book.warnings[0].contains(QStringLiteral("\"Extra\"")), qPrintable(book.warnings[0]));
        QCOMPARE(book.records.size(), size_t(2));
        // The records come sorted by ID, so the file's last line, ID 3, is first here.
        const BookRecord& first = book.records[0];
        QCOMPARE(first.id, 3);
        QCOMPARE(first.page, 1);
        QCOMPARE(first.body, std::optional<QByteArray>("First."));
        QCOMPARE(first.note, std::optional<QByteArray>("a note"));
        QVERIFY(!first.roman);
        QCOMPARE(book.records[1].id, 7);
        QCOMPARE(book.records[1].roman, std::optional<QByteArray>("2"));
        QVERIFY(!book.records[1].note);

        // Without an ID column the records are numbered in file order.
        const BookCsv::Import numbered = BookCsv::read("page,body\n1,a\n1,b\n2,c\n");
        QCOMPARE(numbered.records.size(), size_t(3));
        QCOMPARE(numbered.records[2].id, 3);
        QVERIFY(numbered.warnings.isEmpty());
    }

    void refusesABook_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty file") << QByteArray("") << 0 << "empty";
        QTest::newRow("header only") << QByteArray("page,body\n") << 0 << "no sections";
        QTest::newRow("missing page column") << QByteArray("ID,body\n1,a\n") << 1 << "no column page";
        QTest::newRow("missing body column") << QByteArray("ID,page\n1,1\n") << 1 << "no column body";
        // Without commas the whole header is a single field, so the message points at the
        // separator and not at a missing column.
        QTest::newRow("semicolons for commas")
            << QByteArray("ID;page;body\n1;1;a\n") << 1 << "separated by commas";
        // Column names are compared without regard to letter case, so page and Page are the same
        // column.
        QTest::newRow("column named twice") << QByteArray("page,body,Page\n1,a,1\n") << 1 << "named twice";
        QTest::newRow("page not a number")
            << QByteArray("page,body\n1,a\nxii,b\n") << 3 << "bad page \"xii\"";
        QTest::newRow("page zero") << QByteArray("page,body\n0,a\n") << 2 << "bad page \"0\"";
        QTest::newRow("page too large") << QByteArray("page,body\n40000,a\n") << 2 << "bad page";
        QTest::newRow("page missing") << QByteArray("page,body\n,a\n") << 2 << "bad page \"\"";
        QTest::newRow("page with a fraction") << QByteArray("page,body\n1.5,a\n") << 2 << "bad page";
        // The reader keeps blanks, and a number is not trimmed either; the message quotes the
        // field so that the blank can be seen.
        QTest::newRow("blank before a page") << QByteArray("page,body\n 5,a\n") << 2 << "bad page \" 5\"";
        QTest::newRow("blank after a page") << QByteArray("page,body\n1,a\n5 ,b\n") << 3 << "bad page \"5 \"";
        QTest::newRow("blank before an ID") << QByteArray("ID,page,body\n 1,1,a\n") << 2 << "bad ID \" 1\"";
        QTest::newRow("page goes back")
            << QByteArray("ID,page,body\n1,5,a\n2,4,b\n") << 3 << "pages never go back";
        QTest::newRow("page goes back in ID order")
            << QByteArray("ID,page,body\n2,5,a\n1,6,b\n") << 2 << "page 5 of ID 2 comes after page 6 of ID 1";
        QTest::newRow("ID twice") << QByteArray("ID,page,body\n4,1,a\n4,1,b\n") << 3
                                  << "taken already by the record on line 2";
        QTest::newRow("ID out of range") << QByteArray("ID,page,body\n32768,1,a\n") << 2 << "bad ID";
        QTest::newRow("ID negative") << QByteArray("ID,page,body\n-1,1,a\n") << 2 << "bad ID";
        QTest::newRow("too few fields")
            << QByteArray("page,body\n1\n") << 2 << "1 fields where the header has 2";
    }

    void refusesABook()
    {
        QFETCH(QByteArray, csv);
        QFETCH(int, line);
        QFETCH(QString, message);
        try {
            BookCsv::read(csv);
            QFAIL("the book was read");
        } catch (const BookFormatError& error) {
            QCOMPARE(error.line(), line);
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }
};

CORVESSA_TEST(TestCsv)
#include "tst_csv.moc"
