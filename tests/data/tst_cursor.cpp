// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookError.h"
#include "BookFixture.h"
#include "BookTable.h"
#include "Criteria.h"
#include "CriteriaError.h"
#include "Database.h"
#include "FoldedColumn.h"
#include "RandomText.h"
#include "RecordCursor.h"
#include "TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>

namespace {
// Twelve sections: pages 1,1,2,2,...; labels "1" for 1-5, "2" for 6-10, "3"
// for 11-12; section 7 has no label; two sections carry notes.
std::vector<FixtureSection> smallBook()
{
    auto sections = BookFixture::numbered(12);
    sections[2].body = QStringLiteral("The Unity of mankind.");
    sections[8].body = QStringLiteral("unity again, and it's here.");
    sections[6].roman = QString();
    sections[3].note = QStringLiteral("A note on four.");
    sections[10].note = QStringLiteral("Another NOTE.");
    return sections;
}

// A book longer than what opening reads at once, so the rest is read by the
// background load: section i has the body "Section i text." and lies on page
// (i + 1) / 2; section 250 speaks of a pearl, section 3 carries a note.
std::vector<FixtureSection> longBook()
{
    auto sections = BookFixture::numbered(300);
    sections[249].body = QStringLiteral("A PEARL of great price.");
    sections[2].note = QStringLiteral("Kept from the start.");
    return sections;
}

// Records what a caller saw when it had to wait for the rest of the book:
// whether the table's wait indicator (the program's hourglass) was on.
struct WaitWatch {
    explicit WaitWatch(BookTable::LoadHold& hold)
    {
        BookTable::setWaitIndicator([this](bool waiting) { indicated = waiting; });
        hold.setWhenWaiting([this] {
            ++waits;
            hourglass = indicated;
        });
    }
    ~WaitWatch() { BookTable::setWaitIndicator({}); }
    WaitWatch(const WaitWatch&) = delete;
    WaitWatch& operator=(const WaitWatch&) = delete;
    int waits = 0;
    bool indicated = false;
    bool hourglass = false;
};

std::unique_ptr<RecordCursor> openCursor(
    const BookFixture& book, const QString& source = QStringLiteral("tblMain"))
{
    auto cursor = std::make_unique<RecordCursor>();
    cursor->setDatabaseName(book.path());
    cursor->setRecordSource(source);
    cursor->refresh();
    return cursor;
}
}

