#include "SafetyHarness.h"
#include "TestMain.h"
#include "frmAddBookMark.h"
#include "frmFeast.h"
#include "frmFeastSelect.h"
#include "frmNoteSearch.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <set>

namespace {
// What a reader may type or paste: quotes of both kinds, brackets, the
// pattern characters, NUL, what invalid UTF-8 turns into, lone surrogates,
// SQL words and comment marks, letters of either case and beyond ASCII.
const QStringList kPieces {
    QStringLiteral("'"),
    QStringLiteral("''"),
    QStringLiteral("\""),
    QStringLiteral("["),
    QStringLiteral("]"),
    QStringLiteral("[!a-c]"),
    QStringLiteral("("),
    QStringLiteral(")"),
    QStringLiteral("*"),
    QStringLiteral("?"),
    QStringLiteral("#"),
    QStringLiteral("!"),
    QString(QChar(0)),
    QString::fromUtf8("\xC3\x28\xFF\xFE"),
    QString(QChar(0xD800)),
    QString(QChar(0xDC00)),
    QStringLiteral("'; DROP TABLE tblMain; --"),
    QStringLiteral(" OR 1=1"),
    QStringLiteral("/*"),
    QStringLiteral("*/"),
    QStringLiteral("--"),
    QStringLiteral(" AND "),
    QStringLiteral("NULL"),
    QStringLiteral("%"),
    QStringLiteral("_"),
    QStringLiteral("unity"),
    QStringLiteral("Unity"),
    QStringLiteral("UNITY"),
    QStringLiteral("Bahá'í"),
    QStringLiteral("BAHÁ'Í"),
    QStringLiteral("straße"),
    QStringLiteral("ΣΟΦΊΑ"),
    QStringLiteral("σοφία"),
    QStringLiteral("😀"),
    QStringLiteral(" "),
    QStringLiteral("  "),
    QStringLiteral("\t"),
    QStringLiteral("7"),
    QStringLiteral("light"),
    QStringLiteral("Light"),
    QStringLiteral("\\"),
    QStringLiteral(";"),
};

bool hasWildcard(const QString& text)
{
    for (QChar c : text) {
        if (c == u'*' || c == u'?' || c == u'#' || c == u'[')
            return true;
    }
    return false;
}

QString randomText(QRandomGenerator& random, int maxPieces)
{
    QString text;
    const int pieces = 1 + int(random.bounded(maxPieces));
    for (int i = 0; i < pieces; ++i)
        text += kPieces[qsizetype(random.bounded(int(kPieces.size())))];
    return text;
}

// The texts the property runs over: random ones, pieces of the book's own
// text (so that finds land), and two of a megabyte.
QStringList readerTexts(QRandomGenerator& random, const QStringList& bookTexts, int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        if (i % 3 == 0) {
            const QString& source = bookTexts[qsizetype(random.bounded(int(bookTexts.size())))];
            const int from = int(random.bounded(std::max(1, int(source.size()))));
            texts << source.mid(from, 1 + int(random.bounded(12)));
        } else {
            texts << randomText(random, 6);
        }
    }
    texts << QString(1024 * 1024, QLatin1Char('u'))
          << randomText(random, 4).repeated(200000).left(1024 * 1024);
    return texts;
}

std::vector<FixtureSection> hostileBook(QRandomGenerator& random)
{
    std::vector<FixtureSection> sections;
    for (int i = 1; i <= 24; ++i) {
        const QString body = QStringLiteral("Section %1 ").arg(i) + randomText(random, 8);
        const QString note = i % 4 == 0 ? QString() : randomText(random, 6);
        sections.push_back({ (i + 1) / 2, body, QString::number((i + 4) / 5), note });
    }
    return sections;
}

// Text as the book file holds it: UTF-8, where an unpaired surrogate has
// become '?' (the program matches it as that '?').
QString asStored(const QString& text)
{
    return QString::fromUtf8(text.toUtf8());
}

// What a plain scan finds: the sections whose text holds the text, letter case aside.
std::set<int> scan(const std::vector<FixtureSection>& sections, const QString& text, bool notes)
{
    std::set<int> ids;
    const QString needle = asStored(text);
    for (size_t i = 0; i < sections.size(); ++i) {
        const QString& field = notes ? sections[i].note : sections[i].body;
        if (!field.isNull() && asStored(field).contains(needle, Qt::CaseInsensitive))
            ids.insert(int(i) + 1);
    }
    return ids;
}

QString shown(const QString& text)
{
    QString out;
    for (QChar c : text.left(60))
        out += c.isPrint() ? QString(c) : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    return out + (text.size() > 60 ? QStringLiteral("… (%1 chars)").arg(text.size()) : QString());
}

// A failed find says so twice: the reading view's report, then the search's own.
void answerNextBoxes(ScriptedPrompter& prompter)
{
    while (prompter.pendingAnswers() < 2)
        prompter.expect(MsgAnswer::Ok);
}
}

