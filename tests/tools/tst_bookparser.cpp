// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestMain.h"

#include "BookFormatError.h"
#include "BookParser.h"

#include <QTest>
#include <optional>

namespace {

// Checks the parser for book texts from outside, through its callback and its exceptions. For good
// input, parseAll() gathers what the callback is given into Parsed records, which compare by
// value, so one comparison covers ids, pages, bodies, labels and line numbers. For bad input, a
// data table feeds one test function that expects a BookFormatError with a known line and message
// start. manySections() builds the texts for both sides of the size limit.
struct Parsed {
    int id;
    int page;
    QByteArray body;
    std::optional<QByteArray> label;
    int line;
    bool operator==(const Parsed&) const = default;
};

// QCOMPARE finds this overload by argument lookup and frees the result with delete[], which is why
// it comes from qstrdup. Body and label go into one arg() call, so a "%4" inside a body is not
// taken for the label's place.
char* toString(const Parsed& s)
{
    return qstrdup(
        QStringLiteral("{%1, page %2, \"%3\", %4, line %5}")
            .arg(s.id)
            .arg(s.page)
            .arg(QString::fromUtf8(s.body), s.label ? QString::fromUtf8(*s.label) : QStringLiteral("NULL"))
            .arg(s.line)
            .toUtf8()
            .constData());
}

QList<Parsed> parseAll(QByteArrayView text)
{
    QList<Parsed> sections;
    BookParser::parse(text, [&](const BookSection& s) {
        // The bytes are copied, so a record does not depend on the section after the callback
        // returns. A missing label stays nullopt and remains distinct from an empty one.
        sections << Parsed { s.id, s.page, s.body.toByteArray(),
            s.label ? std::optional<QByteArray>(s.label->toByteArray()) : std::nullopt, s.line };
    });
    return sections;
}

QByteArray manySections(int count)
{
    return QByteArray("@page 1\n") + QByteArray("x\n").repeated(count);
}

}