class TestRecordCursor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensOnFirstRecord()
    {
        BookFixture book(smallBook());
        RecordCursor cursor;
        QSignalSpy moved(&cursor, &RecordCursor::reposition);
        cursor.setDatabaseName(book.path());
        cursor.setRecordSource(QStringLiteral("tblMain"));
        cursor.refresh();
        QCOMPARE(moved.count(), 1);
        QCOMPARE(cursor.recordCount(), 12);
        QCOMPARE(cursor.id(), 1);
        QVERIFY(!cursor.eof() && !cursor.bof());
        QCOMPARE(cursor.field(u"ID").toInt(), 1);
        QCOMPARE(cursor.field(u"id").toInt(), 1);
        QCOMPARE(cursor.field(u"Page").toInt(), 1);
        QCOMPARE(cursor.field(u"BODY").toString(), QStringLiteral("Section 1 text."));
        QCOMPARE(cursor.field(u"Roman").toString(), QStringLiteral("1"));
        QVERIFY(cursor.field(u"note").isNull());
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, cursor.field(u"title"));
        QCOMPARE(cursor.recordSource(), QStringLiteral("tblMain"));
    }

    void movesAndEnds()
    {
        BookFixture book(smallBook());
        auto cursor = openCursor(book);
        QSignalSpy moved(cursor.get(), &RecordCursor::reposition);

        cursor->moveLast();
        QCOMPARE(cursor->id(), 12);
        cursor->moveNext();
        QVERIFY(cursor->eof());
        QVERIFY(!cursor->bof());
        QVERIFY(!cursor->field(u"ID").isValid());
        cursor->movePrevious();
        QCOMPARE(cursor->id(), 12);
        cursor->moveFirst();
        cursor->movePrevious();
        QVERIFY(cursor->bof());
        QVERIFY(!cursor->eof());
        cursor->moveNext();
        QCOMPARE(cursor->id(), 1);
        QCOMPARE(moved.count(), 6);
    }

    void finds_data()
    {
        QTest::addColumn<int>("startId");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<int>("expectedId"); // 0: no match, the cursor stays
        QTest::newRow("first by page") << 9 << "first"
                                       << "page =3" << 5;
        QTest::newRow("first by page with blank") << 9 << "first"
                                                  << "page = 6" << 11;
        QTest::newRow("page beyond the book") << 9 << "first"
                                              << "page =40" << 0;
        QTest::newRow("by ID") << 1 << "first"
                               << "ID = 8" << 8;
        QTest::newRow("by label") << 1 << "first"
                                  << "ROMAN = '3'" << 11;
        QTest::newRow("label nobody has") << 4 << "first"
                                          << "ROMAN = '12'" << 0;
        QTest::newRow("body any case, next") << 1 << "next"
                                             << "body LIKE '*unity*'" << 3;
        QTest::newRow("next skips current") << 3 << "next"
                                            << "body LIKE '*unity*'" << 9;
        QTest::newRow("next past the last hit") << 9 << "next"
                                                << "body LIKE '*unity*'" << 0;
        QTest::newRow("previous") << 12 << "previous"
                                  << "body LIKE '*UNITY*'" << 9;
        QTest::newRow("previous skips current") << 9 << "previous"
                                                << "body LIKE '*unity*'" << 3;
        QTest::newRow("previous before the first hit") << 3 << "previous"
                                                       << "body LIKE '*unity*'" << 0;
        QTest::newRow("last") << 1 << "last"
                              << "body LIKE '*unity*'" << 9;
        QTest::newRow("doubled quote") << 1 << "first"
                                       << "body LIKE '*it''s*'" << 9;
        QTest::newRow("note") << 1 << "next"
                              << "note LIKE '*note*'" << 4;
        QTest::newRow("note, previous") << 12 << "previous"
                                        << "note LIKE '*note*'" << 11;
    }

    void finds()
    {
        QFETCH(int, startId);
        QFETCH(QString, how);
        QFETCH(QString, criteria);
        QFETCH(int, expectedId);

        BookFixture book(smallBook());
        auto cursor = openCursor(book);
        cursor->findFirst(QStringLiteral("ID = %1").arg(startId));
        QCOMPARE(cursor->id(), startId);

        QSignalSpy moved(cursor.get(), &RecordCursor::reposition);
        if (how == QLatin1String("first"))
            cursor->findFirst(criteria);
        else if (how == QLatin1String("next"))
            cursor->findNext(criteria);
        else if (how == QLatin1String("previous"))
            cursor->findPrevious(criteria);
        else
            cursor->findLast(criteria);

        QCOMPARE(moved.count(), 1); // a failed find repositions too
        QCOMPARE(cursor->noMatch(), expectedId == 0);
        QCOMPARE(cursor->id(), expectedId == 0 ? startId : expectedId);

        // Any move clears the no-match state; the find's own result stays
        // for the caller that composed a page after it.
        cursor->moveFirst();
        QVERIFY(!cursor->noMatch());
        QCOMPARE(cursor->lastFindMatched(), expectedId != 0);
    }

    void badCriteriaChangesNothing()
    {
        BookFixture book(smallBook());
        auto cursor = openCursor(book);
        cursor->moveNext();
        QSignalSpy moved(cursor.get(), &RecordCursor::reposition);
        QVERIFY_THROWS_EXCEPTION(CriteriaError, cursor->findFirst(QStringLiteral("body LIKE '*unclosed")));
        QVERIFY_THROWS_EXCEPTION(CriteriaError, cursor->findNext(QStringLiteral("body LIKE '*[b-a]*'")));
        QCOMPARE(moved.count(), 0);
        QCOMPARE(cursor->id(), 2);

        cursor->setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE"));
        QVERIFY_THROWS_EXCEPTION(CriteriaError, cursor->refresh());
        QCOMPARE(cursor->recordCount(), 12);
        QCOMPARE(cursor->id(), 2);
    }

    // Finds scan out from the current record a stretch at a time; what they
    // land on must be what a plain walk over the set, record by record with
    // the plain matcher, lands on: over the whole table and over a query.
    void findsAgreeWithPlainScan_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("plainFinds"); // as the find box makes them, which a substring search answers
        const QString query
            = QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*o*' OR body LIKE '*é*'");
        QTest::newRow("whole table") << "tblMain" << false;
        QTest::newRow("query") << query << false;
        QTest::newRow("whole table, plain finds") << "tblMain" << true;
        QTest::newRow("query, plain finds") << query << true;
    }

    void findsAgreeWithPlainScan()
    {
        QFETCH(QString, source);
        QFETCH(bool, plainFinds);
        RandomText random(1225);
        std::vector<FixtureSection> sections;
        for (int i = 0; i < 700; ++i)
            sections.push_back({ 1 + i / 4, random.body(), QStringLiteral("1"),
                plainFinds && random.below(2) ? random.body() : QString() });
        BookFixture book(sections);
        auto cursor = openCursor(book, source);
        const BookTable& table = *cursor->table();
        // The set's rows, in order, found the plain way.
        std::vector<int> rows;
        const std::optional<Criteria> filter = Criteria::parseRecordSource(source);
        for (int row = 0; row < table.rowCount(); ++row) {
            if (!filter || filter->matchesRow(table, row))
                rows.push_back(row);
        }
        QCOMPARE(cursor->recordCount(), int(rows.size()));
        QVERIFY(rows.size() > 100);
        for (int trial = 0; trial < 300; ++trial) {
            const QString text = plainFinds ? random.find() : random.criteria();
            const Criteria criteria = Criteria::parse(text);
            const int start = random.below(int(rows.size()));
            const int how = random.below(4);
            int expected = -1;
            auto matches = [&](int position) { return criteria.matchesRow(table, rows[size_t(position)]); };
            const int size = int(rows.size());
            if (how == 0) {
                for (int p = start + 1; p < size && expected < 0; ++p)
                    expected = matches(p) ? p : -1;
            } else if (how == 1) {
                for (int p = start - 1; p >= 0 && expected < 0; --p)
                    expected = matches(p) ? p : -1;
            } else if (how == 2) {
                for (int p = 0; p < size && expected < 0; ++p)
                    expected = matches(p) ? p : -1;
            } else {
                for (int p = size - 1; p >= 0 && expected < 0; --p)
                    expected = matches(p) ? p : -1;
            }
            cursor->setAbsolutePosition(start);
            if (how == 0)
                cursor->findNext(text);
            else if (how == 1)
                cursor->findPrevious(text);
            else if (how == 2)
                cursor->findFirst(text);
            else
                cursor->findLast(text);
            const QString what = QStringLiteral("find %1 from %2: %3").arg(how).arg(start).arg(text);
            QVERIFY2(cursor->noMatch() == (expected < 0), qPrintable(what));
            QVERIFY2(cursor->absolutePosition() == (expected < 0 ? start : expected), qPrintable(what));
        }
    }

    void querySource()
    {
        BookFixture book(smallBook());
        const QString statement = QStringLiteral(
            "SELECT * FROM tblMain WHERE body LIKE \"*unity*\" OR body LIKE \"*Section 1*\"");
        auto cursor = openCursor(book, statement);
        QCOMPARE(cursor->recordSource(), statement);
        QVERIFY(!cursor->sourceIsTable());
        QCOMPARE(cursor->recordCount(), 6); // 1, 3, 9, 10, 11, 12
        QCOMPARE(cursor->id(), 1);
        cursor->findNext(QStringLiteral("page = 5"));
        QCOMPARE(cursor->id(), 9);
        cursor->findFirst(QStringLiteral("ID = 2")); // not in the query
        QVERIFY(cursor->noMatch());
        cursor->moveLast();
        QCOMPARE(cursor->id(), 12);

        QSignalSpy moved(cursor.get(), &RecordCursor::reposition);
        cursor->setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*nowhere*'"));
        cursor->refresh();
        QCOMPARE(moved.count(), 1);
        QVERIFY(cursor->eof() && cursor->bof());
        QCOMPARE(cursor->recordCount(), 0);
        cursor->findFirst(QStringLiteral("page = 1"));
        QVERIFY(cursor->noMatch());

        cursor->setRecordSource(QStringLiteral("tblMain"));
        cursor->refresh();
        QVERIFY(cursor->sourceIsTable());
        QCOMPARE(cursor->recordCount(), 12);
    }

    void bookmarks()
    {
        BookFixture book(smallBook());
        auto cursor = openCursor(book);
        cursor->findFirst(QStringLiteral("ID = 7"));
        const CursorBookmark mark = cursor->bookmark();
        cursor->moveLast();
        QSignalSpy moved(cursor.get(), &RecordCursor::reposition);
        cursor->setBookmark(mark);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(cursor->id(), 7);
        QVERIFY(cursor->roman().isNull()); // section 7 has no label

        cursor->refresh();
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, cursor->setBookmark(mark));
        QCOMPARE(cursor->id(), 1);
    }

    void noteIsWrittenWhenLeavingTheRecord()
    {
        BookFixture book(smallBook());
        auto cursor = openCursor(book);
        cursor->findFirst(QStringLiteral("ID = 2"));
        cursor->editNote(QStringLiteral("My note \u00e1 \"quoted\" 'and' -- ;DROP"));
        QVERIFY(cursor->hasPendingNote());
        QCOMPARE(book.storedNote(2), QString()); // not yet: still on the record
        cursor->moveNext();
        QVERIFY(!cursor->hasPendingNote());
        QCOMPARE(book.storedNote(2), QStringLiteral("My note \u00e1 \"quoted\" 'and' -- ;DROP"));

        cursor->editNote(QStringLiteral("on three"));
        cursor->refresh();
        QCOMPARE(book.storedNote(3), QStringLiteral("on three"));

        cursor->editNote(QStringLiteral("on one"));
        cursor.reset(); // closing writes too
        QCOMPARE(book.storedNote(1), QStringLiteral("on one"));
    }

    void unchangedNoteIsNotWritten()
    {
        BookFixture book(smallBook());
        auto cursor = openCursor(book);
        cursor->findFirst(QStringLiteral("ID = 4"));
        cursor->editNote(QStringLiteral("A note on four."));
        QVERIFY(!cursor->hasPendingNote());
    }

    void failedNoteWriteStaysPending()
    {
        BookFixture book(smallBook());
        auto cursor = openCursor(book);
        if (!book.setReadOnly(true))
            QSKIP("this file system cannot make the book read-only");
        QSignalSpy failed(cursor.get(), &RecordCursor::noteWriteFailed);

        cursor->editNote(QStringLiteral("kept"));
        cursor->moveNext();
        cursor->moveNext(); // reported once, whatever the moves after it
        QCOMPARE(failed.count(), 1);
        QVERIFY(!failed.first().first().toString().isEmpty());
        QVERIFY(cursor->hasPendingNote());
        QVERIFY(!cursor->flushNote());

        cursor->moveFirst(); // the pending text is what the record shows
        QCOMPARE(cursor->note(), QStringLiteral("kept"));

        QVERIFY(book.setReadOnly(false));
        // Right after a failure a move does not try again (a locked book
        // would make each try wait); an explicit flush does.
        cursor->moveNext();
        QVERIFY(cursor->hasPendingNote());
        QVERIFY(cursor->flushNote());
        QVERIFY(!cursor->hasPendingNote());
        QCOMPARE(book.storedNote(1), QStringLiteral("kept"));
    }

    // A book that was read-only when it was opened takes the note once the
    // file can be written, in the same run.
    void bookOpenedReadOnlyTakesTheNoteOnceWritable()
    {
        BookFixture book(smallBook());
        if (!book.setReadOnly(true))
            QSKIP("this file system cannot make the book read-only");
        auto cursor = openCursor(book);
        QSignalSpy failed(cursor.get(), &RecordCursor::noteWriteFailed);
        cursor->editNote(QStringLiteral("kept"));
        cursor->moveNext();
        QVERIFY(!cursor->flushNote());
        QCOMPARE(failed.count(), 1);
        QVERIFY2(failed.first().first().toString().contains(QStringLiteral("read-only")),
            qPrintable(failed.first().first().toString()));

        QVERIFY(book.setReadOnly(false));
        QVERIFY(cursor->flushNote());
        QVERIFY(!cursor->hasPendingNote());
        QCOMPARE(book.storedNote(1), QStringLiteral("kept"));
    }

    // The book's place may come to hold another file while the book is open
    // (a sync tool, a restored backup) or none (moved, deleted): the note
    // goes to the file at the place, and only into the same book's section;
    // a place without a book is named as such (SQLite calls the file it
    // still holds read-only).
    void noteFollowsTheFileAtTheBooksPlace_data()
    {
        QTest::addColumn<QString>("change"); // what stands at the place afterwards
        QTest::addColumn<QString>("stored"); // the note there, empty when the write is refused
        QTest::addColumn<QString>("refusal");
        const QString none;
        QTest::newRow("the same book put in its place")
            << QStringLiteral("copy") << QStringLiteral("after") << none;
        QTest::newRow("the same book, its note written elsewhere")
            << QStringLiteral("copy noted") << QStringLiteral("from the other machine\r\n\r\nafter") << none;
        const QString otherwise = QStringLiteral("reads otherwise");
        QTest::newRow("another book put in its place") << QStringLiteral("other book") << none << otherwise;
        QTest::newRow("another book copied over it")
            << QStringLiteral("other book over it") << none << otherwise;
        QTest::newRow("moved away") << QStringLiteral("nothing") << none << QStringLiteral("no longer there");
        QTest::newRow("an empty file put in its place")
            << QStringLiteral("empty file") << none << QStringLiteral("not a book to write to");
    }
    void noteFollowsTheFileAtTheBooksPlace()
    {
        QFETCH(QString, change);
        QFETCH(QString, stored);
        QFETCH(QString, refusal);
        BookFixture book(smallBook());
        auto otherSections = BookFixture::numbered(3);
        otherSections[0].body = QStringLiteral("Another book begins here.");
        BookFixture other(otherSections);
        auto cursor = openCursor(book);
        cursor->editNote(QStringLiteral("before"));
        QVERIFY(cursor->flushNote());

        const QString beside = book.folder() + QStringLiteral("/beside.mdb");
        const QString backup = book.folder() + QStringLiteral("/backup.mdb");
        QVERIFY(QFile::copy(book.path(), backup));
        QVERIFY(
            QFile::copy(change.startsWith(QLatin1String("other book")) ? other.path() : book.path(), beside));
        if (change == QLatin1String("copy noted")) {
            Database elsewhere(beside, Database::Mode::ReadWrite);
            elsewhere.exec("UPDATE tblMain SET note = 'from the other machine' WHERE ID = 1");
            elsewhere.exec("UPDATE tblMain SET note = 'four, as the other machine has it' WHERE ID = 4");
        }
        if (change == QLatin1String("other book over it")) {
            QFile over(book.path());
            QVERIFY(over.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QFile from(other.path());
            QVERIFY(from.open(QIODevice::ReadOnly));
            QVERIFY(over.write(from.readAll()) > 0);
        } else {
            QVERIFY(QFile::remove(book.path()));
            if (change == QLatin1String("empty file")) {
                QFile empty(book.path());
                QVERIFY(empty.open(QIODevice::WriteOnly));
            } else if (change != QLatin1String("nothing")) {
                QVERIFY(QFile::rename(beside, book.path()));
            }
        }

        cursor->editNote(QStringLiteral("after"));
        if (refusal.isEmpty()) {
            QVERIFY(cursor->flushNote());
            QCOMPARE(book.storedNote(1), stored);
            // The other notes shown are those of the file now there.
            cursor->setAbsolutePosition(3);
            QCOMPARE(cursor->note(), book.storedNote(4));
            return;
        }
        QString error;
        QVERIFY(!cursor->flushNote(&error));
        QVERIFY(cursor->hasPendingNote());
        QVERIFY2(error.contains(refusal), qPrintable(error));
        if (change.startsWith(QLatin1String("other book")))
            QCOMPARE(book.storedNote(1), QString());
        if (change == QLatin1String("empty file"))
            QCOMPARE(QFileInfo(book.path()).size(), 0); // left as it was

        // The book back at its place takes the note.
        QFile::remove(book.path());
        QVERIFY(QFile::rename(backup, book.path()));
        QVERIFY(cursor->flushNote());
        QVERIFY(!cursor->hasPendingNote());
        QCOMPARE(book.storedNote(1), QStringLiteral("after"));
    }

    // The note on the section the reader sees stays the one shown when the
    // book's file is replaced: an edit of it is merged with the new file's,
    // not written over it.
    void shownNoteIsMergedAfterAReplacement()
    {
        BookFixture book(smallBook());
        auto cursor = openCursor(book);
        const QString backup = book.folder() + QStringLiteral("/backup.mdb");
        QVERIFY(QFile::copy(book.path(), backup));
        {
            Database elsewhere(backup, Database::Mode::ReadWrite);
            elsewhere.exec("UPDATE tblMain SET note = 'four, as the other machine has it' WHERE ID = 4");
        }
        // A note on section 1 waits while the book is away; the reader goes on to section 4.
        QVERIFY(QFile::remove(book.path()));
        cursor->editNote(QStringLiteral("first"));
        QVERIFY(!cursor->flushNote());
        cursor->setAbsolutePosition(3);
        QCOMPARE(cursor->note(), QStringLiteral("A note on four."));

        QVERIFY(QFile::rename(backup, book.path()));
        QVERIFY(cursor->flushNote());
        QCOMPARE(book.storedNote(1), QStringLiteral("first"));
        QCOMPARE(cursor->note(), QStringLiteral("A note on four.")); // as the box shows it
        cursor->editNote(QStringLiteral("A note on four, and mine."));
        QVERIFY(cursor->flushNote());
        QCOMPARE(book.storedNote(4),
            QStringLiteral("four, as the other machine has it\r\n\r\nA note on four, and mine."));
    }

    // A note goes to its own record and to no other; when that cannot be done
    // the write fails, is reported, and the text stays pending.
    void noteWriteMustHitOneRecord_data()
    {
        QTest::addColumn<QByteArray>("setup");
        QTest::addColumn<QByteArray>("change");
        const QByteArray table(
            "CREATE TABLE tblMain (ID INTEGER%1, page INTEGER NOT NULL, body TEXT, "
            "note TEXT, roman TEXT); INSERT INTO tblMain VALUES (1, 1, 'one', NULL, NULL); "
            "INSERT INTO tblMain VALUES (%2, 1, 'two', 'theirs', NULL)");
        QTest::newRow("record deleted by another program")
            << QByteArray(table).replace("%1", " PRIMARY KEY").replace("%2", "2")
            << QByteArray("DELETE FROM tblMain WHERE ID = 1");
        QTest::newRow("record ID shared with another record")
            << QByteArray(table).replace("%1", "").replace("%2", "1") << QByteArray();
    }

    void noteWriteMustHitOneRecord()
    {
        QFETCH(QByteArray, setup);
        QFETCH(QByteArray, change);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vorlend.mdb"));
        {
            Database db(path, Database::Mode::Create);
            db.exec(setup.constData());
        }
        RecordCursor cursor;
        cursor.setDatabaseName(path);
        cursor.refresh();
        QCOMPARE(cursor.recordCount(), 2);
        if (!change.isEmpty()) {
            Database other(path, Database::Mode::ReadWrite);
            other.exec(change.constData());
        }
        QSignalSpy failed(&cursor, &RecordCursor::noteWriteFailed);
        cursor.editNote(QStringLiteral("mine"));
        cursor.moveNext();
        QCOMPARE(failed.count(), 1);
        QVERIFY(!failed.first().first().toString().isEmpty());
        QVERIFY(cursor.hasPendingNote());
        QString error;
        QVERIFY(!cursor.flushNote(&error));
        QVERIFY(!error.isEmpty());

        Database check(path, Database::Mode::ReadOnly);
        Statement read = check.prepare("SELECT note FROM tblMain WHERE body = 'two'");
        QVERIFY(read.step());
        QCOMPARE(QString::fromUtf8(read.columnText(0)), QStringLiteral("theirs")); // the other record's note
    }

    void notABook_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("schema");
        QTest::newRow("plain text") << QByteArray("just some text, not a database\n") << QByteArray();
        QTest::newRow("empty file") << QByteArray() << QByteArray();
        QTest::newRow("no tblMain") << QByteArray() << QByteArray("CREATE TABLE other (x)");
        QTest::newRow("columns missing")
            << QByteArray() << QByteArray("CREATE TABLE tblMain (ID INTEGER, page INTEGER)");
        QTest::newRow("record ID beyond a whole number")
            << QByteArray()
            << QByteArray("CREATE TABLE tblMain (ID INTEGER PRIMARY KEY, page INTEGER NOT NULL, body TEXT, "
                          "note TEXT, roman TEXT); INSERT INTO tblMain VALUES (1, 1, 'one', NULL, NULL); "
                          "INSERT INTO tblMain VALUES (4294967297, 1, 'two', NULL, NULL)");
    }

    void notABook()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, schema);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vorlend.mdb"));
        if (!schema.isEmpty()) {
            Database db(path, Database::Mode::Create);
            db.exec(schema.constData());
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const QByteArray before = [&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }();

        RecordCursor cursor;
        cursor.setDatabaseName(path);
        try {
            cursor.refresh();
            QFAIL("a file that is not a book was opened");
        } catch (const BookError& error) {
            QVERIFY2(
                error.message().contains(QFileInfo(path).absoluteFilePath()), qPrintable(error.message()));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("vorlend.mdb") });
    }

    void missingFileIsNotCreated()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vorlend.mdb"));
        RecordCursor cursor;
        cursor.setDatabaseName(path);
        QVERIFY_THROWS_EXCEPTION(BookError, cursor.refresh());
        QVERIFY(!QFile::exists(path));
    }

    void operationDuringLoad_data();
    void operationDuringLoad();
    void walkingPastTheFirstRowsWaitsOnce();
    void findsStepOverTheBookOnceItsPairsAreKnown();
    void notesFoldedRowForRow();
    void noteEditedDuringLoadIsKept();
    void loadThatFailsLaterIsReported();
    void loadBehindAShutGate_data();
    void loadBehindAShutGate();

    // Records found ahead of a refresh are taken by that refresh alone: the
    // same source, on the same book, reading no note (a note may change
    // between the reader's pause and OK).
    void preparedSourceIsTakenOnlyWhereItStillHolds()
    {
        BookFixture book(smallBook());
        auto cursor = openCursor(book);
        const QString unity = QStringLiteral("SELECT * FROM tblMain WHERE body LIKE \"*unity*\"");
        const QString first = QStringLiteral("SELECT * FROM tblMain WHERE body LIKE \"*Section 1*\"");

        cursor->prepareRecordSource(unity);
        QVERIFY(cursor->isPrepared(unity));
        QVERIFY(!cursor->isPrepared(first));
        QCOMPARE(cursor->recordCount(), 12); // nothing moved yet
        cursor->setRecordSource(unity);
        cursor->refresh();
        QVERIFY(!cursor->isPrepared(unity));
        QCOMPARE(cursor->recordCount(), 2);
        QCOMPARE(cursor->id(), 3);

        cursor->prepareRecordSource(unity);
        cursor->setRecordSource(first);
        cursor->refresh();
        QVERIFY(!cursor->isPrepared(unity));
        QCOMPARE(cursor->recordCount(), 4); // 1, 10, 11, 12

        const QString noted = QStringLiteral("SELECT * FROM tblMain WHERE note LIKE \"*written now*\"");
        cursor->setRecordSource(QStringLiteral("tblMain"));
        cursor->refresh();
        cursor->prepareRecordSource(noted);
        QVERIFY(!cursor->isPrepared(noted));
        cursor->moveNext();
        cursor->editNote(QStringLiteral("Written now."));
        cursor->setRecordSource(noted);
        cursor->refresh();
        QCOMPARE(cursor->recordCount(), 1);
        QCOMPARE(cursor->id(), 2);

        // A source that does not parse is left for its refresh to report.
        const QString malformed = QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*[b-a]*'");
        cursor->prepareRecordSource(malformed);
        QVERIFY(!cursor->isPrepared(malformed));
        cursor->setRecordSource(malformed);
        QVERIFY_THROWS_EXCEPTION(CriteriaError, cursor->refresh());

        // What was found in one book is not another's.
        BookFixture other(BookFixture::numbered(5));
        cursor->setRecordSource(QStringLiteral("tblMain"));
        cursor->refresh();
        cursor->prepareRecordSource(unity);
        cursor->setDatabaseName(other.path());
        QVERIFY(!cursor->isPrepared(unity));
        cursor->setRecordSource(unity);
        cursor->refresh();
        QCOMPARE(cursor->recordCount(), 0);
    }
    void nothingIsPreparedBeforeTheBookIsRead();

    // A book opened ahead is the table of the next cursor that opens the
    // same file, and of that one alone; a file that is not a book is opened
    // ahead in silence and refused when a cursor opens it.
    void openedAheadIsTakenByTheNextOpenOfThatBook()
    {
        BookFixture book(smallBook());
        BookFixture other(smallBook());
        std::weak_ptr<const BookTable> ahead = BookTable::openAhead(book.path());
        QVERIFY(!ahead.expired());
        auto first = openCursor(book);
        QCOMPARE(first->table(), ahead.lock().get());
        auto second = openCursor(book);
        QVERIFY(second->table() != first->table());
        QCOMPARE(second->recordCount(), 12);

        // Another book opened meanwhile lets the one opened ahead go.
        ahead = BookTable::openAhead(book.path());
        QVERIFY(!ahead.expired());
        auto elsewhere = openCursor(other);
        QVERIFY(ahead.expired());
        QCOMPARE(elsewhere->recordCount(), 12);

        QTemporaryDir dir;
        const QString notABook = dir.filePath(QStringLiteral("vorlend.mdb"));
        QFile file(notABook);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("just some text, not a database\n");
        file.close();
        QVERIFY(BookTable::openAhead(notABook).expired());
        RecordCursor cursor;
        cursor.setDatabaseName(notABook);
        QVERIFY_THROWS_EXCEPTION(BookError, cursor.refresh());
    }

    void sharedTableSeesNotes()
    {
        BookFixture book(smallBook());
        auto main = openCursor(book);
        RecordCursor feast;
        feast.shareTable(*main);
        feast.setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*unity*'"));
        feast.refresh();
        QCOMPARE(feast.recordCount(), 2);
        QCOMPARE(feast.databaseName(), book.path());
        main->moveLast();
        QCOMPARE(feast.id(), 3); // each cursor keeps its own position

        // The reader's note is written by the cursor the note box hears, so
        // that a merge or a failed write reaches the reader: not by a
        // refresh or a move of the other.
        main->findFirst(QStringLiteral("ID = 4"));
        main->editNote(QStringLiteral("typed in the main window"));
        {
            Database elsewhere(book.path(), Database::Mode::ReadWrite);
            elsewhere.exec("UPDATE tblMain SET note = 'from another copy' WHERE ID = 4");
        }
        QSignalSpy merged(main.get(), &RecordCursor::noteMerged);
        feast.refresh();
        feast.moveNext();
        feast.findFirst(QStringLiteral("ID = 3"));
        QVERIFY(main->hasPendingNote());
        QCOMPARE(book.storedNote(4), QStringLiteral("from another copy"));
        QVERIFY(main->flushNote());
        QCOMPARE(merged.count(), 1);
        QCOMPARE(book.storedNote(4), QStringLiteral("from another copy\r\n\r\ntyped in the main window"));
    }
};

