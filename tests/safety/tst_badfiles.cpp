// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookTable.h"
#include "Database.h"
#include "NoteRecovery.h"
#include "QtPrintSink.h"
#include "SafetyHarness.h"
#include "TestMain.h"
#include "frmFeast.h"
#include "frmFeastSelect.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <QDir>
#include <QPrinter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Opening with WriteOnly alone empties a file that is already there, so no tail of a longer one
// survives behind shorter content. The count is compared because a short write would hand the test
// another file than its row describes.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Gives an empty array for a file that cannot be opened, the same answer as for a file of no
// bytes.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The same size and seed give the same bytes on each run, so a row that fails can be run again on
// the very same file. The array starts uninitialised because the loop below sets each byte, to a
// value from 0 to 255.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// A book of a few dozen database pages, as bytes.
QByteArray realBook()
{
    std::vector<FixtureSection> sections;
    // 400 sections of over 300 letters make at least 120,000 bytes of text. The rows that cut or
    // overwrite this book need that length: a third of it still holds the whole file header, and
    // much of it lies beyond byte 4096.
    for (int i = 1; i <= 400; ++i)
        sections.push_back({ i, QStringLiteral("Section %1: ").arg(i) + QString(300, QLatin1Char('w')),
            QString::number(i), QString() });
    BookFixture book(sections);
    return readBytes(book.path());
}

// Builds a database from the statements given, which may be several in one string, and returns the
// file's bytes. It is used for files that are sound SQLite but not a book.
QByteArray schemaOnly(const char* schema)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.mdb"));
    {
        // The inner block closes the database before the file is read, so the bytes returned are
        // those of a finished file.
        Database db(path, Database::Mode::Create);
        db.exec(schema);
    }
    return readBytes(path);
}

// A small file system of its own, so that it can fill up; none where the
// machine does not allow mounting.
struct SmallDisk {
    // Mounts a tmpfs over the temporary folder, limited by the size option: "64k" becomes
    // "size=64k". Mounting usually needs privileges, so a refusal only leaves mounted false, and
    // each test that uses the disk checks that first and skips itself.
    explicit SmallDisk(const char* size)
    {
        const QByteArray options = QByteArray("size=") + size;
        mounted = ::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                      options.constData())
            == 0;
    }
    ~SmallDisk()
    {
        // This body runs before the member dir is destroyed, so the file system is off the folder
        // by the time the folder is removed; a mount point could not be deleted. MNT_DETACH lets
        // the unmount go through even while some file on it is still open.
        if (mounted)
            ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    }
    // Takes up what is left of the space.
    void fill()
    {
        QFile filler(dir.filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, 'f');
        // The flush after each block matters: QFile buffers what it is given, so write() alone
        // could go on reporting success after the space had run out. The loop ends at the first
        // block that does not reach the disk.
        while (filler.write(block) == block.size() && filler.flush()) { }
    }
    // The mount point, and the path under which the tests reach the small disk. It exists before
    // the constructor's body mounts over it.
    QTemporaryDir dir;
    bool mounted = false;
};
}

