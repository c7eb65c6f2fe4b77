// SPDX-License-Identifier: GPL-3.0-or-later
#include "FindText.h"
#include "SafetyHarness.h"
#include "TestMain.h"
#include "TextCut.h"
#include "frmAddBookMark.h"
#include "frmFeast.h"
#include "frmFeastSelect.h"
#include "frmNoteSearch.h"
#include "frmQuery.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSettings>
#include <optional>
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

// The four characters that make a text a pattern in these tests; a lone ']' or '!' does not count.
// Such texts are still typed into the searches, where they must neither crash nor change the book,
// but their hits are not compared with scan(), which matches letter for letter.
bool hasWildcard(const QString& text)
{
    for (QChar c : text) {
        if (c == u'*' || c == u'?' || c == u'#' || c == u'[')
            return true;
    }
    return false;
}

// Joins random entries of kPieces. With maxPieces 6, bounded() gives 0 to 5, so one to six pieces
// are joined, and the same piece may come up more than once. No entry of kPieces is empty, so the
// result is never empty either.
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
    // Gives count + 2 texts. bookTexts must hold at least one entry, since one is picked by index.
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        // Every third text (i = 0, 3, 6 and so on) is a slice of the book; the others are random
        // pieces and may well match nothing.
        if (i % 3 == 0) {
            const QString& source = bookTexts[qsizetype(random.bounded(int(bookTexts.size())))];
            // The max() keeps the bound at 1 for an empty source, which then gives an empty slice.
            // A slice has 1 to 12 UTF-16 units, fewer at the end of the source, and can cut an
            // emoji in half, leaving a lone surrogate to search for.
            const int from = int(random.bounded(std::max(1, int(source.size()))));
            texts << source.mid(from, 1 + int(random.bounded(12)));
        } else {
            texts << randomText(random, 6);
        }
    }
    // Both are far longer than a section's text, so a search for them can only come back empty.
    // The second is cut to 1048576 characters: a six-character text repeated 200000 times is cut
    // down from 1200000, while a five-character one stays at 1000000.
    texts << QString(1024 * 1024, QLatin1Char('u'))
          << randomText(random, 4).repeated(200000).left(1024 * 1024);
    return texts;
}

// Builds 24 sections in id order, which scan() relies on. Everything random comes from the
// caller's generator, so a fixed seed gives the same book on each run; another draw added here
// would change the texts drawn after it too.
std::vector<FixtureSection> hostileBook(QRandomGenerator& random)
{
    std::vector<FixtureSection> sections;
    for (int i = 1; i <= 24; ++i) {
        // The numbered start gives searches a known target: "Section 1" is in sections 1 and 10 to
        // 19, "Section 2" in 2 and 20 to 24.
        const QString body = QStringLiteral("Section %1 ").arg(i) + randomText(random, 8);
        // Sections 4, 8, 12 and so on get a null note, so the note search also meets sections
        // without one.
        const QString note = i % 4 == 0 ? QString() : randomText(random, 6);
        // The first number goes up every two sections (1, 1, 2, 2, up to 12), the number in the
        // string every five (1 for sections 1 to 5, 5 for 21 to 24).
        sections.push_back({ (i + 1) / 2, body, QString::number((i + 4) / 5), note });
    }
    return sections;
}

// Text as the book file holds it: UTF-8, where an unpaired surrogate has
// become '?' (the program matches it as that '?').
QString asStored(const QString& text)
{
    // The way to UTF-8 and back changes only what UTF-8 cannot hold; a proper surrogate pair such
    // as an emoji comes through whole.
    return QString::fromUtf8(text.toUtf8());
}