void TestRecordCursor::operationDuringLoad_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("expectedId"); // where the cursor stands after it
    QTest::addColumn<int>("expectedCount");
    QTest::newRow("move last") << "last" << 300 << 300;
    QTest::newRow("record count") << "count" << 1 << 300;
    QTest::newRow("find beyond the first rows") << "find" << 250 << 300;
    QTest::newRow("find last") << "findLast" << 300 << 300;
    QTest::newRow("find with no match") << "nothing" << 1 << 300;
    QTest::newRow("query") << "query" << 250 << 1;
    QTest::newRow("absolute position beyond") << "position" << 201 << 300;
    QTest::newRow("absolute position past the end") << "pastEnd" << 300 << 300;
    QTest::newRow("page search") << "page" << 199 << 300;
}

void TestRecordCursor::operationDuringLoad()
{
    QFETCH(QString, operation);
    QFETCH(int, expectedId);
    QFETCH(int, expectedCount);
    BookFixture book(longBook());
    BookTable::LoadHold hold;
    WaitWatch watch(hold);
    auto cursor = openCursor(book);
    // The first page stands without the rest of the book.
    QVERIFY(!cursor->table()->isComplete());
    QCOMPARE(cursor->id(), 1);
    QVERIFY(!cursor->eof() && !cursor->bof());
    QCOMPARE(cursor->body(), QStringLiteral("Section 1 text."));
    QCOMPARE(watch.waits, 0);

    QSignalSpy moved(cursor.get(), &RecordCursor::reposition);
    if (operation == QLatin1String("last"))
        cursor->moveLast();
    else if (operation == QLatin1String("count"))
        QCOMPARE(cursor->recordCount(), expectedCount);
    else if (operation == QLatin1String("find"))
        cursor->findNext(QStringLiteral("body LIKE '*pearl*'"));
    else if (operation == QLatin1String("findLast"))
        cursor->findLast(QStringLiteral("page = 150"));
    else if (operation == QLatin1String("nothing"))
        cursor->findNext(QStringLiteral("body LIKE '*nowhere at all*'"));
    else if (operation == QLatin1String("query")) {
        cursor->setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*Pearl*'"));
        cursor->refresh();
    } else if (operation == QLatin1String("position"))
        cursor->setAbsolutePosition(200);
    else if (operation == QLatin1String("pastEnd"))
        cursor->setAbsolutePosition(5000);
    else if (operation == QLatin1String("page"))
        cursor->findFirst(QStringLiteral("page = 100"));

    QCOMPARE(watch.waits, 1);
    QVERIFY(watch.hourglass);
    QVERIFY(!watch.indicated); // and taken down again
    QVERIFY(cursor->table()->isComplete());
    QCOMPARE(moved.count(), operation == QLatin1String("count") ? 0 : 1);
    QCOMPARE(cursor->id(), expectedId);
    QCOMPARE(cursor->noMatch(), operation == QLatin1String("nothing"));
    QCOMPARE(cursor->recordCount(), expectedCount);
}