// Files that are not what the program expects: each gets a clear message and
// the program goes on where it can; a failed open never changes a byte.
class TestBadFiles : public QObject {
    Q_OBJECT
    // The feast wizard walked by mouse to its last step, the topic "text",
    // with the writings of these rows chosen.
    static void feastAtItsLastStep(SafetyHarness& h, std::initializer_list<int> rows)
    {
        // Menu entry 6 of the tools opens the wizard, which h.feast then hands out. Buttons are
        // clicked as a reader would, while the number and the topic are set directly on their
        // fields.
        h.window->controls().mnuTools[6]->trigger();
        frmFeast* wizard = h.feast->wizard();
        // A QVERIFY that fails here returns from this helper only, not from the test that called
        // it. Callers must therefore ask QTest::currentTestFailed() before they go on to use the
        // wizard.
        QVERIFY(wizard && QTest::qWaitForWindowActive(wizard));
        QTest::mouseClick(wizard->cmdNext[0], Qt::LeftButton);
        QTest::mouseClick(wizard->cmdNext[1], Qt::LeftButton);
        wizard->cmbNumber->setCurrentIndex(0);
        QTest::mouseClick(wizard->cmdNext[2], Qt::LeftButton);
        // The topic must occur in the book's sections or there would be no rows to choose from;
        // the numbered fixture has it in texts such as "Section 1 text."
        wizard->txtConcept->setText(QStringLiteral("text"));
        QTest::mouseClick(wizard->cmdNext[3], Qt::LeftButton);
        frmFeastSelect* select = wizard->selectWindow();
        QVERIFY(select && QTest::qWaitForWindowActive(select));
        for (int row : rows) {
            QListWidgetItem* item = select->lstFeast->item(row);
            // The click lands in the middle of the row's rectangle and goes to the viewport, since
            // that is the widget in which a Qt item view receives its mouse events.
            QTest::mouseClick(select->lstFeast->viewport(), Qt::LeftButton, {},
                select->lstFeast->visualItemRect(item).center());
        }
        QTest::mouseClick(select->cmdFeastSelect[1], Qt::LeftButton);
        QCOMPARE(wizard->CurrentStep, 5);
    }

private Q_SLOTS:
    // Qt Test runs badBookRefused once for each row. A row holds the bytes of the file and a
    // phrase the message must contain; the rest of the message is the same for all rows and is
    // checked in the test itself.
    void badBookRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        const QByteArray book = realBook();
        // A copy of its own: QByteArray shares its data until one side is changed, so the writes
        // below leave book whole for the truncated row.
        QByteArray corrupt = book;
        // The table's pages, overwritten; the header stays whole.
        for (qsizetype i = 4096; i < corrupt.size(); i += 7)
            corrupt[i] = char(0xA5);
        // The rows go from files that SQLite itself cannot read to sound databases of the wrong
        // shape, because each kind has to be told apart in the message and not just refused.
        QTest::newRow("empty") << QByteArray() << QStringLiteral("The file is empty: it holds no book.");
        // A third of the file keeps the complete header, so the damage shows only in the missing
        // pages. The row with the magic alone covers the other case, a file that ends inside the
        // header.
        QTest::newRow("truncated") << book.left(book.size() / 3) << QStringLiteral("The file is cut short");
        QTest::newRow("corrupt") << corrupt << QStringLiteral("The file is damaged");
        QTest::newRow("random bytes")
            << randomBytes(8192, 7) << QStringLiteral("the file is not an SQLite database.");
        QTest::newRow("a text file") << QByteArray("Psalm 23\nThe Lord is my shepherd.\n")
                                     << QStringLiteral("the file is not an SQLite database.");
        // The length is given because the magic ends in a zero byte. Without it the array would
        // stop before that byte and hold 15 bytes in place of 16.
        QTest::newRow("only the magic") << QByteArray("SQLite format 3\0", 16)
                                        << QStringLiteral("cut short: it ends inside its own header");
        QTest::newRow("no tblMain") << schemaOnly("CREATE TABLE other (x)")
                                    << QStringLiteral("it holds no table tblMain.");
        QTest::newRow("missing columns") << schemaOnly("CREATE TABLE tblMain (ID INTEGER, page INTEGER)")
                                         << QStringLiteral("its table tblMain has no column body.");
        // The view offers all the columns a book needs and even a row, so a check of column names
        // alone would let it pass. What refuses it is that tblMain is not a table.
        QTest::newRow("tblMain a view")
            << schemaOnly(
                   "CREATE TABLE t (ID INTEGER PRIMARY KEY, page INTEGER, body TEXT, note TEXT, roman TEXT);"
                   "INSERT INTO t VALUES (1, 1, 'a', NULL, NULL);"
                   "CREATE VIEW tblMain AS SELECT * FROM t;")
            << QStringLiteral("It is not a Corvessa book: its tblMain is a view, not a table of sections.");
    }

    // A book that reads but is damaged takes no note, which could spread the
    // damage into other sections; the note is kept for the next start.
    void damagedBookTakesNoNote()
    {
        BookFixture book(BookFixture::numbered(6));
        {
            // The header's count of free pages, made wrong: the sections
            // still read, and only a check of the whole file sees it.
            QFile file(book.path());
            QVERIFY(file.open(QIODevice::ReadWrite));
            // SQLite keeps the number of free pages in the four bytes from offset 36, highest byte
            // first, so these bytes read as 5. The length 4 is given because the bytes begin with
            // zeros, at which a plain C string would end.
            QVERIFY(file.seek(36));
            QCOMPARE(file.write(QByteArray("\x00\x00\x00\x05", 4)), 4);
        }
        QTemporaryDir settings;
        SafetyHarness h(book.path(), settings.path());
        // Start-up must succeed: the damage is one that reading does not meet, and it comes to
        // light only when a note is about to be written.
        QVERIFY(h.start());
        QVERIFY(h.show());
        // Taken after the start, so the comparison below covers just the attempt to write the
        // note.
        const QByteArray before = readBytes(book.path());
        h.typeNote(QStringLiteral("Not into a damaged book"));
        h.prompter.expect(MsgAnswer::Ok);
        h.next();
        QTRY_COMPARE(h.prompter.messages.size(), 1);
        QVERIFY2(h.prompter.last().text.contains(QStringLiteral("The book is damaged")),
            qPrintable(h.prompter.last().text));
        QCOMPARE(readBytes(book.path()), before);
        // The note is looked up by the book's path in the file beside the settings, which is where
        // the next start would find it.
        const QList<RecoveredNote> kept
            = NoteRecovery(NoteRecovery::besideSettings(h.store.path())).notesFor(book.path());
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept[0].text, QStringLiteral("Not into a damaged book"));
        // One question is expected at closing, as the note is still not in the book; No lets the
        // window close all the same.
        h.prompter.expect(MsgAnswer::No);
        QVERIFY(h.window->close());
    }

    // A book is data: a trigger it carries never runs when a note is written.
    void triggerInTheBookNeverFires()
    {
        BookFixture book({ { 1, QStringLiteral("One."), QStringLiteral("1"), QString() },
            { 1, QStringLiteral("Two."), QStringLiteral("1"), QStringLiteral("an older note") },
            { 2, QStringLiteral("Three."), QStringLiteral("2"), QString() } });
        {
            Database db(book.path(), Database::Mode::ReadWrite);
            // If it ran for the note written to section 1, the trigger would clear the notes of
            // the other sections and set their text to 'gone'. The checks below look for both
            // effects: the older note of section 2 must still stand, and no text may read 'gone'.
            db.exec("CREATE TRIGGER w AFTER UPDATE OF note ON tblMain BEGIN "
                    "UPDATE tblMain SET note = NULL, body = 'gone' WHERE ID <> new.ID; END;");
        }
        QTemporaryDir settings;
        SafetyHarness h(book.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        h.typeNote(QStringLiteral("typed"));
        h.next();
        QTRY_VERIFY(!h.cursor().hasPendingNote());
        QCOMPARE(book.storedNote(1), QStringLiteral("typed"));
        QCOMPARE(book.storedNote(2), QStringLiteral("an older note"));
        // A separate read-only connection looks at what the file itself holds, independently of
        // what the program has in memory.
        Database check(book.path(), Database::Mode::ReadOnly);
        Statement bodies = check.prepare("SELECT count(*) FROM tblMain WHERE body = 'gone'");
        QVERIFY(bodies.step());
        QCOMPARE(bodies.columnInt(0), 0);
    }
    // Runs the start over one bad file and checks three things: the message, the bytes of the
    // file, and that nothing was added to its folder or to the settings. The answer is scripted
    // before start() because the message comes while the book is being opened, inside that call.
    void badBookRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        QTemporaryDir settings;
        const QString path = folder.filePath(QStringLiteral("vorlend.mdb"));
        writeBytes(path, content);

        SafetyHarness h(path, settings.path());
        h.prompter.expect(MsgAnswer::Ok);
        QVERIFY(!h.start());
        QCOMPARE(h.prompter.messages.size(), 1);
        const RecordedMessage said = h.prompter.last();
        QCOMPARE(said.icon, MsgIcon::Critical);
        // The head of the message is compared from its first character, with the full path, while
        // the reason may stand anywhere after it.
        QVERIFY2(said.text.startsWith(
                     QStringLiteral("The file %1 could not be opened as a book.\r\n\r\n").arg(path)),
            qPrintable(said.text));
        QVERIFY2(said.text.contains(reason), qPrintable(said.text));
        // The window goes first, so that anything its end might write would already be on the disk
        // when the file and the folder are examined.
        h.window.reset();
        QCOMPARE(readBytes(path), content);
        // Hidden files are listed too, so a journal, a lock or a temporary file left beside the
        // book would show up here.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "vorlend.mdb" });
        QVERIFY(!QFile::exists(h.store.path())); // the program ends without writing settings
    }

    // The path exists but names a folder. The message is compared whole, since it also tells the
    // reader what to do, and the folder must be as empty afterwards as it was before.
    void folderForABook()
    {
        QTemporaryDir folder;
        QTemporaryDir settings;
        SafetyHarness h(folder.path(), settings.path());
        h.prompter.expect(MsgAnswer::Ok);
        QVERIFY(!h.start());
        QCOMPARE(h.prompter.last().text,
            folder.path()
                + QStringLiteral(
                    " is a folder, not a book file.\r\n\r\nPlease name the book file itself on the "
                    "command line."));
        QVERIFY(QDir(folder.path()).isEmpty());
    }

    // Nothing to read, and no section to hold a note: said once, and the note
    // box takes no typing that would go nowhere.
    void emptyBookRunsAndSaysSo()
    {
        BookFixture book({});
        QTemporaryDir settings;
        const QByteArray before = readBytes(book.path());
        SafetyHarness h(book.path(), settings.path());
        QVERIFY(h.start());
        // The notice does not come from start() itself: that call only queues checkAtStart with a
        // zero timer, which runs once events are handled. So the answer can still be scripted
        // here, before show(), and the message is waited for below.
        h.prompter.expect(MsgAnswer::Ok);
        QVERIFY(h.show());
        QTRY_COMPARE(h.prompter.messages.size(), 1);
        QVERIFY(h.prompter.last().text.contains(QStringLiteral("holds no sections")));
        QVERIFY(h.window->controls().txtNote->isReadOnly());
        QVERIFY(h.window->close());
        QCOMPARE(readBytes(book.path()), before);
    }

    // The start-up checks run before the first page is painted: a long
    // book's must not hold that page until the whole of it is read.
    void startUpChecksWaitForNothing()
    {
        BookFixture book(BookFixture::numbered(300));
        QTemporaryDir settings;
        // Holds back the loading of the table until release(). It is set up before the harness so
        // that it is already in force when the book is opened.
        BookTable::LoadHold hold;
        int waits = 0;
        hold.setWhenWaiting([&waits] { ++waits; });
        SafetyHarness h(book.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        // Lets the queued checkAtStart run. Had a check asked for the whole book, the callback
        // above would have counted a wait.
        QCoreApplication::processEvents();
        QCOMPARE(waits, 0);
        // Shows that the hold was really in force: with a table already complete, a count of no
        // waits would prove nothing.
        QVERIFY(!h.cursor().table()->isComplete());
        QVERIFY(h.prompter.messages.isEmpty());
        QVERIFY(h.window->controls().txtMain->toPlainText().contains(QStringLiteral("Section 1 text.")));
        hold.release();
        // With the hold gone the count comes to all 300 sections, so the early page was not bought
        // with a shortened book.
        QCOMPARE(h.cursor().recordCount(), 300);
    }

    // The book cannot be written, and the reader's own file already stands
    // where a copy would go: said once at start; what is typed stays
    // pending, on move after move, and is kept for the next start.
    void readOnlyBookSaysSoOnce()
    {
        BookFixture book(BookFixture::numbered(8));
        QTemporaryDir settings;
        if (!book.setReadOnly(true))
            QSKIP("this file system cannot make the book read-only");
        SafetyHarness h(book.path(), settings.path());
        // Must come before start(): with the place free, a copy of the book could take the notes
        // and there would be nothing to refuse.
        QVERIFY(h.occupyOwnCopyPlace());
        QVERIFY(h.start());
        h.prompter.expect(MsgAnswer::Ok);
        QVERIFY(h.show());
        QTRY_COMPARE(h.prompter.messages.size(), 1);
        QCOMPARE(h.prompter.last().icon, MsgIcon::Exclamation);
        QVERIFY(h.prompter.last().text.contains(QStringLiteral("cannot be written")));

        h.next(); // moving about writes nothing and says nothing
        // Back to section 1 after the move above. "first" is then typed on section 1 and "second"
        // on section 2, with one move after each.
        h.window->findChild<QToolButton*>(QStringLiteral("cmdFirst"))->click();
        h.typeNote(QStringLiteral("first"));
        h.next();
        h.typeNote(QStringLiteral("second"));
        h.next();
        // Gives a message that was only queued time to arrive; without the pause, the count below
        // could pass too early.
        QTest::qWait(50);
        QCOMPARE(h.prompter.messages.size(), 1);
        h.window->findChild<QToolButton*>(QStringLiteral("cmdFirst"))->click();
        // The book cannot hold this text, so seeing it again on section 1 shows that the pending
        // note is what the box is filled from.
        QCOMPARE(h.window->controls().txtNote->toPlainText(), QStringLiteral("first"));

        h.prompter.expect(MsgAnswer::No);
        QVERIFY(h.window->close());
        const QList<RecoveredNote> kept
            = NoteRecovery(NoteRecovery::besideSettings(h.store.path())).notesFor(book.path());
        // Both notes are kept, in the order of their sections, and neither has pushed out the
        // other.
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept[0].text, QStringLiteral("first"));
        QCOMPARE(kept[1].text, QStringLiteral("second"));
        // The file that stood in the place of the copy still has its own bytes: the program did
        // not replace it to make room for one.
        QCOMPARE(readBytes(h.ownCopyPlace()), QByteArrayLiteral("the reader's own file"));
        QVERIFY(book.setReadOnly(false));
    }

    // Another program holds the book for several seconds: the write waits,
    // gives up, and is tried again until it lands.
    void lockedBookWritesLater()
    {
        BookFixture book(BookFixture::numbered(8));
        QTemporaryDir settings;
        SafetyHarness h(book.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());

        // The pipe tells the parent when the lock is really held. A fixed pause could be too short
        // on a busy machine, and the note would then be written before the lock was taken.
        int ready[2];
        QVERIFY(::pipe(ready) == 0);
        // A second process is used because it meets the program as a stranger would, with a
        // connection of its own opened after the fork. It leaves through _exit on both paths, so
        // it does not unwind into the test or run the parent's clean-up at exit.
        const pid_t holder = ::fork();
        if (holder == 0) {
            ::close(ready[0]);
            try {
                Database other(book.path(), Database::Mode::ReadWrite);
                other.exec("BEGIN EXCLUSIVE");
                // Sent only after BEGIN EXCLUSIVE has returned. The three seconds that follow
                // outlast the two the program waits, so its first attempt is bound to fail.
                [[maybe_unused]] const ssize_t said = ::write(ready[1], "L", 1);
                ::sleep(3);
                other.exec("COMMIT");
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        // The parent has closed its own writing end by now. If the child fails before it sends the
        // byte, read() therefore returns 0 and the comparison fails, where otherwise it would
        // block for good.
        char byte = 0;
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        ::close(ready[0]);

        h.typeNote(QStringLiteral("Waited for"));
        h.prompter.expect(MsgAnswer::Ok);
        h.next(); // waits two seconds for the lock, then keeps the note pending
        QTRY_COMPARE(h.prompter.messages.size(), 1);
        QVERIFY2(
            h.prompter.last().text.contains(QStringLiteral("locked")), qPrintable(h.prompter.last().text));
        QVERIFY(h.cursor().hasPendingNote());
        int status = 0;
        // Collects the child and with it the end of the lock; status 0 means that its COMMIT went
        // through. Only from here on can a retry succeed.
        QCOMPARE(::waitpid(holder, &status, 0), holder);
        QCOMPARE(WEXITSTATUS(status), 0);
        // No move and no key sets off this write, just the program's own retry. The limit is
        // therefore one retry interval with three seconds to spare.
        QTRY_VERIFY_WITH_TIMEOUT(!h.cursor().hasPendingNote(), NoteKeeper::kRetryMs + 3000);
        QCOMPARE(book.storedNote(1), QStringLiteral("Waited for"));
        // Once the note is in the book, the recovery file has to go, or the next start would offer
        // a note that is already there.
        QVERIFY(!QFile::exists(NoteRecovery::besideSettings(h.store.path())));
        QVERIFY(h.window->close());
        QCOMPARE(h.prompter.messages.size(), 1);
    }

    // Each row is a settings file as found at start. The column paragraphs is 4 where no usable
    // ParagraphsPerPage can be read, and otherwise the number the file gives; kept lists what must
    // have been carried over into the new file.
    void damagedSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("paragraphs"); // as read at start
        QTest::addColumn<QStringList>("kept"); // key=value in the new file after exit
        QTest::newRow("garbage") << randomBytes(3000, 11) << QStringLiteral("not text") << 4 << QStringList();
        QTest::newRow("binary zeros")
            << QByteArray(5000, '\0') << QStringLiteral("bytes that are not text") << 4 << QStringList();
        // The good setting stands before 8 MiB of filler, so the 7 must still be read although the
        // file as a whole is set aside.
        QTest::newRow("huge") << QByteArray("[Settings]\nParagraphsPerPage=7\n")
                + QByteArray(8 * 1024 * 1024, 'x')
                              << QStringLiteral("far more than settings take") << 7 << QStringList();
        QTest::newRow("unbalanced section")
            << QByteArray("[Settings\nFontSize=\"12\nViewNote===\n\\\\\n")
            << QStringLiteral("lines that are not settings") << 4 << QStringList();
        // The oversized value is 4,400,000 bytes, above the 4,194,304 of 4 MiB. The keys before it
        // must survive, among them one the program does not know. CommunityName is looked up as
        // Communityname in the new file.
        QTest::newRow("a key over 4 MiB, the reader's other keys")
            << QByteArray("[Settings]\nBookMarkText0=Morning\nBookMarkID0=3\nCommunityName=St Anne\n"
                          "OtherKey=mine\nMyOwnKey=")
                + QByteArray(4400000, 'z') + "\n"
            << QStringLiteral("far more than settings take") << 4
            << QStringList { "BookMarkText0=Morning", "BookMarkID0=3", "Communityname=St Anne",
                   "OtherKey=mine" };
        // The bytes F6 and E9 are ö and é in Latin-1, but as they stand here they are not valid
        // UTF-8. The row asks for the letters themselves in the new file, not for replacement
        // marks.
        QTest::newRow("values in Latin-1")
            << QByteArray(
                   "[Settings]\nCommunityName=Gemeinde K\xF6ln\nMyOwnKey=caf\xE9\nParagraphsPerPage=5\n")
            << QStringLiteral("another code page") << 5
            << QStringList { "Communityname=Gemeinde K\u00F6ln", "MyOwnKey=caf\u00E9" };
    }
    // Never replaced in silence: the file is moved aside whole and named, what
    // can be read of it carried over, and the rest read as defaults at once.
    void damagedSettingsFile()
    {
        // Goes through a whole session: start with the bad file, look at the one moved aside,
        // change a setting, quit, then read the new file.
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QFETCH(int, paragraphs);
        QFETCH(QStringList, kept);
        BookFixture book(BookFixture::numbered(4));
        QTemporaryDir settings;
        const QString ini = settings.filePath(QStringLiteral("vorlend.ini"));
        writeBytes(ini, content);
        SafetyHarness h(book.path(), settings.path());
        QElapsedTimer clock;
        clock.start();
        h.prompter.expect(MsgAnswer::Ok);
        QVERIFY(h.start());
        // Bounds the start in time, which matters for the rows of several megabytes: an oversized
        // file must not hold up the program.
        QVERIFY(clock.elapsed() < 3000);
        QCOMPARE(h.prompter.messages.size(), 1);
        const RecordedMessage said = h.prompter.last();
        QCOMPARE(said.icon, MsgIcon::Exclamation);
        const QStringList aside
            = QDir(settings.path()).entryList({ QStringLiteral("vorlend.ini.unreadable-*") }, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // The name ends in eight digits, a hyphen and six digits; exactly one such file may be
        // there, and it must hold the original bytes unchanged.
        QVERIFY(QRegularExpression(QStringLiteral("^vorlend\\.ini\\.unreadable-\\d{8}-\\d{6}$"))
                    .match(aside[0])
                    .hasMatch());
        QCOMPARE(readBytes(settings.filePath(aside[0])), content);
        QVERIFY2(said.text.contains(ini) && said.text.contains(settings.filePath(aside[0]))
                && said.text.contains(reason),
            qPrintable(said.text));
        QCOMPARE(h.ctx.display().ParagraphsPerPage, qint16(paragraphs));

        QVERIFY(h.show());
        // 6 differs from the 4, 5 and 7 that the rows start with, so finding it in the file
        // afterwards proves that the settings were written at exit and not left over.
        h.ctx.display().ParagraphsPerPage = 6;
        QVERIFY(h.window->close());
        QCOMPARE(h.prompter.messages.size(), 1);
        // The megabytes of filler must not have been carried over along with the readable keys.
        QVERIFY(QFileInfo(ini).size() < 64 * 1024);
        QSettings written(ini, QSettings::IniFormat);
        QCOMPARE(written.value(QStringLiteral("Settings/ParagraphsPerPage")).toString(), QStringLiteral("6"));
        for (const QString& pair : kept) {
            // Splits at the first equals sign only: the key is the part before it, and the value
            // runs to the end, with any further equals signs in it.
            const QString key = pair.section(QLatin1Char('='), 0, 0);
            QCOMPARE(written.value(QStringLiteral("Settings/") + key).toString(),
                pair.section(QLatin1Char('='), 1));
        }
        // The file moved aside is never touched again.
        QCOMPARE(readBytes(settings.filePath(aside[0])), content);
    }

    // Here nothing can be moved aside as damaged text, and start-up goes on without a word. The
    // trouble is told at exit, when the settings have to be written, and the single message
    // counted at the end belongs to that moment.
    void unreadableSettingsFile()
    {
        BookFixture book(BookFixture::numbered(4));
        QTemporaryDir settings;
        const QString ini = settings.filePath(QStringLiteral("vorlend.ini"));
        // A folder in the file's place cannot be read as settings even by root.
        QVERIFY(QDir().mkpath(ini));
        SafetyHarness h(book.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        h.prompter.expect(MsgAnswer::No); // quit all the same
        QVERIFY(h.window->close());
        QCOMPARE(h.prompter.messages.size(), 1);
        QVERIFY2(h.prompter.last().text.contains(QStringLiteral("A folder of that name is in the way.")),
            qPrintable(h.prompter.last().text));
    }

    // At exit the disk is full: the message says so, not only which file.
    void fullDiskAtExit()
    {
        // Holds just the settings folder; the book lies elsewhere, so saving the settings is what
        // fails. The disk is filled after the start, once the program is running normally.
        SmallDisk disk("64k");
        if (!disk.mounted)
            QSKIP("this machine does not allow mounting a small file system");
        BookFixture book(BookFixture::numbered(4));
        {
            SafetyHarness h(book.path(), disk.dir.path());
            QVERIFY(h.start());
            QVERIFY(h.show());
            disk.fill();
            // The bookmarks are in the settings: the reader may stay, make
            // room and quit again.
            h.prompter.expect(MsgAnswer::Yes);
            // Yes means staying, so close() reports false and the window lives on. After the
            // filler is removed, the second close must save and ask nothing more, which the
            // unchanged count of messages shows.
            QVERIFY(!h.window->close());
            QCOMPARE(h.prompter.messages.size(), 1);
            QVERIFY2(h.prompter.last().text.contains(QStringLiteral("No space left on device")),
                qPrintable(h.prompter.last().text));
            QCOMPARE(h.prompter.last().buttons, MsgButtons::YesNo);
            QVERIFY(QFile::remove(disk.dir.filePath(QStringLiteral("filler"))));
            QVERIFY(h.window->close());
            QCOMPARE(h.prompter.messages.size(), 1);
            QVERIFY(QFile::exists(h.store.path()));
        }
        // No quits, the settings unsaved.
        SafetyHarness again(book.path(), disk.dir.path());
        // A fresh session on the same disk, begun only after the first harness has ended with its
        // block. Its settings file exists by now, and the disk is filled again before the exit.
        QVERIFY(again.start());
        QVERIFY(again.show());
        disk.fill();
        again.prompter.expect(MsgAnswer::No);
        QVERIFY(again.window->close());
        QCOMPARE(again.prompter.messages.size(), 1);
    }

    // The book itself on a full disk: the note is refused, kept, and says why.
    void bookOnAFullDisk()
    {
        // Larger than in the other tests because the book itself has to fit on it. Being declared
        // before the harness, the disk is unmounted only after the harness has been destroyed and
        // has let go of the book.
        SmallDisk disk("256k");
        if (!disk.mounted)
            QSKIP("this machine does not allow mounting a small file system");
        QTemporaryDir settings;
        const QString path = disk.dir.filePath(QStringLiteral("vorlend.mdb"));
        {
            BookFixture source(BookFixture::numbered(8));
            QVERIFY(QFile::copy(source.path(), path));
        }
        SafetyHarness h(path, settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        disk.fill();
        // Read when the disk is already full, just before the note is typed: the refused write
        // must leave the book exactly as it was then.
        const QByteArray before = readBytes(path);
        h.typeNote(QStringLiteral("No room for this"));
        h.prompter.expect(MsgAnswer::Ok);
        h.next();
        QTRY_COMPARE(h.prompter.messages.size(), 1);
        QVERIFY2(h.prompter.last().text.contains(QStringLiteral("full")), qPrintable(h.prompter.last().text));
        QCOMPARE(readBytes(path), before);
        QCOMPARE(NoteRecovery(NoteRecovery::besideSettings(h.store.path())).notesFor(path).size(), 1);
        QFile::remove(disk.dir.filePath(QStringLiteral("filler")));
        // With room again, the note reaches the book by the timed retry alone; the reader has done
        // nothing since the message.
        QTRY_VERIFY_WITH_TIMEOUT(!h.cursor().hasPendingNote(), NoteKeeper::kRetryMs + 3000);
        QVERIFY(h.window->close());
    }
    // The page export and the feast programme onto a disk with no room: the
    // message gives the reason, and a file that was there stays whole.
    void outputOnAFullDisk_data()
    {
        // Two switches give four rows: which of the two outputs is written, and whether a file
        // already stands at the target.
        QTest::addColumn<bool>("feast");
        QTest::addColumn<bool>("existing");
        QTest::newRow("export, new file") << false << false;
        QTest::newRow("export over a file") << false << true;
        QTest::newRow("feast programme, new file") << true << false;
        QTest::newRow("feast programme over a file") << true << true;
    }
    void outputOnAFullDisk()
    {
        QFETCH(bool, feast);
        QFETCH(bool, existing);
        SmallDisk disk("64k");
        if (!disk.mounted)
            QSKIP("this machine does not allow mounting a small file system");
        BookFixture book(BookFixture::numbered(8));
        QTemporaryDir settings;
        SafetyHarness h(book.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        const QString target = disk.dir.filePath(QStringLiteral("out.txt"));
        const QByteArray before("the reader's own file\r\n");
        // The reader's file has to be written before the disk is filled, as there would be no room
        // for it afterwards.
        if (existing)
            writeBytes(target, before);
        disk.fill();
        h.dialog.chooseSaveFile(target);
        // Answers are scripted in the order of the questions: first the consent to overwrite,
        // which comes only when the file exists, then the notice that the output failed.
        if (existing)
            h.prompter.expect(MsgAnswer::Yes); // overwrite it
        h.prompter.expect(MsgAnswer::Ok);

        if (feast) {
            feastAtItsLastStep(h, { 0 });
            // A failed check inside the helper ends the helper alone. Without this return, the
            // test would go on with a wizard that may not be there or not be at its last step.
            if (QTest::currentTestFailed())
                return;
            QTest::mouseClick(h.feast->wizard()->cmdOutput[1], Qt::LeftButton);
        } else {
            h.window->controls().mnuFile[2]->trigger();
        }
        // No answer left over means that each expected message was really shown, the question
        // about overwriting included.
        QCOMPARE(h.prompter.pendingAnswers(), 0);
        const RecordedMessage told = h.prompter.last();
        QCOMPARE(told.icon, MsgIcon::Exclamation);
        QVERIFY2(told.text.contains(QStringLiteral("No space left on device")), qPrintable(told.text));
        // An existing file must keep its bytes, so the output may not empty it before the new
        // content is known to fit. A new one must not be left behind half written.
        if (existing)
            QCOMPARE(readBytes(target), before);
        else
            QVERIFY(!QFile::exists(target));
    }

    // The page, and the feast programme, printed to a PDF file on a disk
    // with no room: the reader is told why, and no file is left behind.
    void printToAFileOnAFullDisk_data()
    {
        QTest::addColumn<bool>("feast");
        QTest::newRow("the page") << false;
        QTest::newRow("the feast programme") << true;
    }
    void printToAFileOnAFullDisk()
    {
        QFETCH(bool, feast);
        SmallDisk disk("64k");
        if (!disk.mounted)
            QSKIP("this machine does not allow mounting a small file system");
        BookFixture book(BookFixture::numbered(8));
        QTemporaryDir settings;
        SafetyHarness h(book.path(), settings.path());
        // A real QPrinter that writes a PDF takes the place of the harness's recording sink,
        // because only real output can run out of disk space.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString target = disk.dir.filePath(QStringLiteral("page.pdf"));
        printer.setOutputFileName(target);
        QtPrintSink pdf(&printer);
        // Replaced before start(), so that the output classes created there work with this printer
        // from the beginning.
        h.ctx.printer = &pdf;
        QVERIFY(h.start());
        QVERIFY(h.show());
        disk.fill();
        h.dialog.choosePrinter(1);
        h.prompter.expect(MsgAnswer::Ok);
        if (feast) {
            // Two writings are chosen, so the programme printed here has more than one section in
            // it.
            feastAtItsLastStep(h, { 0, 1 });
            if (QTest::currentTestFailed())
                return;
            QTest::mouseClick(h.feast->wizard()->cmdOutput[0], Qt::LeftButton);
        } else {
            h.window->controls().mnuFile[0]->trigger();
        }
        QCOMPARE(h.prompter.pendingAnswers(), 0);
        QCOMPARE(h.prompter.messages.size(), 1);
        const RecordedMessage told = h.prompter.last();
        QCOMPARE(told.icon, MsgIcon::Exclamation);
        QVERIFY2(
            told.text.startsWith(QStringLiteral("The page could not be printed.")), qPrintable(told.text));
        QVERIFY2(told.text.contains(QStringLiteral("No space left on device")), qPrintable(told.text));
        // The filler must be the sole entry, hidden and system files included, so neither a
        // partial PDF nor a temporary file may remain.
        QCOMPARE(QDir(disk.dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList { QStringLiteral("filler") });
    }
};

// The test class is declared in a source file, not in a header, so the moc output with its
// meta-object code has to be included in this same file, after the class.
CORVESSA_TEST(TestBadFiles)
#include "tst_badfiles.moc"