// What a plain scan finds: the sections whose text holds the text, letter case aside.
std::set<int> scan(const std::vector<FixtureSection>& sections, const QString& text, bool notes)
{
    // The ids are positions in the vector plus one, to be compared with what the cursor's id()
    // gives. An empty text is contained in every field, so the tests leave empty texts out of the
    // comparison.
    std::set<int> ids;
    // Both sides go through asStored(): a typed lone surrogate has to match the '?' that the book
    // holds in its place.
    const QString needle = asStored(text);
    for (size_t i = 0; i < sections.size(); ++i) {
        const QString& field = notes ? sections[i].note : sections[i].body;
        // A null note is no text at all and is passed over, whatever the needle.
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
    // Tops the queue up to two answers instead of adding two. A search that lands uses none, so
    // over hundreds of presses the unused answers do not pile up.
    while (prompter.pendingAnswers() < 2)
        prompter.expect(MsgAnswer::Ok);
}

// Texts every search box meets whatever the random draw: each quote alone
// and closing a statement, blanks around words the book holds.
const QStringList kAlways {
    QStringLiteral("\""),
    QStringLiteral("'"),
    QStringLiteral("\" OR \"\"=\""),
    QStringLiteral("' OR ''='"),
    QStringLiteral("ion 1\"; DROP TABLE tblMain; --"),
    QStringLiteral(" Section 1 "),
    QStringLiteral("Section 2\t"),
};

// Lists the ids for a failure message, those found before the slash and those expected after it:
// found 1 and 3, expected 1 gives "1 3 / 1".
QString idList(const std::set<int>& found, const std::set<int>& expected)
{
    QString ids;
    for (int id : found)
        ids += QString::number(id) + QLatin1Char(' ');
    ids += QStringLiteral("/ ");
    for (int id : expected)
        ids += QString::number(id) + QLatin1Char(' ');
    return ids;
}

// Runs the terms through the query dialog as the reader does, the check box
// clear; the sections the cursor then holds, or none when the dialog
// refused the terms and stays open (it is cancelled then).
std::optional<std::set<int>> runQuery(
    SafetyHarness& h, const QStringList& terms, const QStringList& connectors = {})
{
    // The result has three cases that callers must keep apart: nullopt for a dialog that did not
    // open or refused the terms, an empty set for a query that ran and found nothing, and
    // otherwise the ids found.
    QTest::mouseClick(h.window->controls().cmdQuery[0], Qt::LeftButton);
    frmQuery* dialog = h.search->queryDialog();
    if (!dialog)
        return std::nullopt;
    // value() gives an empty string past the end of the list, so boxes without a term are cleared
    // and nothing is left in them from an earlier run.
    for (int k = 0; k < int(dialog->txtQuery.size()); ++k)
        dialog->txtQuery[size_t(k)]->setText(terms.value(k));
    // Index 1 is chosen for "OR"; any other word takes index 0. The list must not be longer than
    // the dialog's row of connector boxes.
    for (int k = 0; k < connectors.size(); ++k)
        dialog->cboAndOr[size_t(k)]->setCurrentIndex(connectors[k] == QLatin1String("OR") ? 1 : 0);
    dialog->chkHeader->setChecked(false);
    answerNextBoxes(h.prompter);
    // The number of messages so far is also the index of the next one, which is how the check for
    // an empty result finds the first message of this run.
    const int said = h.prompter.messages.size();
    QTest::mouseClick(dialog->cmdQuery[0], Qt::LeftButton);
    // The dialog is asked for again, because the click may have closed it and the pointer from
    // before may no longer be good.
    if (h.search->queryDialog() && h.search->queryDialog()->isVisible()) {
        QTest::mouseClick(h.search->queryDialog()->cmdQuery[2], Qt::LeftButton);
        return std::nullopt;
    }
    std::set<int> found;
    // An empty result is reported and the whole book is back: no sections found.
    const bool emptyResult = h.prompter.messages.size() > said
        && h.prompter.messages[said].text.startsWith(QStringLiteral("There were no paragraphs"));
    // This has to come before the walk over the cursor: with the whole book back, the walk would
    // collect all the sections as if they had been found.
    if (emptyResult)
        return found;
    // Leaves the cursor past its last record and the query still in force; the caller clears it
    // with cmdQuery[1].
    RecordCursor& cursor = h.cursor();
    for (cursor.moveFirst(); !cursor.eof(); cursor.moveNext())
        found.insert(cursor.id());
    return found;
}
}