// Random reader text in every box whose text goes into a search or into the
// settings: nothing crashes, the book file keeps every byte, and where the
// text holds no wildcard a search finds exactly what a plain scan finds.
class TestHostileInput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noteSearchText()
    {
        QRandomGenerator random(41);
        const std::vector<FixtureSection> sections = hostileBook(random);
        BookFixture book(sections);
        QTemporaryDir settings;
        SafetyHarness h(book.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        const QByteArray before = fileDigest(book.path());
        QStringList notes;
        for (const FixtureSection& s : sections)
            if (!s.note.isEmpty())
                notes << s.note;

        int exact = 0;
        for (const QString& typed : readerTexts(random, notes, 60)) {
            frmNoteSearch* search = h.notes->showNoteSearch();
            QVERIFY(search);
            search->txtNoteSearch->setText(typed);
            const QString text = search->txtNoteSearch->text(); // what the box kept
            std::set<int> found;
            h.cursor().moveFirst();
            for (int press = 0; press <= int(sections.size()); ++press) {
                answerNextBoxes(h.prompter);
                const int before = h.prompter.messages.size();
                QTest::mouseClick(
                    search->cmdNoteSearch[press == 0 ? frmNoteSearch::FindFirst : frmNoteSearch::FindNext],
                    Qt::LeftButton);
                if (h.prompter.messages.size() > before || !search->isVisible())
                    break;
                found.insert(h.cursor().id());
            }
            if (!text.isEmpty() && !hasWildcard(text)) {
                ++exact;
                const std::set<int> expected = scan(sections, text, true);
                QString ids;
                for (int id : found)
                    ids += QString::number(id) + QLatin1Char(' ');
                ids += QStringLiteral("/ ");
                for (int id : expected)
                    ids += QString::number(id) + QLatin1Char(' ');
                QVERIFY2(
                    found == expected, qPrintable(shown(text) + QStringLiteral(": found, scan: ") + ids));
            }
            if (search->isVisible())
                QTest::mouseClick(search->cmdNoteSearch[frmNoteSearch::Close], Qt::LeftButton);
        }
        QVERIFY(exact > 20);
        QCOMPARE(fileDigest(book.path()), before);
    }

    void feastTopic()
    {
        QRandomGenerator random(42);
        const std::vector<FixtureSection> sections = hostileBook(random);
        BookFixture book(sections);
        QTemporaryDir settings;
        SafetyHarness h(book.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        const QByteArray before = fileDigest(book.path());
        QStringList bodies;
        for (const FixtureSection& s : sections)
            bodies << s.body;

        h.window->mnuTools[6]->trigger();
        frmFeast* wizard = h.feast->wizard();
        QVERIFY(wizard && QTest::qWaitForWindowActive(wizard));
        QTest::mouseClick(wizard->cmdNext[0], Qt::LeftButton);
        QTest::mouseClick(wizard->cmdNext[1], Qt::LeftButton);
        wizard->cmbNumber->setCurrentIndex(0); // one writing: any topic that lands is enough
        QTest::mouseClick(wizard->cmdNext[2], Qt::LeftButton);
        QCOMPARE(wizard->CurrentStep, 4);

        int exact = 0;
        for (const QString& typed : readerTexts(random, bodies, 45)) {
            wizard->txtConcept->setText(typed);
            const QString topic = wizard->txtConcept->text().trimmed();
            answerNextBoxes(h.prompter);
            const int said = h.prompter.messages.size();
            QTest::mouseClick(wizard->cmdNext[3], Qt::LeftButton);
            std::set<int> found;
            if (h.prompter.messages.size() == said) {
                QVERIFY(wizard->selectWindow());
                RecordCursor& datFeast = *wizard->datFeast;
                for (datFeast.moveFirst(); !datFeast.eof(); datFeast.moveNext())
                    found.insert(datFeast.id());
                QCOMPARE(wizard->selectWindow()->lstFeast->count(), int(found.size()));
            }
            if (!topic.isEmpty() && !hasWildcard(topic)) {
                ++exact;
                QVERIFY2(found == scan(sections, topic, false),
                    qPrintable(shown(topic)
                        + QStringLiteral(": found %1, a scan %2")
                              .arg(found.size())
                              .arg(scan(sections, topic, false).size())));
            }
            QCOMPARE(wizard->CurrentStep, 4);
        }
        QVERIFY(exact > 15);
        QCOMPARE(fileDigest(book.path()), before);
    }

    void bookmarkDescription()
    {
        QRandomGenerator random(43);
        const std::vector<FixtureSection> sections = hostileBook(random);
        BookFixture book(sections);
        QTemporaryDir settings;
        QStringList kept;
        {
            SafetyHarness h(book.path(), settings.path());
            QVERIFY(h.start());
            QVERIFY(h.show());
            const QByteArray before = fileDigest(book.path());
            QStringList bodies;
            for (const FixtureSection& s : sections)
                bodies << s.body;
            const QStringList texts = readerTexts(random, bodies, 7);
            for (const QString& typed : texts) {
                h.next();
                frmAddBookMark* dialog = h.notes->showAddBookmark();
                QVERIFY(dialog);
                dialog->txtAddBookMark->setText(typed);
                const QString description = dialog->txtAddBookMark->text();
                answerNextBoxes(h.prompter);
                QTest::mouseClick(dialog->cmdAddBookMark[0], Qt::LeftButton);
                if (!description.trimmed().isEmpty()) {
                    QCOMPARE(h.ctx.settings.bookmarks[size_t(kept.size())].Text, description.trimmed());
                    kept << description.trimmed();
                } else {
                    QTest::mouseClick(dialog->cmdAddBookMark[1], Qt::LeftButton);
                }
                QCOMPARE(fileDigest(book.path()), before);
            }
            QVERIFY(kept.size() >= 5);
            h.prompter.takeMessages();
            QVERIFY(h.window->close());
            QVERIFY(h.prompter.messages.isEmpty());
            QCOMPARE(fileDigest(book.path()), before);
        }
        // And back from the settings file at the next start.
        SettingsStore store(settings.filePath(QStringLiteral("vorlend.ini")));
        StoredSettings read;
        store.LoadSettings(read);
        for (int slot = 0; slot < kept.size(); ++slot)
            QVERIFY2(read.bookmarks[size_t(slot)].Text == kept[slot], qPrintable(shown(kept[slot])));
    }
};

CORVESSA_TEST(TestHostileInput)
#include "tst_hostileinput.moc"
