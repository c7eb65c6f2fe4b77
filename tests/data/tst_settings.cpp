// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsRescue.h"
#include "SettingsStore.h"
#include "TestMain.h"
#include "Unwritable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Checks how the program's settings file is read, written and rescued, by putting raw bytes on
// disk, running SettingsStore or SettingsRescue on them and comparing the outcome. Loaded and
// saved settings are flattened by describe() to "Key=text" lines, while storedLines() and
// storedText() read the file through a plain QSettings, so the store is not its own witness. Most
// tests take a fresh path from newPath(), which matters because QSettings shares its parsed copy
// of a file within a process. Tests that lock a file or folder gather their results first, unlock
// it, and then check.
const QString kCommunity = QStringLiteral("The Local Spiritual Assembly of the Bah\u00e1'\u00eds of ");

// Every stored value as the program writes it, one "Key=text" line per key in writing order, so a
// failed comparison names the key that differs.
QStringList describe(const StoredSettings& s)
{
    // The result is ten display and community lines, then four for each bookmark slot. The key
    // spellings here are the written ones, so roundTripEveryKey() can compare these lines with the
    // keys found in the file.
    const DisplaySettings& d = s.display;
    // A true flag is stored as -1 and not 1, while ViewNote below is stored as the words True and
    // False. A hand-written 1 for FontBold therefore shows up here as "FontBold=-1".
    auto flag = [](bool b) { return b ? QStringLiteral("-1") : QStringLiteral("0"); };
    QStringList lines {
        QStringLiteral("ForeColor=%1").arg(d.ForeColor),
        QStringLiteral("BackColor=%1").arg(d.BackColor),
        QStringLiteral("FontName=") + d.FontName,
        QStringLiteral("FontSize=%1").arg(d.FontSize),
        QStringLiteral("FontBold=") + flag(d.FontBold),
        QStringLiteral("FontItalic=") + flag(d.FontItalic),
        QStringLiteral("ParagraphsPerPage=%1").arg(d.ParagraphsPerPage),
        QStringLiteral("NoteHeight=%1").arg(d.NoteHeight),
        QStringLiteral("ViewNote=") + (d.ViewNote ? QStringLiteral("True") : QStringLiteral("False")),
        QStringLiteral("Communityname=") + s.communityName,
    };
    for (int n = 0; n < kBookmarkSlots; ++n) {
        const BookmarkSlot& slot = s.bookmarks[n];
        // The slot's text is appended after arg() has run, so a "%1" inside a description is not
        // taken for a place marker.
        lines << QStringLiteral("BookMarkText%1=").arg(n) + slot.Text
              << QStringLiteral("BookMarkSection%1=").arg(n) + slot.Section
              << QStringLiteral("BookMarkPage%1=").arg(n) + slot.Page
              << QStringLiteral("BookMarkID%1=").arg(n) + slot.ID;
    }
    return lines;
}

// The keys of the file's section and their texts, read without the store's case rule.
QStringList storedLines(const QString& path)
{
    QSettings raw(path, QSettings::IniFormat);
    // Keys of other sections stay out of the result, since childKeys() lists the current group
    // alone.
    raw.beginGroup(QStringLiteral("Settings"));
    QStringList lines;
    const QStringList keys = raw.childKeys();
    // An unquoted comma makes QSettings return a string list, and toString() on a list of several
    // items is empty. Text with commas therefore matches here only if it was written in quotes.
    for (const QString& key : keys)
        lines << key + QLatin1Char('=') + raw.value(key).toString();
    return lines;
}

// An absent key and an empty one both come back as an empty string. Where the difference matters,
// the caller has to show by storedLines() that the key exists.
QString storedText(const QString& path, const QString& key)
{
    QSettings raw(path, QSettings::IniFormat);
    return raw.value(QStringLiteral("Settings/") + key).toString();
}

// Creates missing parent folders and replaces whatever the file held. The QtTest checks return
// from a function without a value, so this one must be void; by default a failure is recorded but
// ends only this helper, and the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    // A missing file, a folder at the path and an empty file all give an empty array.
    // unwritableFileReported() relies on this for the kinds where no file exists before or after
    // the save.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A hand-written section holding a valid, non-default text for every value the store reads.
QList<QPair<QString, QString>> handWrittenKeys()
{
    // Forecolor and CommunityName are spelled differently here from the names describe() prints,
    // which badStoredValues() has to allow for. Because the values are not defaults, a key that
    // falls back to its default or is skipped stands out in the comparison.
    return {
        { "FontName", "Arial" },
        { "FontSize", "20" },
        { "FontBold", "-1" },
        { "FontItalic", "-1" },
        { "ParagraphsPerPage", "7" },
        { "Forecolor", "65280" },
        { "BackColor", "255" },
        { "NoteHeight", "900" },
        { "ViewNote", "False" },
        { "CommunityName", "Haifa community" },
        { "BookMarkText0", "Psalm 23" },
        { "BookMarkSection0", "23" },
        { "BookMarkPage0", "31" },
        { "BookMarkID0", "612" },
        { "BookMarkText9", "kept in slot nine" },
        { "BookMarkSection9", "150" },
        { "BookMarkPage9", "305" },
        { "BookMarkID9", "2461" },
    };
}