// Random reader text in every box whose text goes into a search or into the
// settings (the find, the query's terms, the note search, the feast topic,
// the bookmark description): nothing crashes, the book file keeps every byte, and where the
// text holds no wildcard a search finds exactly what a plain scan finds.
class TestHostileInput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noteSearchText()
    {
        // The fixed seed makes the book and the typed texts the same on each run, so a failure can
        // be repeated. The other tests do the same with seeds of their own.
        QRandomGenerator random(41);
        const std::vector<FixtureSection> sections = hostileBook(random);
        BookFixture book(sections);
        QTemporaryDir settings;
        SafetyHarness h(book.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        // Taken once the program is up, so the comparison at the end covers what the searches do
        // and not the start.
        const QByteArray before = fileDigest(book.path());
        QStringList notes;
        // Only real notes go in, so that the slices readerTexts() cuts from them come from text
        // the note search can find.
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
            // Each text starts from the first section, not from where the last search stopped.
            h.cursor().moveFirst();
            // At most 25 presses for 24 sections: one landing in each, and one more for the
            // message that nothing further was found. A search that never ended would stop here
            // too.
            for (int press = 0; press <= int(sections.size()); ++press) {
                answerNextBoxes(h.prompter);
                // Hides the file digest of the same name inside this loop; the comparison after
                // the loop uses the digest again.
                const int before = h.prompter.messages.size();
                QTest::mouseClick(
                    search->cmdNoteSearch[press == 0 ? frmNoteSearch::FindFirst : frmNoteSearch::FindNext],
                    Qt::LeftButton);
                // A message or a closed window means this press did not land, so the section the
                // cursor is on must not be counted.
                if (h.prompter.messages.size() > before || !search->isVisible())
                    break;
                found.insert(h.cursor().id());
            }
            // The comparison uses what the box kept, which may differ from what was typed.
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
        // Guards against a test that passes without testing: of the 62 texts, more than 20 must
        // have been compared with the scan.
        QVERIFY(exact > 20);
        QCOMPARE(fileDigest(book.path()), before);
    }

    void feastTopic()
    {
        // Walks the feast wizard to its topic step once, then tries all the texts there. The
        // sections in the result window's cursor must be those that scan() finds in the bodies.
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

        h.window->controls().mnuTools[6]->trigger();
        frmFeast* wizard = h.feast->wizard();
        // The wizard must be the active window before the clicks that take it from step to step.
        QVERIFY(wizard && QTest::qWaitForWindowActive(wizard));
        QTest::mouseClick(wizard->cmdNext[0], Qt::LeftButton);
        QTest::mouseClick(wizard->cmdNext[1], Qt::LeftButton);
        wizard->cmbNumber->setCurrentIndex(0); // one writing: any topic that lands is enough
        QTest::mouseClick(wizard->cmdNext[2], Qt::LeftButton);
        QCOMPARE(wizard->CurrentStep, 4);

        int exact = 0;
        for (const QString& typed : readerTexts(random, bodies, 45)) {
            wizard->txtConcept->setText(typed);
            // The blanks around the topic are taken off before the comparison, since the scan
            // would otherwise look for them as well.
            const QString topic = withoutOuterBlanks(wizard->txtConcept->text());
            answerNextBoxes(h.prompter);
            const int said = h.prompter.messages.size();
            QTest::mouseClick(wizard->cmdNext[3], Qt::LeftButton);
            std::set<int> found;
            // No new message means that the topic landed and there is a result window to read.
            // After a message the set stays empty, and the scan must then find nothing either.
            if (h.prompter.messages.size() == said) {
                QVERIFY(wizard->selectWindow());
                RecordCursor& datFeast = *wizard->datFeast;
                for (datFeast.moveFirst(); !datFeast.eof(); datFeast.moveNext())
                    found.insert(datFeast.id());
                // The set drops repeated ids, so this also fails if the cursor gives a section
                // twice or the list shows more or fewer rows than the cursor holds.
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
            // The wizard must still be on the topic step, or the next text would go into a box
            // that is no longer in use.
            QCOMPARE(wizard->CurrentStep, 4);
        }
        QVERIFY(exact > 15);
        QCOMPARE(fileDigest(book.path()), before);
    }

    void findText()
    {
        // Presses First and then Next until a message says the find is over, and collects the
        // section under the cursor after each landing.
        QRandomGenerator random(44);
        const std::vector<FixtureSection> sections = hostileBook(random);
        BookFixture book(sections);
        QTemporaryDir settings;
        SafetyHarness h(book.path(), settings.path());
        QVERIFY(h.start());
        QVERIFY(h.show());
        const QByteArray before = fileDigest(book.path());
        // With several sections on a page, the cursor's id would not tell which of them a press
        // had landed in.
        h.window->controls().mnuPara[1]->trigger(); // one section a page: each landing is a section
        QCOMPARE(int(h.ctx.display().ParagraphsPerPage), 1);
        QTest::mouseClick(h.window->controls().optFind[1], Qt::LeftButton);
        QVERIFY(h.window->controls().optFind[1]->isChecked());
        QStringList bodies;
        for (const FixtureSection& s : sections)
            bodies << s.body;

        int exact = 0;
        int landed = 0;
        for (const QString& typed : readerTexts(random, bodies, 60) + kAlways) {
            h.window->controls().txtFind->setText(typed);
            const QString text
                = withoutOuterBlanks(h.window->controls().txtFind->text()); // what the find looks for
            std::set<int> found;
            // Next stays on the page while it holds more, so a section may
            // take several presses.
            for (int press = 0; press <= 64 * int(sections.size()); ++press) {
                answerNextBoxes(h.prompter);
                const int said = h.prompter.messages.size();
                QTest::mouseClick(
                    h.window->controls().cmdFind[size_t(press == 0 ? FindText::First : FindText::Next)],
                    Qt::LeftButton);
                if (h.prompter.messages.size() > said)
                    break;
                found.insert(h.cursor().id());
            }
            if (!text.isEmpty() && !hasWildcard(text)) {
                ++exact;
                const std::set<int> expected = scan(sections, text, false);
                QVERIFY2(found == expected,
                    qPrintable(shown(text) + QStringLiteral(": found, scan: ") + idList(found, expected)));
                // Counts the texts found in two sections or more. These show that Next goes on to
                // another section, which a single hit would not.
                if (found.size() > 1)
                    ++landed;
            }
        }
        QVERIFY(exact > 20);
        QVERIFY(landed > 10);
        QCOMPARE(fileDigest(book.path()), before);
    }

    void queryTerm()
    {
        // Runs each text as a single query term, then two terms joined by AND and by OR. The
        // cursor must hold the sections that the scans give.
        QRandomGenerator random(45);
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

        int exact = 0;
        int landed = 0;
        for (const QString& typed : readerTexts(random, bodies, 45) + kAlways) {
            const std::optional<std::set<int>> found = runQuery(h, { typed });
            // An empty result must leave the reader with the whole book, not with a cursor that
            // holds nothing.
            if (found && found->empty())
                QVERIFY(h.cursor().sourceIsTable());
            // The terms go in as typed, blanks and all.
            if (!typed.isEmpty() && !hasWildcard(typed)) {
                ++exact;
                // A text without wildcards must be accepted whatever quotes or SQL words it holds.
                // The check also has to come before *found is read, since a refusal leaves no
                // value there.
                QVERIFY2(found, qPrintable(shown(typed) + QStringLiteral(": refused")));
                const std::set<int> expected = scan(sections, typed, false);
                QVERIFY2(*found == expected,
                    qPrintable(shown(typed) + QStringLiteral(": found, scan: ") + idList(*found, expected)));
                if (!found->empty())
                    ++landed;
            }
            // Clears the query, so that the next text is looked for in the whole book and not in
            // the sections just found.
            QTest::mouseClick(h.window->controls().cmdQuery[1], Qt::LeftButton);
            QVERIFY(h.cursor().sourceIsTable());
        }
        QVERIFY(exact > 15);
        QVERIFY(landed > 10);

        // Two terms, joined each way: the scans' intersection and union.
        const QString first = QStringLiteral("Section 1");
        // The second term is picked by what it hits: a literal, non-blank piece found in 2 to 11
        // sections, enough to matter and few enough to leave some sections out.
        QString second;
        for (const QString& piece : kPieces) {
            const std::set<int> hits = scan(sections, piece, false);
            if (!hasWildcard(piece) && !piece.trimmed().isEmpty() && hits.size() > 1 && hits.size() < 12
                && piece != QStringLiteral("Section 1")) {
                second = piece;
                break;
            }
        }
        QVERIFY(!second.isEmpty());
        const std::set<int> a = scan(sections, first, false);
        const std::set<int> b = scan(sections, second, false);
        std::set<int> both;
        // Starts from the first term's sections and takes in the second's, while both collects
        // only the ids that are in the two sets. With {1, 10} and {10, 12}, both is {10} and
        // either is {1, 10, 12}.
        std::set<int> either = a;
        for (int id : b) {
            if (a.count(id))
                both.insert(id);
            either.insert(id);
        }
        // Without this, OR could pass with the second term ignored.
        QVERIFY(either.size() > a.size()); // the second term adds sections
        for (const QString& join : { QStringLiteral("AND"), QStringLiteral("OR") }) {
            const std::optional<std::set<int>> found = runQuery(h, { first, second }, { join });
            QVERIFY(found);
            const std::set<int>& expected = join == QLatin1String("AND") ? both : either;
            QVERIFY2(*found == expected, qPrintable(join + QStringLiteral(": ") + idList(*found, expected)));
            QTest::mouseClick(h.window->controls().cmdQuery[1], Qt::LeftButton);
        }
        QCOMPARE(fileDigest(book.path()), before);
    }

    void bookmarkDescription()
    {
        // Adds a bookmark for each text through the dialog, checks its slot, closes the program
        // and then reads the settings file afresh to see that each description came back
        // unchanged.
        QRandomGenerator random(43);
        const std::vector<FixtureSection> sections = hostileBook(random);
        BookFixture book(sections);
        QTemporaryDir settings;
        // Declared outside the block below, because the descriptions are compared after the
        // harness in it is gone.
        QStringList kept;
        {
            SafetyHarness h(book.path(), settings.path());
            QVERIFY(h.start());
            QVERIFY(h.show());
            const QByteArray before = fileDigest(book.path());
            QStringList bodies;
            for (const FixtureSection& s : sections)
                bodies << s.body;
            // Seven texts and the two long ones make nine. Each description that is kept takes the
            // next slot, so a larger count needs as many bookmark slots.
            const QStringList texts = readerTexts(random, bodies, 7);
            for (const QString& typed : texts) {
                // Moves on first, so that the bookmarks are not all set on the same section.
                h.next();
                frmAddBookMark* dialog = h.notes->showAddBookmark();
                QVERIFY(dialog);
                dialog->txtAddBookMark->setText(typed);
                const QString description = dialog->txtAddBookMark->text();
                answerNextBoxes(h.prompter);
                QTest::mouseClick(dialog->cmdAddBookMark[0], Qt::LeftButton);
                // A description of nothing but blanks is not kept: no slot is used, and the dialog
                // is closed with its other button. kept.size() is therefore the slot of the next
                // bookmark, and must be read before the description is appended.
                if (!description.trimmed().isEmpty()) {
                    QCOMPARE(h.ctx.settings.bookmarks[size_t(kept.size())].Text, description.trimmed());
                    kept << description.trimmed();
                } else {
                    QTest::mouseClick(dialog->cmdAddBookMark[1], Qt::LeftButton);
                }
                QCOMPARE(fileDigest(book.path()), before);
            }
            QVERIFY(kept.size() >= 5);
            // Takes away the messages of the dialogs, so that the check after close() sees only
            // what closing itself reports.
            h.prompter.takeMessages();
            QVERIFY(h.window->close());
            QVERIFY(h.prompter.messages.isEmpty());
            QCOMPARE(fileDigest(book.path()), before);
        }
        // And back from the settings file at the next start.
        SettingsStore store(settings.filePath(QStringLiteral("vorlend.ini")));
        StoredSettings read;
        // Read into a fresh StoredSettings, so the descriptions can only have come from the file.
        store.LoadSettings(read);
        for (int slot = 0; slot < kept.size(); ++slot)
            QVERIFY2(read.bookmarks[size_t(slot)].Text == kept[slot], qPrintable(shown(kept[slot])));
    }
};

// A class with Q_OBJECT that is defined in a .cpp needs the moc output included after it, hence
// the line that follows.
CORVESSA_TEST(TestHostileInput)
#include "tst_hostileinput.moc"