class TestBookParser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsEveryKindOfLine()
    {
        const QByteArray text = "\xEF\xBB\xBF# A book with every kind of line\r\n" // 1
                                "@page 1\r\n" // 2
                                "First section.\r\n" // 3
                                "\r\n" // 4
                                "@section  Psalm 1 \r\n" // 5
                                "Ünïcödé — “quotes”, 中文 and 😀\n" // 6
                                "@@ at the start\n" // 7
                                "@#hash tag\n" // 8
                                " \t \n" // 9
                                "@page 1\n" // 10
                                "  indented,\tkept as written  \n" // 11
                                "@page 7\n" // 12
                                "@section\n" // 13
                                "Last, with no line end"; // 14
        const QList<Parsed> expected {
            { 1, 1, "First section.", std::nullopt, 3 },
            { 2, 1, "Ünïcödé — “quotes”, 中文 and 😀", "Psalm 1", 6 },
            { 3, 1, "@ at the start", "Psalm 1", 7 },
            { 4, 1, "#hash tag", "Psalm 1", 8 },
            { 5, 1, "  indented,\tkept as written  ", "Psalm 1", 11 },
            { 6, 7, "Last, with no line end", std::nullopt, 14 },
        };
        QCOMPARE(parseAll(text), expected);
    }

    void holdsTheLargestBook()
    {
        int last = 0;
        const int count = BookParser::parse(
            manySections(BookParser::MaxSections), [&](const BookSection& section) { last = section.id; });
        // Written as a number, so a changed MaxSections fails here. Ids start at 1, so the last id
        // equals the count.
        QCOMPARE(count, 32767);
        QCOMPARE(last, 32767);
    }

    void refusesBadInput_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");

        QTest::newRow("unknown directive")
            << QByteArray("@page 1\nA\n@pgae 2\n") << 3 << "unknown directive \"@pgae\"";
        QTest::newRow("directive names are lower case")
            << QByteArray("@Page 1\n") << 1 << "unknown directive \"@Page\"";
        QTest::newRow("a bare at sign") << QByteArray("@page 1\n@\n") << 2 << "unknown directive \"@\"";
        QTest::newRow("label glued to directive")
            << QByteArray("@page 1\n@sectionA\n") << 2 << "unknown directive \"@sectionA\"";
        QTest::newRow("page without number")
            << QByteArray("@page  \n") << 1 << "\"@page\" needs a page number";
        QTest::newRow("page not a number") << QByteArray("@page one\n") << 1 << "bad page number \"one\"";
        QTest::newRow("page with a sign") << QByteArray("@page +3\n") << 1 << "bad page number \"+3\"";
        QTest::newRow("page zero") << QByteArray("@page 0\n") << 1 << "bad page number \"0\"";
        QTest::newRow("page above the limit")
            << QByteArray("@page 32768\n") << 1 << "bad page number \"32768\"";
        QTest::newRow("page with words after it")
            << QByteArray("@page 12 ff\n") << 1 << "bad page number \"12 ff\"";
        QTest::newRow("page going back")
            << QByteArray("@page 5\nA\n@page 4\nB\n") << 3 << "page 4 comes after page 5";
        QTest::newRow("section before any page")
            << QByteArray("# intro\n\nA\n@page 1\n") << 3 << "a section before the first \"@page\"";
        // "bad " fills columns 1 to 4.
        QTest::newRow("invalid byte")
            << QByteArray("@page 1\nok\nbad \xFF here\n") << 3 << "invalid UTF-8 at column 5";
        // C0 AF is a two-byte form of "/", which UTF-8 allows only as one byte.
        QTest::newRow("overlong encoding")
            << QByteArray("@page 1\n\xC0\xAF\n") << 2 << "invalid UTF-8 at column 1";
        // ED A0 80 would decode to U+D800, half of a surrogate pair.
        QTest::newRow("encoded surrogate")
            << QByteArray("@page 1\nab\xED\xA0\x80\n") << 2 << "invalid UTF-8 at column 3";
        QTest::newRow("beyond U+10FFFF")
            << QByteArray("@page 1\n\xF4\x90\x80\x80\n") << 2 << "invalid UTF-8 at column 1";
        QTest::newRow("sequence cut off by the end")
            << QByteArray("@page 1\ncaf\xC3") << 2 << "invalid UTF-8 at column 4";
        // The two characters before FE take five bytes, so counting bytes would give column 6
        // instead of 3.
        QTest::newRow("columns count characters")
            << QByteArray("@page 1\n\xC3\xA9\xE2\x80\x94\xFE\n") << 2 << "invalid UTF-8 at column 3";
        // Columns count from the start of the line, not of the label: "@section " takes nine.
        QTest::newRow("invalid label")
            << QByteArray("@page 1\n@section \xC3(\nA\n") << 2 << "invalid UTF-8 at column 10";
        // The explicit length, 8 + 4 bytes, is needed because a plain C string would end at the
        // NUL.
        QTest::newRow("NUL byte") << QByteArray("@page 1\nA\0B\n", 12) << 2 << "NUL byte at column 2";
        QTest::newRow("carriage return inside a line")
            << QByteArray("@page 1\nA\rB\n") << 2 << "carriage return inside a line";
        QTest::newRow("classic Mac line ends")
            << QByteArray("@page 1\rA\rB\r") << 1 << "carriage return inside a line";
        QTest::newRow("too many sections") << manySections(BookParser::MaxSections + 1) << 32769
                                           << "too many sections: a book holds at most 32767";
        QTest::newRow("no sections") << QByteArray("@page 1\n# only a comment\n\n") << 0
                                     << "no sections: the book is empty";
        QTest::newRow("empty file") << QByteArray() << 0 << "no sections: the book is empty";
        QTest::newRow("only a byte order mark") << QByteArray("\xEF\xBB\xBF") << 0 << "no sections";
    }

    void refusesBadInput()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(QString, message);
        try {
            parseAll(text);
            QFAIL("the input was accepted");
        } catch (const BookFormatError& error) {
            QCOMPARE(error.line(), line);
            // Only the start has to match, so a row may give a shortened message, as the last one
            // does.
            QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
        }
    }
};

CORVESSA_TEST(TestBookParser)
#include "tst_bookparser.moc"