// The same values as handWrittenKeys(), in the form LoadSettings() should produce; the two must be
// changed together. Slots not set here keep the values of a new StoredSettings, matching keys that
// the hand-written section leaves out.
StoredSettings handWrittenSettings()
{
    StoredSettings s;
    s.display.FontName = QStringLiteral("Arial");
    s.display.FontSize = 20;
    s.display.FontBold = true;
    s.display.FontItalic = true;
    s.display.ParagraphsPerPage = 7;
    s.display.ForeColor = 65280;
    s.display.BackColor = 255;
    s.display.NoteHeight = 900;
    s.display.ViewNote = false;
    s.communityName = QStringLiteral("Haifa community");
    s.bookmarks[0] = { "Psalm 23", "23", "31", "612" };
    s.bookmarks[9] = { "kept in slot nine", "150", "305", "2461" };
    return s;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private:
    // The folder and what the tests put in it are removed when this object is destroyed. That
    // works only if permissions taken away during a test have been given back by then.
    QTemporaryDir m_dir;
    // Shared by newPath() and unwritableFileReported(), and raised before use, so the first path
    // lies under run1. A number must not be used twice: firstRunDefaults() expects the folder to
    // be missing, and a reused name could meet QSettings' cached content.
    int m_fileNumber = 0;

    // A fresh file in a folder that does not exist yet; QSettings caches files by name within a run.
    QString newPath()
    {
        return m_dir.filePath(QStringLiteral("run%1/vorlend/vorlend.ini").arg(++m_fileNumber));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Must run before any test asks for a standard location.
        // defaultPathIsTheUserConfigFolder() deletes the config folder and everything in it, and
        // without test mode that would be the user's real one.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    void firstRunDefaults_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("exists");
        // This row and the next hold the same empty bytes; the second column decides whether a
        // file is created at all.
        QTest::newRow("no file, no folder") << QByteArray() << false;
        QTest::newRow("empty file") << QByteArray() << true;
        QTest::newRow("keys of another section")
            << QByteArray("[Other]\nFontSize=30\nViewNote=False\n") << true;
    }
    void firstRunDefaults()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, exists);
        const QString path = newPath();
        if (exists)
            writeFile(path, file);

        StoredSettings loaded;
        // LoadSettings() has to overwrite what the object held: if it left fields alone when their
        // keys are missing, the 99 and the slot text would survive into the checks below.
        loaded.display.FontSize = 99; // whatever was held before, the defaults come back
        loaded.bookmarks[2].Text = QStringLiteral("left over");
        SettingsStore(path).LoadSettings(loaded);

        const DisplaySettings& d = loaded.display;
        QCOMPARE(d.FontName, QStringLiteral("Times New Roman"));
        // QCOMPARE needs the same type on both sides, hence the qint16 around the literal here and
        // in the checks below.
        QCOMPARE(d.FontSize, qint16(12));
        QCOMPARE(d.FontBold, false);
        QCOMPARE(d.FontItalic, false);
        QCOMPARE(d.ParagraphsPerPage, qint16(4));
        QCOMPARE(d.ForeColor, OleColor(0xFFFFFF));
        QCOMPARE(d.BackColor, OleColor(0xFF0000));
        QCOMPARE(d.NoteHeight, qint16(500));
        QCOMPARE(d.ViewNote, true);
        QCOMPARE(loaded.communityName, kCommunity);
        // Tests the trailing blank apart from the constant, so trimming both the default and
        // kCommunity would still fail.
        QVERIFY(loaded.communityName.endsWith(QLatin1Char(' ')));
        for (const BookmarkSlot& slot : loaded.bookmarks) {
            QVERIFY(slot.Text.isEmpty() && slot.Section.isEmpty());
            QVERIFY(slot.Page.isEmpty() && slot.ID.isEmpty());
        }
        // Reading never creates the file or its folder.
        QCOMPARE(QFileInfo::exists(path), exists);
        // The folder follows the same flag as the file, because writeFile() makes both and
        // newPath() makes neither.
        QCOMPARE(QFileInfo::exists(QFileInfo(path).absolutePath()), exists);
    }

    void defaultPathIsTheUserConfigFolder()
    {
        const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/vorlend/vorlend.ini");
        QCOMPARE(SettingsStore::defaultPath(), expected);
        // Clears what an earlier run may have left. A failing check returns before the removal at
        // the end, so that one alone is not enough.
        QDir(QFileInfo(expected).absolutePath()).removeRecursively();

        // The store is made without a path here, so the save and load below go through the default
        // location and create its folder.
        SettingsStore store;
        QCOMPARE(store.path(), expected);
        StoredSettings changed;
        changed.display.FontSize = 30;
        QVERIFY2(store.SaveSettings(changed), qPrintable(store.errorString()));
        StoredSettings loaded;
        store.LoadSettings(loaded);
        QCOMPARE(loaded.display.FontSize, qint16(30));
        QDir(QFileInfo(expected).absolutePath()).removeRecursively();
    }

    void roundTripEveryKey_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::newRow("first-run values") << false;
        QTest::newRow("every value changed, note pane off") << true;
    }
    void roundTripEveryKey()
    {
        QFETCH(bool, changed);
        // A new StoredSettings already holds the first-run values, so the unchanged row saves it
        // as it is.
        StoredSettings saved;
        if (changed) {
            DisplaySettings& d = saved.display;
            d.FontName = QStringLiteral("Noto Serif \u0391\u03b8\u03ae\u03bd\u03b1");
            // The largest size that is taken: badStoredValues() expects 513 to fall back to 12. In
            // the same way 10 sections per page and a note height of 32767 are the upper ends, and
            // the colours 0 and 0xFFFFFF are the two ends of their range.
            d.FontSize = 512;
            d.FontBold = true;
            d.FontItalic = true;
            d.ParagraphsPerPage = 10;
            d.ForeColor = 0;
            d.BackColor = 0xFFFFFF;
            d.NoteHeight = 32767;
            d.ViewNote = false;
            saved.communityName = QStringLiteral(
                "The Local Spiritual Assembly of the Bah\u00e1'\u00eds of \u0141\u00f3d\u017a ");
            // Texts that an INI file or QSettings could read as something else: commas make lists,
            // a leading @ marks a stored variant, and unquoted outer blanks are trimmed. The list
            // is indexed by slot, so it needs at least kBookmarkSlots entries.
            const QStringList tricky {
                QStringLiteral("Psalm 23, the shepherd; \"still waters\""),
                QStringLiteral("@Variant(not a variant)"),
                QStringLiteral("  leading and trailing blanks  "),
                QString(), // emptied below
                QStringLiteral("back\\slash = equals # hash"),
                QStringLiteral("Bah\u00e1'u'll\u00e1h \u2014 \u201cquoted\u201d"),
                QStringLiteral("tab\there"),
                QStringLiteral("[not a section]"),
                QStringLiteral("0"),
                QStringLiteral("slot nine, held from an earlier store"),
            };
            for (int n = 0; n < kBookmarkSlots; ++n) {
                // The numbers differ from slot to slot, so values that land in the wrong slot are
                // noticed. Slot 0 gets "10 ", "1" and "7", and slot 9 gets "19 ", "271" and "907";
                // the blank after the section must survive too.
                saved.bookmarks[n] = { tricky[n], QString::number(n + 10) + QLatin1Char(' '),
                    QString::number(n * 30 + 1), QString::number(n * 100 + 7) };
            }
            // An emptied slot that still has an ID: its empty texts have to be written as keys as
            // well, or the comparison with the file below comes up short.
            saved.bookmarks[3] = { QString(), QString(), QString(), QStringLiteral("-1") };
        }

        const QString path = newPath();
        SettingsStore store(path);
        QVERIFY2(store.SaveSettings(saved), qPrintable(store.errorString()));
        QVERIFY(store.errorString().isEmpty());

        StoredSettings loaded;
        SettingsStore(path).LoadSettings(loaded);
        QCOMPARE(describe(loaded), describe(saved));

        // The file holds exactly the written names, every slot included, with the texts as written.
        QStringList expected = describe(saved);
        // Both lists are sorted because childKeys() does not give the keys in the order describe()
        // uses.
        expected.sort();
        QStringList stored = storedLines(path);
        stored.sort();
        QCOMPARE(stored, expected);
        const QString bold = changed ? QStringLiteral("-1") : QStringLiteral("0");
        // Spells out the stored text of the flags instead of taking it from describe(), so a wrong
        // spelling shared by describe() and the store would not pass.
        QCOMPARE(storedText(path, QStringLiteral("FontBold")), bold);
        QCOMPARE(storedText(path, QStringLiteral("FontItalic")), bold);
        QCOMPARE(storedText(path, QStringLiteral("ViewNote")),
            changed ? QStringLiteral("False") : QStringLiteral("True"));
        if (changed) {
            QCOMPARE(storedText(path, QStringLiteral("BookMarkID3")), QStringLiteral("-1"));
            // A missing key would read as empty too, but the comparison of the whole section above
            // has already shown that the key is there.
            QCOMPARE(storedText(path, QStringLiteral("BookMarkText3")), QString());
        }
    }

    // The longest descriptions the bookmark boxes take (32767 characters),
    // of the characters that take the most room in the file, are read back
    // at the next start: the file is not taken for a damaged one.
    void longestDescriptionsReadBack()
    {
        StoredSettings saved;
        // The largest description takes 32767 * 3 = 98301 bytes in UTF-8. That must stay under the
        // length at which a line counts as damage, for which unreadableFileRules_data() has a row
        // over 256 KiB.
        const QString wide(32767, QChar(0x7D93)); // three bytes each in UTF-8
        const QString escaped(32767, QChar(0x01)); // written as an escape
        for (int n = 0; n < kBookmarkSlots; ++n)
            saved.bookmarks[n] = { n % 2 ? escaped : wide, QStringLiteral("1 "), QStringLiteral("1"),
                QString::number(n + 1) };
        const QString path = newPath();
        QVERIFY2(SettingsStore(path).SaveSettings(saved), "the settings could not be saved");
        SettingsStore next(path);
        // The same order as at a start of the program: the file is checked first and loaded
        // afterwards. An empty message means the file was accepted and stays where it is.
        QCOMPARE(next.setAsideIfUnreadable(), QString());
        StoredSettings loaded;
        next.LoadSettings(loaded);
        QCOMPARE(describe(loaded), describe(saved));
    }

    void keysDifferingInCase_data()
    {
        // Each row gives a key as found in the file, its text, and the one spelling under which
        // the store must write it back.
        QTest::addColumn<QString>("handKey");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("writtenKey");
        QTest::newRow("Forecolor by hand") << "Forecolor"
                                           << "255"
                                           << "ForeColor";
        QTest::newRow("ForeColor as written") << "ForeColor"
                                              << "255"
                                              << "ForeColor";
        QTest::newRow("Communityname from the wizard") << "Communityname"
                                                       << "Akka community "
                                                       << "Communityname";
        QTest::newRow("CommunityName as read") << "CommunityName"
                                               << "Akka community "
                                               << "Communityname";
        QTest::newRow("FONTSIZE shouted") << "FONTSIZE"
                                          << "30"
                                          << "FontSize";
        QTest::newRow("viewnote lower case") << "viewnote"
                                             << "False"
                                             << "ViewNote";
        QTest::newRow("bookmarkid5 lower case") << "bookmarkid5"
                                                << "77"
                                                << "BookMarkID5";
    }
    void keysDifferingInCase()
    {
        QFETCH(QString, handKey);
        QFETCH(QString, text);
        QFETCH(QString, writtenKey);
        const QString path = newPath();
        // The text is put in quotes so that the blank at the end of "Akka community " is not
        // trimmed by QSettings. The second section repeats the name Forecolor to show that tidying
        // up spellings stops at the section's edge.
        writeFile(path,
            "[Settings]\nBackColor=0\n" + handKey.toUtf8() + "=\"" + text.toUtf8()
                + "\"\n[Other]\nForecolor=keep me\n");

        SettingsStore store(path);
        StoredSettings loaded;
        store.LoadSettings(loaded);
        QCOMPARE(loaded.display.BackColor, OleColor(0));
        // Saves exactly what was loaded, so a text that changes between reading and writing can
        // only have been changed by the store.
        QVERIFY2(store.SaveSettings(loaded), qPrintable(store.errorString()));

        // Written back under its written name, in one spelling only, with the text that was read.
        QStringList spellings;
        for (const QString& line : storedLines(path)) {
            const QString key = line.section(QLatin1Char('='), 0, 0);
            // Compares without regard to case so that an old spelling left beside the new one is
            // collected too. The list would then have two entries and differ from the single line
            // expected below.
            if (key.compare(writtenKey, Qt::CaseInsensitive) == 0)
                spellings << line;
        }
        QCOMPARE(spellings, QStringList { writtenKey + QLatin1Char('=') + text });
        QCOMPARE(storedText(path, QStringLiteral("BackColor")), QStringLiteral("0"));
        // Another section is none of the store's business.
        QSettings raw(path, QSettings::IniFormat);
        QCOMPARE(raw.value(QStringLiteral("Other/Forecolor")).toString(), QStringLiteral("keep me"));
    }

    void saveCommunityNameWritesOnlyThatKey()
    {
        const QString path = newPath();
        writeFile(path, "[Settings]\nCommunityName=Old name\nFontSize=30\n");
        SettingsStore store(path);
        const QString name
            = QStringLiteral("The Local Spiritual Assembly of the Bah\u00e1'\u00eds of Haifa ");
        QVERIFY2(store.saveCommunityName(name), qPrintable(store.errorString()));

        // The old spelling CommunityName must be gone and FontSize untouched. Two lines in total
        // also show that no defaults were written for the keys the file lacked.
        QCOMPARE(storedLines(path), (QStringList { QStringLiteral("Communityname=") + name, "FontSize=30" }));
        StoredSettings loaded;
        SettingsStore(path).LoadSettings(loaded);
        QCOMPARE(loaded.communityName, name);
        QCOMPARE(loaded.display.FontSize, qint16(30));

        // The first save on a new machine creates the file with that key alone.
        const QString fresh = newPath();
        QVERIFY(SettingsStore(fresh).saveCommunityName(name));
        QCOMPARE(storedLines(fresh), QStringList { QStringLiteral("Communityname=") + name });
    }

    void badStoredValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("stored"); // the raw line's text, as a hand or another program left it
        QTest::addColumn<QString>("loaded"); // the value as the program writes it back

        // Rows named "taken" hold values that must be accepted, often at the edge of a range; the
        // others must give the default. An empty or blank font name counts as bad, while an empty
        // community name further down is kept.
        QTest::newRow("font name empty") << "FontName" << QByteArray("") << "Times New Roman";
        QTest::newRow("font name blanks") << "FontName" << QByteArray("\"   \"") << "Times New Roman";
        QTest::newRow("font size abc") << "FontSize" << QByteArray("abc") << "12";
        QTest::newRow("font size empty") << "FontSize" << QByteArray("") << "12";
        QTest::newRow("font size 0") << "FontSize" << QByteArray("0") << "12";
        QTest::newRow("font size negative") << "FontSize" << QByteArray("-3") << "12";
        QTest::newRow("font size 513") << "FontSize" << QByteArray("513") << "12";
        // A number that does not fit the field's 16 bits is refused as a whole, as are fractions,
        // hex and lists; nothing is rounded or partly read.
        QTest::newRow("font size beyond 16 bits") << "FontSize" << QByteArray("65548") << "12";
        QTest::newRow("font size fraction") << "FontSize" << QByteArray("12.5") << "12";
        QTest::newRow("font size hex") << "FontSize" << QByteArray("0x10") << "12";
        QTest::newRow("font size list") << "FontSize" << QByteArray("14, 16") << "12";
        QTest::newRow("font size 1 taken") << "FontSize" << QByteArray("1") << "1";
        QTest::newRow("font size padded taken") << "FontSize" << QByteArray("\" 14 \"") << "14";
        QTest::newRow("bold word") << "FontBold" << QByteArray("yes") << "0";
        // Cut to 16 bits, 70000 would become 4464, which is not zero and would pass for true. The
        // row expects the default, 0.
        QTest::newRow("bold beyond 16 bits") << "FontBold" << QByteArray("70000") << "0";
        QTest::newRow("bold 1 taken as true") << "FontBold" << QByteArray("1") << "-1";
        QTest::newRow("bold 0 taken") << "FontBold" << QByteArray("0") << "0";
        QTest::newRow("italic True taken") << "FontItalic" << QByteArray("True") << "-1";
        QTest::newRow("italic garbage") << "FontItalic" << QByteArray("-1x") << "0";
        QTest::newRow("sections per page 0") << "ParagraphsPerPage" << QByteArray("0") << "4";
        QTest::newRow("sections per page 11") << "ParagraphsPerPage" << QByteArray("11") << "4";
        QTest::newRow("sections per page 99") << "ParagraphsPerPage" << QByteArray("99") << "4";
        QTest::newRow("sections per page 1 taken") << "ParagraphsPerPage" << QByteArray("1") << "1";
        QTest::newRow("sections per page 10 taken") << "ParagraphsPerPage" << QByteArray("10") << "10";
        // 2^24 is one more than 0xFFFFFF, the largest colour accepted. The default text colour is
        // that same 0xFFFFFF, which describe() prints as 16777215; the default back colour
        // 0xFF0000 appears as 16711680.
        QTest::newRow("text colour 2^24") << "Forecolor" << QByteArray("16777216") << "16777215";
        QTest::newRow("text colour -1") << "Forecolor" << QByteArray("-1") << "16777215";
        QTest::newRow("text colour system colour") << "Forecolor" << QByteArray("-2147483640") << "16777215";
        QTest::newRow("text colour black taken") << "Forecolor" << QByteArray("0") << "0";
        QTest::newRow("back colour beyond 32 bits") << "BackColor" << QByteArray("99999999999") << "16711680";
        QTest::newRow("back colour hex") << "BackColor" << QByteArray("&HFF0000") << "16711680";
        QTest::newRow("back colour white taken") << "BackColor" << QByteArray("16777215") << "16777215";
        QTest::newRow("note height 0") << "NoteHeight" << QByteArray("0") << "500";
        QTest::newRow("note height negative") << "NoteHeight" << QByteArray("-700") << "500";
        QTest::newRow("note height 32768") << "NoteHeight" << QByteArray("32768") << "500";
        QTest::newRow("note height 32767 taken") << "NoteHeight" << QByteArray("32767") << "32767";
        QTest::newRow("view note maybe") << "ViewNote" << QByteArray("maybe") << "True";
        QTest::newRow("view note 2") << "ViewNote" << QByteArray("2") << "True";
        QTest::newRow("view note empty") << "ViewNote" << QByteArray("") << "True";
        QTest::newRow("view note FALSE taken") << "ViewNote" << QByteArray("FALSE") << "False";
        QTest::newRow("view note 0 taken") << "ViewNote" << QByteArray("0") << "False";
        QTest::newRow("view note -1 taken") << "ViewNote" << QByteArray("-1") << "True";
        QTest::newRow("community name empty taken") << "CommunityName" << QByteArray("") << "";
        // Without quotes QSettings splits this into "Psalm 23" and "the shepherd". The store must
        // give back one text with the comma and blank in place.
        QTest::newRow("description with a bare comma")
            << "BookMarkText0" << QByteArray("Psalm 23, the shepherd") << "Psalm 23, the shepherd";
        // Bookmark fields are plain text to the store, so even an ID that is no number comes back
        // unchanged.
        QTest::newRow("bookmark id text taken") << "BookMarkID0" << QByteArray("abc") << "abc";
    }
    void badStoredValues()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, stored);
        QFETCH(QString, loaded);

        QByteArray bytes = "[Settings]\n";
        // Swaps in the row's text for one key and keeps the rest. The row must spell its key as
        // handWrittenKeys() does, or nothing is replaced. For "font size abc" the file says
        // FontSize=abc among good values, and FontSize=12 is expected, not the hand-written 20.
        for (const auto& [name, text] : handWrittenKeys())
            bytes += name.toUtf8() + '=' + (name == key ? stored : text.toUtf8()) + '\n';
        const QString path = newPath();
        writeFile(path, bytes);

        StoredSettings settings;
        SettingsStore(path).LoadSettings(settings);

        // Only the row's key differs from the hand-written values; every key after it still loads.
        QStringList expected = describe(handWrittenSettings());
        // Rows use the hand-written spelling, but describe() prints the written one, so the two
        // names that differ are translated before the search.
        const QString writtenKey = key == QLatin1String("Forecolor") ? QStringLiteral("ForeColor")
            : key == QLatin1String("CommunityName")                  ? QStringLiteral("Communityname")
                                                                     : key;
        qsizetype at = 0;
        while (at < expected.size() && !expected[at].startsWith(writtenKey + QLatin1Char('=')))
            ++at;
        // Stops a row whose key matches no line, before the index is used past the end of the
        // list.
        QVERIFY(at < expected.size());
        expected[at] = writtenKey + QLatin1Char('=') + loaded;
        QCOMPARE(describe(settings), expected);
    }

    // QSettings reports FormatError for such a file even after it has rewritten it cleanly.
    void unparsableFileIsRewritten()
    {
        const QString path = newPath();
        writeFile(path, "[Settings]\nFontSize=20\nthis line has no equals sign\nForecolor=255\n");
        SettingsStore store(path);
        StoredSettings saved;
        saved.display.NoteHeight = 900;
        QVERIFY2(store.SaveSettings(saved), qPrintable(store.errorString()));
        // Shows that the stray line is really gone from the bytes, which a reader that skips such
        // lines could not tell. The old FontSize=20 is replaced as well, by the value in the saved
        // settings.
        QVERIFY(!readFile(path).contains("no equals sign"));

        StoredSettings loaded;
        SettingsStore(path).LoadSettings(loaded);
        QCOMPARE(describe(loaded), describe(saved));
    }

    void unwritableFileReported_data()
    {
        QTest::addColumn<QString>("kind");
        // The second column is compared as text in the test body, and kinds beginning with
        // "read-only" share a branch there, so a new kind has to keep to that wording.
        QTest::newRow("folder cannot be created: a file is in the way") << "parent is a file";
        QTest::newRow("a folder where the file should be") << "path is a folder";
        QTest::newRow("read-only file") << "read-only file";
        QTest::newRow("read-only file QSettings cannot parse") << "read-only unparsable file";
        QTest::newRow("read-only folder, no file yet") << "read-only folder";
    }
    void unwritableFileReported()
    {
        QFETCH(QString, kind);
        const QString base = m_dir.filePath(QStringLiteral("locked%1").arg(++m_fileNumber));
        QString path = base + QStringLiteral("/vorlend/vorlend.ini");
        QString locked; // given its write permission back at the end
        QByteArray before;

        if (kind == QLatin1String("parent is a file")) {
            QDir().mkpath(base);
            writeFile(base + QStringLiteral("/vorlend"), "not a folder");
        } else if (kind == QLatin1String("path is a folder")) {
            // Makes a folder with the ini file's own name, so the parent folder exists but the
            // file cannot be opened for writing.
            QVERIFY(QDir().mkpath(path));
        } else if (kind.startsWith(QLatin1String("read-only"))) {
            before = kind == QLatin1String("read-only unparsable file")
                ? QByteArray("[Settings]\nFontSize=20\nthis line has no equals sign\n")
                : QByteArray("[Settings]\nFontSize=20\n");
            if (kind == QLatin1String("read-only folder")) {
                QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
                locked = QFileInfo(path).absolutePath();
                // No file exists in this case, and readFile() gives an empty array for a missing
                // file, so the expected bytes are empty too.
                before.clear();
            } else {
                writeFile(path, before);
                locked = path;
            }
            // Some accounts and file systems ignore the permission, and a save would then rightly
            // succeed, so the row is skipped instead of failing.
            if (!setUnwritable(locked, true))
                QSKIP("this file system cannot make a file or folder unwritable");
        }

        SettingsStore store(path);
        StoredSettings settings;
        settings.display.FontSize = 30;
        const bool saved = store.SaveSettings(settings);
        // The message is copied before the second save, because that call sets its own error.
        const QString error = store.errorString();
        const bool nameSaved = store.saveCommunityName(QStringLiteral("Haifa"));
        const QByteArray after = readFile(path);
        // The lock is lifted before any check, since a failing check returns at once and would
        // leave a folder that m_dir cannot delete.
        if (!locked.isEmpty())
            setUnwritable(locked, false);

        QVERIFY(!saved);
        QVERIFY(!nameSaved);
        // The message must name what is in the way: the file called vorlend when it blocks the
        // folder, otherwise the ini path itself. The path is compared in the platform's own
        // separators.
        QVERIFY2(error.contains(QDir::toNativeSeparators(
                     kind == QLatin1String("parent is a file") ? base + QStringLiteral("/vorlend") : path)),
            qPrintable(error));
        QVERIFY(!store.errorString().isEmpty());
        QCOMPARE(after, before); // the old file is left whole
    }

    void errorClearedBySuccessfulSave()
    {
        const QString base = m_dir.filePath(QStringLiteral("blocked"));
        writeFile(base, "a file in the way");
        // The path runs through a plain file, so its folder cannot be made. Once that file is
        // removed below, the same store object succeeds, which shows that it holds on to neither
        // the failure nor the old message.
        SettingsStore blocked(base + QStringLiteral("/vorlend.ini"));
        QVERIFY(!blocked.SaveSettings(StoredSettings {}));
        QVERIFY(!blocked.errorString().isEmpty());

        QVERIFY(QFile::remove(base));
        QVERIFY2(blocked.SaveSettings(StoredSettings {}), qPrintable(blocked.errorString()));
        QVERIFY(blocked.errorString().isEmpty());
    }

    // Which files are kept as they are, and what is carried over from the others.
    void unreadableFileRules_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem"); // empty: kept as it is
        QTest::addColumn<QByteArray>("carried");
        // Carrying over normalises: the comment line stays, CR LF becomes LF and blank lines are
        // dropped. None of this counts as a problem, so the file itself is not touched.
        QTest::newRow("sound, CR LF and a comment")
            << QByteArray("; mine\r\n[Settings]\r\nFontSize=12\r\n\r\n") << QString()
            << QByteArray("; mine\n[Settings]\nFontSize=12\n");
        QTest::newRow("UTF-8 text is text")
            << QByteArray("[Settings]\nCommunityname=K\xC3\xB6ln\n") << QString()
            << QByteArray("[Settings]\nCommunityname=K\xC3\xB6ln\n");
        QTest::newRow("a byte-order mark, as Windows editors write")
            << QByteArray("\xEF\xBB\xBF[Settings]\r\nForeColor=255\r\n") << QString()
            << QByteArray("[Settings]\nForeColor=255\n");
        QTest::newRow("a byte-order mark before a damaged file")
            << QByteArray("\xEF\xBB\xBF[Settings]\nthis is prose\nForeColor=255\n")
            << QStringLiteral("not settings") << QByteArray("[Settings]\nForeColor=255\n");
        // The mark is skipped at the very start of a file only. Here it forms the key of a later
        // line, and that line is dropped like the prose before it.
        QTest::newRow("a byte-order mark that begins a later line")
            << QByteArray("prose\n\xEF\xBB\xBF=\n[Settings]\nFontSize=9\n") << QStringLiteral("not settings")
            << QByteArray("[Settings]\nFontSize=9\n");
        // The single byte F6 is not valid UTF-8, so the file is read as Latin-1, where it is an o
        // with two dots, and carried over as the two bytes C3 B6.
        QTest::newRow("Latin-1 carried as UTF-8")
            << QByteArray("[Settings]\nCommunityname=K\xF6ln\n") << QStringLiteral("another code page")
            << QByteArray("[Settings]\nCommunityname=K\xC3\xB6ln\n");
        // The length is given because the NUL would otherwise end the text early: 11 bytes for the
        // section line, 16 for the font name line with its NUL and 12 for the last line make 39.
        QTest::newRow("a NUL drops its line")
            << QByteArray("[Settings]\nFontName=Ar\0ial\nFontSize=10\n", 39)
            << QStringLiteral("bytes that are not text") << QByteArray("[Settings]\nFontSize=10\n");
        QTest::newRow("a line that is no setting")
            << QByteArray("[Settings]\nthis is prose\nViewNote=True\n") << QStringLiteral("not settings")
            << QByteArray("[Settings]\nViewNote=True\n");
        // "Big=" and 270000 letters make the 270004 bytes named in the message, over the limit of
        // 262144. The last line has no line end, and the carried copy adds one.
        QTest::newRow("a line over 256 KiB")
            << QByteArray("[Settings]\nBig=") + QByteArray(270000, 'z') + "\nFontSize=9"
            << QStringLiteral("a line of 270004 bytes") << QByteArray("[Settings]\nFontSize=9\n");
        // Empty carried bytes mean that the exact result is not compared for this row; the test
        // still requires the carried copy to be free of problems.
        QTest::newRow("quotes and backslashes QSettings cannot parse")
            << QByteArray("[Settings\nFontSize=\"12\nViewNote===\n\\\\\n") << QStringLiteral("not settings")
            << QByteArray();
        // 11 + 4400000 bytes exceed 4 MiB, which is 4194304. The excess is blank lines, so the
        // carried copy shrinks to the section line.
        QTest::newRow("over 4 MiB") << QByteArray("[Settings]\n") + QByteArray(4400000, '\n')
                                    << QStringLiteral("far more than settings take")
                                    << QByteArray("[Settings]\n");
    }
    void unreadableFileRules()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        QFETCH(QByteArray, carried);
        const QString found = SettingsRescue::problemOf(bytes);
        // With no problem expected, any message fails; otherwise it is enough that the message
        // contains the row's words.
        QVERIFY2(problem.isEmpty() ? found.isEmpty() : found.contains(problem), qPrintable(found));
        if (!carried.isEmpty())
            QCOMPARE(SettingsRescue::carriedOver(bytes), carried);
        // What is carried over must itself pass the check, or the rescued file would be set aside
        // again at the next start.
        QVERIFY(SettingsRescue::problemOf(SettingsRescue::carriedOver(bytes)).isEmpty());
        // Nor does QSettings find fault with it, so the next start keeps it.
        QTemporaryDir dir;
        const QString again = dir.filePath(QStringLiteral("vorlend.ini"));
        writeFile(again, SettingsRescue::carriedOver(bytes));
        QSettings parsed(again, QSettings::IniFormat);
        parsed.allKeys();
        QCOMPARE(parsed.status(), QSettings::NoError);
        // A damaged file has no sound original to compare with, so the rest applies to the kept
        // files alone.
        if (!problem.isEmpty())
            return;
        // A file kept as it is reads as its carried copy does.
        // (The check comes first: QSettings keeps what it parsed of a file.)
        const QString kept = dir.filePath(QStringLiteral("kept.ini"));
        writeFile(kept, bytes);
        QCOMPARE(SettingsStore(kept).setAsideIfUnreadable(), QString());
        // The check must not rewrite a file it accepts: its line ends, comments and byte-order
        // mark stay byte for byte.
        QCOMPARE(readFile(kept), bytes);
        QSettings original(kept, QSettings::IniFormat);
        QCOMPARE(original.allKeys(), parsed.allKeys());
        for (const QString& key : parsed.allKeys())
            QCOMPARE(original.value(key), parsed.value(key));
    }

    // Where the file cannot be moved aside it is left alone, and the run's
    // settings are not saved over it.
    void unreadableFileThatCannotMove()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("vorlend.ini"));
        const QByteArray bytes("[Settings]\nCommunityname=K\xF6ln\n");
        writeFile(ini, bytes);
        // Renaming a file needs write permission on its folder, so the folder is locked and not
        // the file.
        if (!setUnwritable(dir.path(), true))
            QSKIP("this file system cannot make the folder read-only");
        SettingsStore store(ini);
        const QString message = store.setAsideIfUnreadable();
        // Uses the same store object on purpose: the refusal to save depends on the failed move
        // just before. Giving the folder its permission back comes next, ahead of the checks on
        // the results.
        const bool saved = store.SaveSettings(StoredSettings {});
        QVERIFY(setUnwritable(dir.path(), false));
        QVERIFY2(message.contains(QStringLiteral("could not be moved aside")), qPrintable(message));
        QVERIFY(!saved);
        QVERIFY(store.errorString().contains(QStringLiteral("left as it is")));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        // Hidden files are listed too, so a temporary or half-made copy left behind by the failed
        // move or the refused save would be found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "vorlend.ini" });
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the moc output has to be included after
// it, as the last line does; without it the code behind Q_OBJECT would be missing when linking.
CORVESSA_TEST(TestSettings)
#include "tst_settings.moc"