void TestRecordCursor::walkingPastTheFirstRowsWaitsOnce()
{
    BookFixture book(longBook());
    BookTable::LoadHold hold;
    WaitWatch watch(hold);
    auto cursor = openCursor(book);
    const CursorBookmark start = cursor->bookmark();
    QStringList bodies;
    while (!cursor->eof()) {
        bodies << cursor->body();
        cursor->moveNext();
    }
    QCOMPARE(watch.waits, 1);
    QCOMPARE(bodies.size(), 300);
    QCOMPARE(bodies.at(63), QStringLiteral("Section 64 text."));
    QCOMPARE(bodies.at(64), QStringLiteral("Section 65 text.")); // the first row of the rest
    QCOMPARE(bodies.at(249), QStringLiteral("A PEARL of great price."));
    QCOMPARE(bodies.last(), QStringLiteral("Section 300 text."));
    cursor->movePrevious();
    QCOMPARE(cursor->id(), 300);
    QCOMPARE(cursor->page(), 150);
    // A position saved before the rest came in still holds.
    cursor->setBookmark(start);
    QCOMPARE(cursor->id(), 1);
}

// Once the rest of the book is in, its pairs are summed up on a core of its
// own, and the finds that follow use them and find what they found before.
void TestRecordCursor::findsStepOverTheBookOnceItsPairsAreKnown()
{
    BookFixture book(longBook());
    auto cursor = openCursor(book);
    QCOMPARE(cursor->recordCount(), 300);
    const FoldedColumn& bodies = cursor->table()->folded(BookField::Body);
    QTRY_VERIFY_WITH_TIMEOUT(bodies.hasPairSummary(), 10000);
    cursor->findFirst(QStringLiteral("body LIKE '*pearl of*'"));
    QCOMPARE(cursor->id(), 250);
    cursor->findNext(QStringLiteral("body LIKE '*zqx*'"));
    QVERIFY(cursor->noMatch());
    QCOMPARE(cursor->id(), 250);
    cursor->findLast(QStringLiteral("body LIKE '*section 29*'"));
    QCOMPARE(cursor->id(), 299);
    cursor->findPrevious(QStringLiteral("body LIKE '*Section 1 text*'"));
    QCOMPARE(cursor->id(), 1);
}

// The notes are folded into a column of their own on the first note search,
// one entry a section whether it has a note or not, so that a hit stands at
// its section's row: notes at both ends, side by side and beyond ASCII.
void TestRecordCursor::notesFoldedRowForRow()
{
    auto sections = BookFixture::numbered(300);
    const std::map<int, QString> notes { { 0, QStringLiteral("First one") }, { 5, QStringLiteral("Sixth") },
        { 6, QStringLiteral("Seventh, ÆGIR") }, { 299, QStringLiteral("The last") } };
    for (const auto& [row, note] : notes)
        sections[size_t(row)].note = note;
    BookFixture book(sections);
    auto cursor = openCursor(book);
    QCOMPARE(cursor->recordCount(), 300);
    const FoldedColumn& folded = cursor->table()->folded(BookField::Note);
    QCOMPARE(folded.rowCount(), 300);
    for (int row = 0; row < 300; ++row) {
        const auto note = notes.find(row);
        QCOMPARE(folded.text(row), note == notes.end() ? QByteArray() : note->second.toUtf8());
    }
    cursor->findFirst(QStringLiteral("note LIKE '*ægir*'"));
    QCOMPARE(cursor->id(), 7);
    cursor->findLast(QStringLiteral("note LIKE '*e*'"));
    QCOMPARE(cursor->id(), 300);
}

// Finding ahead never waits for the rest of the book: it is done once the
// book is read.
void TestRecordCursor::nothingIsPreparedBeforeTheBookIsRead()
{
    BookFixture book(longBook());
    BookTable::LoadHold hold;
    WaitWatch watch(hold);
    auto cursor = openCursor(book);
    const QString pearl = QStringLiteral("SELECT * FROM tblMain WHERE body LIKE \"*pearl*\"");
    cursor->prepareRecordSource(pearl);
    QVERIFY(!cursor->isPrepared(pearl));
    QCOMPARE(watch.waits, 0);
    hold.release();
    QTRY_VERIFY(cursor->table()->isComplete());
    cursor->prepareRecordSource(pearl);
    QVERIFY(cursor->isPrepared(pearl));
    cursor->setRecordSource(pearl);
    cursor->refresh();
    QCOMPARE(cursor->recordCount(), 1);
    QCOMPARE(cursor->id(), 250);
}

void TestRecordCursor::noteEditedDuringLoadIsKept()
{
    BookFixture book(longBook());
    BookTable::LoadHold hold;
    auto cursor = openCursor(book);
    cursor->moveNext();
    cursor->moveNext();
    QCOMPARE(cursor->note(), QStringLiteral("Kept from the start."));
    cursor->editNote(QStringLiteral("Written while the book was still being read."));
    hold.release();
    // The rest comes in on its own once the event loop runs.
    QTRY_VERIFY(cursor->table()->isComplete());
    QCOMPARE(cursor->note(), QStringLiteral("Written while the book was still being read."));
    QVERIFY(cursor->hasPendingNote());
    cursor->findFirst(QStringLiteral("note LIKE '*still being*'"));
    QCOMPARE(cursor->id(), 3);
    cursor->moveLast();
    QVERIFY(!cursor->hasPendingNote());
    QCOMPARE(book.storedNote(3), QStringLiteral("Written while the book was still being read."));
}

void TestRecordCursor::loadThatFailsLaterIsReported()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vorlend.mdb"));
    {
        Database db(path, Database::Mode::Create);
        db.exec("CREATE TABLE tblMain (ID INTEGER PRIMARY KEY, page INTEGER NOT NULL, body TEXT, note TEXT, "
                "roman TEXT)");
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                "INSERT INTO tblMain SELECT i, 1, 'Section ' || i, NULL, NULL FROM n");
        db.exec("INSERT INTO tblMain VALUES (4294967297, 2, 'beyond', NULL, NULL)");
    }
    RecordCursor cursor;
    QSignalSpy failed(&cursor, &RecordCursor::loadFailed);
    cursor.setDatabaseName(path);
    cursor.refresh(); // the first rows are sound
    QCOMPARE(cursor.id(), 1);
    QTRY_COMPARE(failed.count(), 1);
    const QString message = failed.first().first().toString();
    QVERIFY2(message.contains(QFileInfo(path).absoluteFilePath()), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("4294967297")), qPrintable(message));
    // What was read stays usable; nothing waits for ever.
    QCOMPARE(cursor.recordCount(), 64);
    cursor.moveLast();
    QCOMPARE(cursor.id(), 64);
    QCOMPARE(failed.count(), 1);
}

void TestRecordCursor::loadBehindAShutGate_data()
{
    QTest::addColumn<QString>("then");
    QTest::newRow("the gate opens") << "open";
    QTest::newRow("a caller needs the whole book") << "count";
    QTest::newRow("the book is closed first") << "close";
}

// Start-up keeps the rest of the book unread until the first page is shown;
// nothing that needs it may wait for ever, and nothing may be lost.
void TestRecordCursor::loadBehindAShutGate()
{
    QFETCH(QString, then);
    BookFixture book(longBook());
    auto gate = std::make_unique<BookTable::LoadGate>();
    auto cursor = openCursor(book);
    QCOMPARE(cursor->id(), 1);
    QTest::qWait(100); // ample for this book to be read, were the load let run
    QVERIFY(!cursor->table()->isComplete());

    if (then == QLatin1String("open")) {
        gate->open();
        QTRY_VERIFY(cursor->table()->isComplete());
        QCOMPARE(cursor->recordCount(), 300);
    } else if (then == QLatin1String("count")) {
        QCOMPARE(cursor->recordCount(), 300);
        cursor->findFirst(QStringLiteral("body LIKE '*pearl*'"));
        QCOMPARE(cursor->id(), 250);
    } else {
        QElapsedTimer closing;
        closing.start();
        cursor.reset(); // the worker behind the gate is let go, not waited for
        QVERIFY(closing.elapsed() < 2000);
    }
    gate.reset();
}

CORVESSA_TEST(TestRecordCursor)
#include "tst_cursor.moc"
