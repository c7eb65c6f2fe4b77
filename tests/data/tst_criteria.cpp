// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaseFold.h"
#include "Criteria.h"
#include "CriteriaError.h"
#include "FoldedColumn.h"
#include "LikePattern.h"
#include "RandomText.h"
#include "TestMain.h"

#include <QTest>
#include <algorithm>
#include <map>
#include <random>

namespace {

// Checks LIKE patterns, criteria and record sources by asking one question in several ways and
// demanding one answer. Rows of Section go into a MemoryTable, which serves them to Criteria as
// plain values and as folded columns; matchingIds() then evaluates with the columns, without them
// and row by row. Hand-written rows fix what the answer is, and seeded random books and patterns
// compare the fast searches with the plain matcher. The scan width is state shared by the whole
// process: useScanWidth() limits it for a case and cleanup() sets it back.
struct Section {
    int id;
    int page;
    QString body; // a null QString is a Null value
    QString note;
    QString roman;
};

// The book table in memory. Without its folded columns, evaluation takes the
// row-by-row path, which is what the folded searches must agree with.
class MemoryTable : public CriteriaTable {
public:
    // Both columns are built whatever withFolded says; the flag decides what folded() hands out. A
    // row has the same number in the columns as in m_sections.
    explicit MemoryTable(std::vector<Section> sections, bool withFolded = true)
        : m_sections(std::move(sections))
        , m_withFolded(withFolded)
    {
        std::vector<QByteArray> bodies, notes;
        for (const Section& s : m_sections) {
            // toUtf8() of a null QString is an empty array, so Null and empty look alike in a
            // column. The difference survives in textValue(), which still returns the null
            // QString.
            bodies.push_back(s.body.toUtf8());
            notes.push_back(s.note.toUtf8());
        }
        m_body.build(bodies);
        m_note.build(notes);
    }

    int rowCount() const override { return int(m_sections.size()); }
    // A field other than ID is answered with the page. The row is not checked against the table,
    // so it must lie in 0 to rowCount() - 1.
    int intValue(BookField field, int row) const override
    {
        const Section& s = m_sections[size_t(row)];
        return field == BookField::ID ? s.id : s.page;
    }
    QString textValue(BookField field, int row) const override
    {
        const Section& s = m_sections[size_t(row)];
        switch (field) {
        case BookField::Body:
            return s.body;
        case BookField::Note:
            return s.note;
        case BookField::Roman:
            return s.roman;
        default:
            // A field that has no text here reads as Null.
            return QString();
        }
    }
    const FoldedColumn& folded(BookField field) const override
    {
        // m_none is default-made and never built; handing it out is how this table says that it
        // has no folded columns.
        if (!m_withFolded)
            return m_none;
        // Every field but Note gets the body column, so the answer means something for Body and
        // Note alone.
        return field == BookField::Note ? m_note : m_body;
    }

    // Searches step over stretches of the text by their pairs from now on.
    void summarize(qsizetype stretchBytes)
    {
        // A summary is made from the text the column holds at this moment, so rows are filled in
        // first and summarized afterwards.
        m_body.setPairSummary(m_body.makePairSummary({}, stretchBytes));
        m_note.setPairSummary(m_note.makePairSummary({}, stretchBytes));
    }

    void setNote(int row, const QString& note)
    {
        // The note is kept twice, as it was given for textValue() and in the column for the folded
        // searches. Both have to change together, or folded and row-by-row evaluation would part
        // ways.
        m_sections[size_t(row)].note = note;
        m_note.setRow(row, note.toUtf8());
    }

private:
    std::vector<Section> m_sections;
    bool m_withFolded;
    FoldedColumn m_body, m_note, m_none;
};

// Six rows that between them hold the awkward values: a Null note (1 and 5), an empty one (3), one
// of a single blank (6), a Null body (6), a Null roman (4), a roman that reads as a number (6),
// and letters beyond ASCII (3 and 5). The expected IDs of criteriaSelects, andBindsTighterThanOr
// and recordSource are worked out from these rows, so a change here changes them.
std::vector<Section> fixture()
{
    return {
        { 1, 1, QString("In the beginning God created the heaven"), QString(), QString("I") },
        { 2, 1, QString("And the LORD said, it's good"), QString("it's mine"), QString("i") },
        { 3, 2, QString("Say \"hi\" to Ægir"), QString(""), QString("II") },
        { 4, 40, QString("THE LORD is my shepherd"), QString("Psalm 23"), QString() },
        { 5, 41, QString("Straße und ÉCOLE"), QString(), QString("III") },
        { 6, 305, QString(), QString(" "), QString("7") },
    };
}

// The IDs of the matching rows, found three ways that must agree: the whole
// column at once with the folded searches, the whole column row by row, and
// matchesRow one row at a time.
QList<int> matchingIds(const Criteria& criteria, const std::vector<Section>& sections)
{
    // The two tables differ in nothing but the folded columns, so a mark that differs points at
    // the folded search or at the row-by-row path, not at the data.
    const MemoryTable fast(sections, true);
    const MemoryTable plain(sections, false);
    std::vector<char> fastMarks, plainMarks;
    criteria.evaluate(fast, fastMarks);
    criteria.evaluate(plain, plainMarks);
    // QCOMPARE and QVERIFY2 leave with a bare return, which a function returning a list cannot
    // have; inside a lambda that returns nothing they compile. A failure therefore leaves the
    // lambda alone, and this function goes on.
    [&] {
        QCOMPARE(fastMarks.size(), sections.size());
        QCOMPARE(plainMarks.size(), sections.size());
    }();
    QList<int> ids;
    // Bounded by fastMarks too, since a failed size check above does not end the function.
    for (size_t r = 0; r < sections.size() && r < fastMarks.size(); ++r) {
        const bool byRow = criteria.matchesRow(fast, int(r));
        [&] {
            QVERIFY2(fastMarks[r] == plainMarks[r],
                qPrintable(
                    QStringLiteral("folded and row-by-row evaluation differ on ID %1").arg(sections[r].id)));
            QVERIFY2(bool(fastMarks[r]) == byRow,
                qPrintable(QStringLiteral("evaluate and matchesRow differ on ID %1").arg(sections[r].id)));
        }();
        // Rows are taken in table order, so expected lists have to name their IDs in that order.
        if (fastMarks[r])
            ids << sections[r].id;
    }
    return ids;
}

// Gives the message of a CriteriaError thrown by run, or a null QString if run returns. Other
// exceptions pass through. An empty answer is thus how a test sees that nothing was refused.
QString errorOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const CriteriaError& error) {
        return error.message();
    }
    return QString();
}

} // namespace

// Qt Test runs a slot once for each row that its _data partner adds, and cleanup() after each such
// run. The two tests that go through the scan widths share their rows: their _data slots just pass
// the call on to scanWidths().
class TestCriteria : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void likeMatches_data();
    void likeMatches();
    void likeRejects_data();
    void likeRejects();
    void byteMatcherAgreesWithMatcher();
    void wideScanAgreesWithMatcher();
    void plainInfix_data();
    void plainInfix();
    void criteriaSelects_data();
    void criteriaSelects();
    void andBindsTighterThanOr_data();
    void andBindsTighterThanOr();
    void criteriaRejects_data();
    void criteriaRejects();
    void recordSource_data();
    void recordSource();
    void recordSourceRejects_data();
    void recordSourceRejects();
    void longRecordSourceCutWhole();
    void foldedSearchAgreesWithMatcher_data();
    void foldedSearchAgreesWithMatcher();
    void foldedHitsStayInTheirRow();
    void rowsBeyondAsciiSearchedFolded_data();
    void rowsBeyondAsciiSearchedFolded();
    void rowChangesBetweenAsciiAndBeyond();
    void setRowKeepsColumnCorrect();
    void caseFoldingAgrees_data();
    void caseFoldingAgrees();
    void randomCriteriaAgreeWithPlainScan_data() { scanWidths(); }
    void randomCriteriaAgreeWithPlainScan();
    void findRowAgreesWithMarks_data() { scanWidths(); }
    void findRowAgreesWithMarks();
    void largeTableAgreesWithPlainScan();
    void summaryStepsOverOnlyWhatCannotHold();
    void summaryTellsPhrasesOfCommonPairsApart();
    void longFindsSharedAmongCores();
    // limitScan() is static and its effect outlives the test that called it; without this reset a
    // narrow width would carry over into the tests that follow.
    void cleanup() { FoldedColumn::limitScan(FoldedColumn::widestScan()); }

private:
    // Each scan this processor can run, the widest first: every one must
    // find what the plain matcher finds.
    static void scanWidths();
    // Reads the width column of the current row, so it belongs in tests whose rows come from
    // scanWidths(), ahead of their first search.
    static void useScanWidth();
};

void TestCriteria::scanWidths()
{
    QTest::addColumn<ScanWidth>("width");
    QTest::addColumn<qsizetype>("stretch"); // of the pair summary; 0: none
    const std::pair<const char*, ScanWidth> widths[]
        = { { "64 bytes a step", ScanWidth::Avx512 }, { "32 bytes a step", ScanWidth::Avx2 },
              { "16 bytes a step", ScanWidth::Sse2 }, { "byte by byte", ScanWidth::Bytes } };
    // These rows vary the width and have no pair summary; the two after them vary the stretch at
    // the widest scan.
    for (const auto& [name, width] : widths) {
        // The comparison relies on the ScanWidth values rising with the width. A width beyond what
        // the processor has adds no row, so the number of rows depends on the machine.
        if (width <= FoldedColumn::widestScan())
            QTest::newRow(name) << width << qsizetype(0);
    }
    // Stretches far shorter than a needle's reach, so that hits stand across
    // their bounds; and longer ones, where most of a book is stepped over.
    QTest::newRow("stepping over 16-byte stretches") << FoldedColumn::widestScan() << qsizetype(16);
    QTest::newRow("stepping over 200-byte stretches") << FoldedColumn::widestScan() << qsizetype(200);
}

void TestCriteria::useScanWidth()
{
    QFETCH(ScanWidth, width);
    FoldedColumn::limitScan(width);
}

// Rows of pattern, text and whether the pattern takes the text from end to end. A "" given here
// becomes an empty QString, not a null one, so it stands for an empty value and not for Null.
void TestCriteria::likeMatches_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");

    QTest::newRow("star both sides") << "*unity*"
                                     << "The Unity of all" << true;
    QTest::newRow("star takes an empty run") << "*unity*"
                                             << "unity" << true;
    QTest::newRow("anchored at the start") << "unity*"
                                           << "the unity" << false;
    QTest::newRow("anchored at the end") << "*unity"
                                         << "unity here" << false;
    QTest::newRow("no wildcard is whole text") << "abc"
                                               << "ABC" << true;
    QTest::newRow("no wildcard, longer text") << "abc"
                                              << "abcd" << false;
    // On "aaab" the a of the pattern can take index 0, and the second star must then stretch over
    // two more a's before b fits at index 3.
    QTest::newRow("star backs up") << "*a*b"
                                   << "aaab" << true;
    QTest::newRow("star backs up twice") << "*ab*ab"
                                         << "abxab" << true;
    // a takes index 0 and b index 2, after which no c is left; the one at index 1 came too early.
    QTest::newRow("stars keep order") << "a*b*c"
                                      << "acb" << false;
    QTest::newRow("only a star, empty text") << "*"
                                             << "" << true;
    QTest::newRow("empty pattern, empty text") << ""
                                               << "" << true;
    QTest::newRow("empty pattern, some text") << ""
                                              << "a" << false;
    QTest::newRow("question is one char") << "a?c"
                                          << "abc" << true;
    QTest::newRow("question is not zero chars") << "a?c"
                                                << "ac" << false;
    QTest::newRow("question is not two chars") << "a?c"
                                               << "abbc" << false;
    // The character is two units in UTF-16 and four bytes in UTF-8, and one question mark has to
    // take it whole in both forms.
    QTest::newRow("question takes a whole non-BMP char") << "a?c"
                                                         << "a\U0001F600c" << true;
    QTest::newRow("digit") << "page #"
                           << "page 7" << true;
    QTest::newRow("digit refuses a letter") << "##"
                                            << "4a" << false;
    QTest::newRow("set") << "[abc]x"
                         << "bx" << true;
    QTest::newRow("set refuses others") << "[abc]x"
                                        << "dx" << false;
    QTest::newRow("set ignores case") << "[abc]x"
                                      << "BX" << true;
    QTest::newRow("range") << "[a-f]#"
                           << "C5" << true;
    QTest::newRow("range refuses outside") << "[a-f]#"
                                           << "g5" << false;
    // Range and text are compared without case, so z falls within A to Z.
    QTest::newRow("capital range takes small letters") << "[A-Z]*"
                                                       << "zeal" << true;
    QTest::newRow("negated set") << "[!a]*"
                                 << "Banana" << true;
    // Case is ignored before the negation applies: A counts as a, which the set shuts out.
    QTest::newRow("negated set refuses, any case") << "[!a]*"
                                                   << "Apple" << false;
    QTest::newRow("negated range") << "[!0-9]*"
                                   << "7up" << false;
    // A dash makes a range between two characters; at either end of a set it stands for itself.
    QTest::newRow("dash first is literal") << "[-a]"
                                           << "-" << true;
    QTest::newRow("dash last is literal") << "[a-]"
                                          << "-" << true;
    // Brackets take away a wildcard's meaning, so this asks for a real star: there is one at index
    // 1 here and none in the "ab" of the next row.
    QTest::newRow("literal star") << "*[*]*"
                                  << "a*b" << true;
    QTest::newRow("literal star refuses plain text") << "*[*]*"
                                                     << "ab" << false;
    QTest::newRow("literal question") << "[?]"
                                      << "a" << false;
    QTest::newRow("literal hash") << "[#]1"
                                  << "#1" << true;
    QTest::newRow("literal open bracket") << "[[]x"
                                          << "[x" << true;
    QTest::newRow("closing bracket outside a set") << "a]"
                                                   << "a]" << true;
    // A "[" that no "]" closes is the bracket itself, as the reader typed it.
    QTest::newRow("unclosed bracket is itself") << "*[note*"
                                                << "see [note 4]" << true;
    QTest::newRow("unclosed bracket is wanted") << "*[note*"
                                                << "see note 4" << false;
    // The bracket is a plain character here, but ? still takes the a of "nate" and # the 4.
    QTest::newRow("unclosed bracket, wildcards keep their meaning") << "*[n?te #*"
                                                                    << "a [nate 4 here" << true;
    // Were the unclosed bracket read as a set, b would match.
    QTest::newRow("unclosed bracket is not a set") << "*[abc*"
                                                   << "b" << false;
    QTest::newRow("bracket at the end") << "abc["
                                        << "ABC[" << true;
    QTest::newRow("unclosed negated bracket") << "[!"
                                              << "[!" << true;
    // The first bracket is closed and makes a set, which takes b; the second is left open and is
    // text.
    QTest::newRow("unclosed after a set") << "[ab]c[d"
                                          << "bc[d" << true;
    QTest::newRow("two unclosed") << "[[x"
                                  << "[[x" << true;
    // Left open, "[z-a" is four characters of text. Closed, the same range is refused, as
    // likeRejects shows.
    QTest::newRow("a backward range left open is text") << "*[z-a*"
                                                        << "from [z-a on" << true;
    // An empty set stands for no character at all, so a and b are neighbours, while the negated
    // empty set in the next row takes the x between them.
    QTest::newRow("empty set takes nothing") << "a[]b"
                                             << "ab" << true;
    QTest::newRow("negated empty set takes any char") << "a[!]b"
                                                      << "axb" << true;
    QTest::newRow("quote inside") << "*it's*"
                                  << "and it's good" << true;
    // The blanks are literals, and this text has one on both sides of the word. In the next row
    // nothing stands before "the", so it fails.
    QTest::newRow("whole word find") << "* the *"
                                     << "in the beginning" << true;
    QTest::newRow("whole word find needs blanks") << "* the *"
                                                  << "the end" << false;
    QTest::newRow("latin capital") << "*á*"
                                   << "BÁB" << true;
    QTest::newRow("latin word") << "école"
                                << "ÉCOLE" << true;
    // Folding maps the capital ẞ to ß, one character to one. It does not spell ß out as ss, so the
    // next row must fail.
    QTest::newRow("capital sharp s") << "*ß*"
                                     << "STRAẞE" << true;
    QTest::newRow("sharp s is not ss") << "*ss*"
                                       << "Straße" << false;
    QTest::newRow("greek") << "ΣΟΦΙΑ"
                           << "σοφια" << true;
    QTest::newRow("greek final sigma") << "*σ"
                                       << "ΛΟΓΟΣ" << true;
    QTest::newRow("cyrillic") << "*МИР*"
                              << "мир" << true;
    // U+212A folds to the ASCII letter k, so a text of three UTF-8 bytes matches a pattern of one.
    QTest::newRow("kelvin sign") << "k"
                                 << "\u212A" << true;
    QTest::newRow("deseret capital") << "\U00010428"
                                     << "\U00010400" << true;
    // É counts as é, which lies between à and ÿ.
    QTest::newRow("range beyond ascii") << "[à-ÿ]"
                                        << "É" << true;
    // The runs between stars: each found where it first occurs, the first
    // held at the start and the last at the end.
    QTest::newRow("question inside the longest run") << "*l?rd*h*"
                                                     << "the LORD hath" << true;
    // The h of "the" comes before the run and does not count; " said" has none.
    QTest::newRow("question inside the run, later part missing") << "*l?rd*h*"
                                                                 << "the lord said" << false;
    // The l at index 0 starts a run that breaks at the comma. The search must go on to "lard" at
    // index 8, and then finds h at 16.
    QTest::newRow("run found late after an early near miss") << "*l?rd*h*"
                                                             << "lo, the lard is high" << true;
    // The first run takes indexes 0 and 1, which leaves exactly the two that the end of the
    // pattern needs.
    QTest::newRow("first occurrence leaves room") << "*ab*ba"
                                                  << "abba" << true;
    // "aba" stands at index 0 and at index 2, but the second run may begin no earlier than 3. In
    // "abaaba", the next row, it begins exactly there.
    QTest::newRow("runs may not overlap") << "*aba*aba*"
                                          << "ababa" << false;
    QTest::newRow("runs side by side") << "*aba*aba*"
                                       << "abaaba" << true;
    // Head and tail need four characters together. In "aba" both would want the b at index 1.
    QTest::newRow("head and tail share no char") << "ab*ba"
                                                 << "aba" << false;
    QTest::newRow("head and tail meet") << "ab*ba"
                                        << "abba" << true;
    // # takes the 1, and the last star takes the 2 with the rest.
    QTest::newRow("digit in a run") << "*verse #*"
                                    << "Verse 12 of" << true;
    QTest::newRow("digit in a run refuses a letter") << "*verse #*"
                                                     << "verse x2" << false;
    QTest::newRow("set in a run") << "*[lm]ord*"
                                  << "the MORDANT" << true;
    QTest::newRow("negated set in a run") << "*[!l]ord*"
                                          << "the lord" << false;
    // A negated set still has to take a character, and a blank will do.
    QTest::newRow("negated set takes a blank") << "*[!l]ord*"
                                               << " ord" << true;
    QTest::newRow("bracketed wildcard is literal in a run") << "*a[?]b*"
                                                            << "xa?by" << true;
    QTest::newRow("bracketed wildcard refuses another char") << "*a[?]b*"
                                                             << "xacby" << false;
    // The run has no literal character to search for, so length and digit alone decide: "ab1" fits
    // exactly, and "a1" in the next row is one short.
    QTest::newRow("only wildcards in a run") << "*??#*"
                                             << "ab1" << true;
    QTest::newRow("only wildcards, too short") << "*??#*"
                                               << "a1" << false;
    // After both é's the letter two places on is o, not the e that is asked for.
    QTest::newRow("beyond ascii in a run") << "*é?e*"
                                           << "ÉCOLE vs école" << false;
    QTest::newRow("beyond ascii literal in an ascii text") << "*é*"
                                                           << "ecole" << false;
    // The pattern is folded as the text is, so the Kelvin sign in it asks for k.
    QTest::newRow("kelvin sign in the pattern takes k") << "*\u212A?lvin*"
                                                        << "the KELVIN" << true;
}

// Puts the row to the matchers for QString, for folded UTF-8 and, where it applies, for ASCII
// bytes, then to a criteria, which matchingIds() evaluates in three ways of its own.
void TestCriteria::likeMatches()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    const LikePattern like(pattern);
    QCOMPARE(like.matches(text), matches);
    QCOMPARE(like.matchesFolded(CaseFold::foldToUtf8(text)), matches);
    const QByteArray utf8 = text.toUtf8();
    // matchesAscii() is asked where no byte is 0x80 or above. char may be signed, and without the
    // cast such a byte would be negative and pass the test.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        QCOMPARE(like.matchesAscii(utf8), matches);
    // The same through a criteria, where the literal is quoted.
    QString quoted = pattern;
    // A single quote is doubled within a quoted literal: *it's* becomes '*it''s*'.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    const QString criteria = QStringLiteral("body LIKE '%1'").arg(quoted);
    const QList<int> expected = matches ? QList<int> { 7 } : QList<int> {};
    // One row with ID 7 whose note and roman are Null; a match gives {7}, a miss an empty list.
    QCOMPARE(matchingIds(Criteria::parse(criteria), { { 7, 1, text, QString(), QString() } }), expected);
}

// Patterns and texts drawn from a few pieces, with a fixed seed, so that
// the byte-at-a-time matcher meets runs that overlap, repeat and nearly
// match; it must agree with the matcher that backs up at the stars.
void TestCriteria::byteMatcherAgreesWithMatcher()
{
    // The brackets come in closed pairs with forward ranges, so no pattern put together from these
    // pieces is refused. The star is listed twice to be drawn twice as often.
    static const char* const pieces[]
        = { "a", "b", "A", "?", "*", "*", "#", "1", "[ab]", "[!a]", "[a-b]", "[?]", " ", "é" };
    static const char letters[] = { 'a', 'b', 'A', 'B', '1', ' ', '?' };
    // The mt19937 sequence is fixed by the C++ standard, and % stands in for a distribution, whose
    // results may differ between libraries. A failure can thus be repeated elsewhere.
    std::mt19937 random(20261222);
    int checked = 0;
    for (int p = 0; p < 400; ++p) {
        QString pattern;
        // 0 to 6 pieces here, and 0 to 8 letters below, so an empty pattern and an empty text can
        // come up.
        const int length = int(random() % 7);
        for (int i = 0; i < length; ++i)
            pattern += QString::fromUtf8(pieces[random() % std::size(pieces)]);
        const LikePattern like(pattern);
        for (int t = 0; t < 60; ++t) {
            QByteArray text;
            const int size = int(random() % 9);
            for (int i = 0; i < size; ++i)
                text += letters[random() % std::size(letters)];
            // matches() serves as the reference. The letters are ASCII, so fromLatin1() gives the
            // same characters.
            const bool expected = like.matches(QString::fromLatin1(text));
            if (like.matchesAscii(text) != expected)
                QFAIL(qPrintable(QStringLiteral("\"%1\" against \"%2\": the matcher says %3")
                                     .arg(pattern, QString::fromLatin1(text))
                                     .arg(expected)));
            // A bool adds 0 or 1, so this counts the matches. Without the count, two matchers that
            // refused nearly everything would agree, and the test would pass without having
            // compared a single hit.
            checked += expected;
        }
    }
    QVERIFY(checked > 500); // enough of them match to tell
}

// Texts long enough for the byte matcher to scan 32 places at a time, with
// hits near the ends of the wide part, in its tail and across its steps.
void TestCriteria::wideScanAgreesWithMatcher()
{
    // Here too the brackets are closed and the ranges run forward, so no pattern is refused. [*]
    // and [?] are literals that the letters below can supply.
    static const char* const pieces[] = { "a", "b", "l", "o", "r", "d", "L", "O", "?", "*", "*", "#", "7",
        "[ab]", "[!a]", "[a-d]", "[?]", "[*]", " " };
    static const char letters[] = { 'a', 'b', 'c', 'd', 'l', 'o', 'r', 'L', 'O', 'R', 'D', '1', '7', ' ', ' ',
        '?', '*', 'x', 'y', 'z' };
    std::mt19937 random(20261225);
    int checked = 0;
    for (int p = 0; p < 300; ++p) {
        // Three patterns in four open with a star, and by the same odds one is added at the end. A
        // pattern without stars takes at most eight characters here and could not cover a text of
        // 60 or more.
        QString pattern = random() % 4 ? QStringLiteral("*") : QString();
        const int length = 1 + int(random() % 8);
        for (int i = 0; i < length; ++i)
            pattern += QString::fromUtf8(pieces[random() % std::size(pieces)]);
        if (random() % 4)
            pattern += QLatin1Char('*');
        const LikePattern like(pattern);
        for (int t = 0; t < 20; ++t) {
            QByteArray text;
            // 60 to 359 letters, so that most lengths leave a tail after the last step of 32.
            const int size = 60 + int(random() % 300);
            for (int i = 0; i < size; ++i)
                text += letters[random() % std::size(letters)];
            const bool expected = like.matches(QString::fromLatin1(text));
            if (like.matchesAscii(text) != expected)
                QFAIL(qPrintable(QStringLiteral("\"%1\" against \"%2\": the matcher says %3")
                                     .arg(pattern, QString::fromLatin1(text))
                                     .arg(expected)));
            checked += expected;
        }
    }
    // Counts matches as in the test before, so that agreement on misses alone does not pass.
    QVERIFY(checked > 500);
}

void TestCriteria::likeRejects_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::newRow("backwards range") << "[z-a]";
    // a-c is in order and z-x is not: one backward range spoils the whole set.
    QTest::newRow("backwards range among others") << "*[a-cz-x]*";
}

void TestCriteria::likeRejects()
{
    QFETCH(QString, pattern);
    // The braces matter: with parentheses the statement would declare a new variable named pattern
    // instead of building a LikePattern from the fetched one.
    QVERIFY_THROWS_EXCEPTION(CriteriaError, LikePattern { pattern });
    // Within a criteria the same pattern must be refused by parse() already, before there is a row
    // to compare, and the message has to speak of the pattern.
    const QString message = errorOf([&] { Criteria::parse(QStringLiteral("note LIKE '%1'").arg(pattern)); });
    QVERIFY2(message.contains(QLatin1String("pattern")), qPrintable(message));
}

// An infix exists for a pattern that is plain text between stars. It comes folded and in UTF-8,
// the form in which the folded columns take their needles.
void TestCriteria::plainInfix_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QByteArray>("infix");
    QTest::newRow("usual find") << "*unity*" << true << QByteArray("unity");
    QTest::newRow("folded") << "*UnItY*" << true << QByteArray("unity");
    // Stars that follow one another count as one and leave nothing in the infix.
    QTest::newRow("repeated stars") << "**x**" << true << QByteArray("x");
    // The infix is empty but present, which differs from having none: an empty text is contained
    // in every row.
    QTest::newRow("star alone") << "*" << true << QByteArray("");
    QTest::newRow("bracketed star is plain") << "*[*]*" << true << QByteArray("*");
    QTest::newRow("non-ascii") << "*ÉA*" << true << QString("éa").toUtf8();
    QTest::newRow("blanks kept") << "* the *" << true << QByteArray(" the ");
    QTest::newRow("wildcard inside") << "*a?b*" << false << QByteArray();
    QTest::newRow("digit inside") << "*a#*" << false << QByteArray();
    // Text held at the start or at the end of a row is no infix, since finding it somewhere in the
    // row would not be enough.
    QTest::newRow("no leading star") << "unity*" << false << QByteArray();
    QTest::newRow("no stars") << "unity" << false << QByteArray();
}

void TestCriteria::plainInfix()
{
    QFETCH(QString, pattern);
    QFETCH(bool, plain);
    QFETCH(QByteArray, infix);
    const std::optional<QByteArray> found = LikePattern(pattern).plainInfix();
    QCOMPARE(found.has_value(), plain);
    // An absent infix leaves nothing to compare, and reading the empty optional would be
    // undefined.
    if (plain)
        QCOMPARE(*found, infix);
}

// The lists can be checked by hand against fixture(). The rows go from spelling and quoting
// through LIKE, comparisons, mixed types and constants to the rules for Null.
void TestCriteria::criteriaSelects_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QList<int>>("ids");
    using L = QList<int>;

    QTest::newRow("page =n") << "page =40" << L { 4 };
    QTest::newRow("page = n") << "page = 40" << L { 4 };
    QTest::newRow("no blanks, capitals") << "PAGE=40" << L { 4 };
    QTest::newRow("tabs and line breaks") << "  page\t=\r\n40  " << L { 4 };
    QTest::newRow("ID = n") << "ID = 3" << L { 3 };
    QTest::newRow("id in small letters") << "id = 3" << L { 3 };
    QTest::newRow("bracketed name") << "[ID] = 3" << L { 3 };
    QTest::newRow("table-qualified name") << "tblMain.ID = 3" << L { 3 };
    QTest::newRow("ROMAN ignores case") << "ROMAN = 'i'" << L { 1, 2 };
    QTest::newRow("roman in double quotes") << "Roman = \"II\"" << L { 3 };
    QTest::newRow("body LIKE") << "body LIKE '*lord*'" << L { 2, 4 };
    QTest::newRow("BODY like, capitals") << "BODY like '*LORD*'" << L { 2, 4 };
    QTest::newRow("doubled single quote") << "note LIKE '*it''s*'" << L { 2 };
    QTest::newRow("doubled double quote") << "body LIKE \"*say \"\"hi\"\"*\"" << L { 3 };
    QTest::newRow("single quote inside double quotes") << "body LIKE \"*it's*\"" << L { 2 };
    QTest::newRow("non-ascii find") << "body LIKE '*ægir*'" << L { 3 };
    QTest::newRow("non-ascii capital in text") << "body LIKE '*école*'" << L { 5 };
    QTest::newRow("anchored LIKE") << "body LIKE 'in the*'" << L { 1 };
    // Row 1 ends in "heaven", so a pattern that has to end in "heave" finds nothing.
    QTest::newRow("anchored at the end") << "body LIKE '*heave'" << L {};
    // Found in "said, it's" of row 2: d, comma and blank, then ? takes the i and t follows.
    QTest::newRow("general pattern") << "body LIKE '*d, ?t*'" << L { 2 };
    // Wants one character that is neither a letter from a to z nor a blank: the comma in row 2,
    // the quotes in row 3, the ß in row 5. Rows 1 and 4 have none, and row 6 is Null.
    QTest::newRow("negated range pattern") << "body LIKE '*[!a-z ]*'" << L { 2, 3, 5 };
    QTest::newRow("not equal") << "page <> 40" << L { 1, 2, 3, 5, 6 };
    QTest::newRow("less") << "page < 2" << L { 1, 2 };
    QTest::newRow("less or equal") << "page <= 2" << L { 1, 2, 3 };
    QTest::newRow("greater") << "page > 40" << L { 5, 6 };
    QTest::newRow("greater or equal") << "page >= 40" << L { 4, 5, 6 };
    QTest::newRow("number first") << "40 = page" << L { 4 };
    // With the number on the left the comparison turns round: 2 > page is page < 2.
    QTest::newRow("number first, mirrored") << "2 > page" << L { 1, 2 };
    QTest::newRow("signed numbers") << "page > -1 AND page = +40" << L { 4 };
    QTest::newRow("decimal equal to a whole number") << "page = 40.0" << L { 4 };
    QTest::newRow("exponent") << "page = 4e1" << L { 4 };
    QTest::newRow("fraction") << "page = 40.5" << L {};
    // Against a number field a text is read as a number, with blanks around it allowed, as the
    // next row shows.
    QTest::newRow("numeric text with a number field") << "page = '40'" << L { 4 };
    QTest::newRow("numeric text with blanks") << "page = ' 40 '" << L { 4 };
    // A text that is no number makes the comparison neither true nor false, as Null does: = finds
    // nothing, <> finds nothing, and NOT of it finds nothing either.
    QTest::newRow("other text with a number field") << "page = 'forty'" << L {};
    QTest::newRow("other text, not equal") << "page <> 'forty'" << L {};
    QTest::newRow("other text, negated") << "NOT page = 'forty'" << L {};
    // The romans that are no numbers drop out of the comparison, which leaves the 7 of row 6.
    QTest::newRow("text field with a number") << "roman = 7" << L { 6 };
    QTest::newRow("text field ordered as number") << "roman > 6.5" << L { 6 };
    // Folded, the romans are i, i, ii, iii and 7. The digit's code is below that of i, so row 6
    // comes before ii; ii itself is not less than ii, and row 4 is Null.
    QTest::newRow("texts order by folded characters") << "roman < 'ii'" << L { 1, 2, 6 };
    QTest::newRow("NOT") << "NOT page = 40" << L { 1, 2, 3, 5, 6 };
    QTest::newRow("NOT NOT") << "NOT NOT page = 40" << L { 4 };
    QTest::newRow("parentheses") << "((page = 40))" << L { 4 };
    QTest::newRow("constant true") << "1 = 1" << L { 1, 2, 3, 4, 5, 6 };
    QTest::newRow("constant texts ignore case") << "'A' = 'a'" << L { 1, 2, 3, 4, 5, 6 };
    QTest::newRow("constant false") << "1 = 2" << L {};
    // The page is matched as its decimal text: 40 and 41 fit, 305 is too long, and 1 and 2 are too
    // short.
    QTest::newRow("number LIKE") << "page LIKE '4#'" << L { 4, 5 };
    // Null: never equal, never unequal, never LIKE, and NOT of it is no more true.
    QTest::newRow("Null is not equal") << "roman <> 'i'" << L { 3, 5, 6 };
    // Rows 1 and 2 are equal to i and row 4 is Null, so NOT selects just what <> selected in the
    // row before.
    QTest::newRow("NOT of Null equal") << "NOT roman = 'i'" << L { 3, 5, 6 };
    QTest::newRow("Null LIKE star") << "note LIKE '*'" << L { 2, 3, 4, 6 };
    // Row 3 holds an empty note. The blank in row 6 is a character, and the notes of rows 1 and 5
    // are Null.
    QTest::newRow("Null LIKE empty") << "note LIKE ''" << L { 3 };
    QTest::newRow("Null equal empty") << "note = ''" << L { 3 };
    QTest::newRow("NOT of Null LIKE") << "NOT note LIKE '*zz*'" << L { 2, 3, 4, 6 };
    QTest::newRow("NOT LIKE skips Null") << "body NOT LIKE '*lord*'" << L { 1, 3, 5 };
    // i* takes i, ii and iii, and the Null of row 4 stays out either way, so row 6 alone is left.
    QTest::newRow("general pattern, NOT, Null") << "NOT roman LIKE 'i*'" << L { 6 };
    QTest::newRow("IS NULL") << "roman IS NULL" << L { 4 };
    QTest::newRow("IS NOT NULL") << "roman is not null" << L { 1, 2, 3, 5, 6 };
    QTest::newRow("empty is not Null") << "note IS NULL" << L { 1, 5 };
    QTest::newRow("compare with NULL") << "roman = NULL OR NOT roman = NULL" << L {};
    // In row 4 the first side is Null and the second true, and true settles an OR.
    QTest::newRow("Null inside OR") << "roman = 'x' OR page = 40" << L { 4 };
    // In row 4 the AND has Null and false. False settles an AND, so NOT gives true and the row is
    // selected with the rest.
    QTest::newRow("NOT of Null AND false") << "NOT (roman = 'x' AND page = 1)" << L { 1, 2, 3, 4, 5, 6 };
    // Now row 4 has Null and true, which leaves the AND Null, and NOT of Null is still Null, so
    // the row is out.
    QTest::newRow("NOT of Null AND true") << "NOT (roman = 'x' AND page = 40)" << L { 1, 2, 3, 5, 6 };
    // Rows 1 and 2 make the OR true. Row 4 has Null and false, which stays Null, so it is out as
    // well.
    QTest::newRow("NOT of Null OR false") << "NOT (roman = 'x' OR page = 1)" << L { 3, 5, 6 };
}

void TestCriteria::criteriaSelects()
{
    QFETCH(QString, criteria);
    QFETCH(QList<int>, ids);
    QCOMPARE(matchingIds(Criteria::parse(criteria), fixture()), ids);
}

void TestCriteria::andBindsTighterThanOr_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QList<int>>("ids");
    using L = QList<int>;
    // Row 4 tells the two readings apart: it fails page = 1 and satisfies page = 40, so it is
    // selected when AND is taken first and lost when the OR is bracketed, two rows down.
    QTest::newRow("a AND b OR c") << "page = 1 AND body LIKE '*lord*' OR page = 40" << L { 2, 4 };
    // Row 1 is on page 1 but lacks "lord", so row 2 alone joins row 4.
    QTest::newRow("c OR a AND b") << "page = 40 OR page = 1 AND body LIKE '*lord*'" << L { 2, 4 };
    QTest::newRow("a AND (b OR c)") << "page = 1 AND (body LIKE '*lord*' OR page = 40)" << L { 2 };
    QTest::newRow("(c OR a) AND b") << "(page = 40 OR page = 1) AND body LIKE '*lord*'" << L { 2, 4 };
    QTest::newRow("keywords in small letters")
        << "page = 1 and body like '*lord*' or page = 40" << L { 2, 4 };
    // NOT holds page = 1 alone, and page < 40 has to be met besides, which leaves row 3.
    // Bracketed, as in the next row, NOT turns the whole group round and rows 4 to 6 come in.
    QTest::newRow("NOT before AND") << "NOT page = 1 AND page < 40" << L { 3 };
    QTest::newRow("NOT of a group") << "NOT (page = 1 AND page < 40)" << L { 3, 4, 5, 6 };
}

void TestCriteria::andBindsTighterThanOr()
{
    QFETCH(QString, criteria);
    QFETCH(QList<int>, ids);
    QCOMPARE(matchingIds(Criteria::parse(criteria), fixture()), ids);
}

// The second column is a piece of the message, compared without case. Where it is a token with its
// quotes, a message that blames another place fails the test.
void TestCriteria::criteriaRejects_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QString>("mentions"); // what the message must name

    QTest::newRow("empty") << ""
                           << "empty";
    QTest::newRow("blanks only") << "   "
                                 << "empty";
    QTest::newRow("unknown field") << "colour = 'red'"
                                   << "colour";
    QTest::newRow("unterminated single quote") << "body LIKE '*abc"
                                               << "no closing '";
    QTest::newRow("unterminated double quote") << "roman = \"II"
                                               << "no closing \"";
    // Positions count from 1: "page = 40 " is ten characters, so the second page begins at
    // character 11.
    QTest::newRow("trailing word") << "page = 40 page"
                                   << "character 11";
    QTest::newRow("trailing parenthesis") << "page = 40)"
                                          << "\")\"";
    // The message has to name the parenthesis that was opened, although the text ends without a
    // wrong token.
    QTest::newRow("unclosed parenthesis") << "(page = 40"
                                          << "\"(\"";
    QTest::newRow("field alone") << "page"
                                 << "\"page\"";
    QTest::newRow("nothing after =") << "page ="
                                     << "ends";
    // The first = is the operator; the second stands where a value belongs.
    QTest::newRow("double =") << "page == 40"
                              << "\"=\"";
    QTest::newRow("!= is no operator") << "page != 40"
                                       << "\"!\"";
    QTest::newRow("dangling AND") << "page = 40 AND"
                                  << "ends";
    QTest::newRow("leading AND") << "AND page = 40"
                                 << "\"AND\"";
    QTest::newRow("NOT alone") << "NOT"
                               << "ends";
    // LIKE takes a quoted literal on its right, so a field name is refused even though the field
    // holds text.
    QTest::newRow("LIKE without a literal") << "body LIKE body"
                                            << "pattern in quotes";
    QTest::newRow("IS without NULL") << "roman IS 40"
                                     << "NULL";
    QTest::newRow("unclosed bracketed name") << "[page = 40"
                                             << "\"]\"";
    // A semicolon may end a SELECT statement given to parseRecordSource(), but not a bare
    // criteria.
    QTest::newRow("semicolon outside a statement") << "page = 40;"
                                                   << "\";\"";
    QTest::newRow("statement as a criteria") << "SELECT * FROM tblMain"
                                             << "SELECT";
    // 1e999 is beyond the range of a double and must be refused, not taken as infinity.
    QTest::newRow("number too large") << "page = 1e999"
                                      << "too large";
    QTest::newRow("two numbers") << "page = 4 0"
                                 << "\"0\"";
    QTest::newRow("star outside quotes") << "body LIKE *abc*"
                                         << "pattern in quotes";
    QTest::newRow("backward pattern range") << "body LIKE '*[z-a]*'"
                                            << "\"z-a\"";
    // Names and tokens are shown cut short, never inside a character (the
    // message would hold '?' for its half).
    QTest::newRow("long name cut at an emoji") << "[" + QString(39, QLatin1Char('a')) + "\U0001F600] = 1"
                                               << "\"" + QString(39, QLatin1Char('a')) + "\" at";
    // The opening quote and 38 letters make 39 units, and the emoji behind them takes two more. It
    // is dropped whole, and … marks the cut.
    QTest::newRow("long token cut at an emoji")
        << "page = 40 '" + QString(38, QLatin1Char('a')) + "\U0001F600'"
        << "\"'" + QString(38, QLatin1Char('a')) + "…\" at";
    // 500 levels must end in a message about parentheses. Without a limit, a parser that calls
    // itself for each level would use more stack the deeper the input goes.
    QTest::newRow("nested too deep") << QString(500, QLatin1Char('(')) + "page = 1"
            + QString(500, QLatin1Char(')'))
                                     << "parentheses";
}

void TestCriteria::criteriaRejects()
{
    QFETCH(QString, criteria);
    QFETCH(QString, mentions);
    // Parsed twice: here for the type of the exception, then through errorOf() for its text.
    QVERIFY_THROWS_EXCEPTION(CriteriaError, Criteria::parse(criteria));
    const QString message = errorOf([&] { Criteria::parse(criteria); });
    QVERIFY2(message.contains(mentions, Qt::CaseInsensitive), qPrintable(message));
}

// wholeTable means that the source sets no condition; the list of IDs is then left empty and not
// looked at.
void TestCriteria::recordSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("wholeTable");
    QTest::addColumn<QList<int>>("ids");
    using L = QList<int>;
    QTest::newRow("table") << "tblMain" << true << L {};
    QTest::newRow("table, other case and blanks") << "  TBLMAIN " << true << L {};
    QTest::newRow("select without where") << "select * from tblmain;" << true << L {};
    QTest::newRow("select where") << "SELECT * FROM tblMain WHERE page = 40" << false << L { 4 };
    // The table's name may stand in brackets, and a blank may come before the semicolon.
    QTest::newRow("select where, semicolon")
        << "SELECT * FROM [tblMain] WHERE page = 40 ;" << false << L { 4 };
    // The AND takes rows 2 and 4, which have both words, and the OR adds row 3.
    QTest::newRow("query of three terms")
        << "SELECT * FROM tblMain WHERE body LIKE \"*the*\" AND body LIKE \"*lord*\" OR body LIKE \"*ægir*\""
        << false << L { 2, 3, 4 };
    QTest::newRow("feast topic") << "SELECT * FROM tblMain WHERE body LIKE '*it''s*'" << false << L { 2 };
}

void TestCriteria::recordSource()
{
    QFETCH(QString, source);
    QFETCH(bool, wholeTable);
    QFETCH(QList<int>, ids);
    // An empty optional stands for the whole table and is no error, since errors are thrown. It
    // has to be told apart before there is a Criteria to evaluate.
    const std::optional<Criteria> criteria = Criteria::parseRecordSource(source);
    QCOMPARE(!criteria.has_value(), wholeTable);
    if (criteria)
        QCOMPARE(matchingIds(*criteria, fixture()), ids);
}

void TestCriteria::recordSourceRejects_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("empty") << "";
    QTest::newRow("other table") << "tblOther";
    QTest::newRow("select from other table") << "SELECT * FROM tblOther WHERE page = 1";
    QTest::newRow("select a column") << "SELECT body FROM tblMain";
    // Leaving WHERE out is allowed and means the whole table; writing it with nothing behind it is
    // an error.
    QTest::newRow("nothing after where") << "SELECT * FROM tblMain WHERE";
    QTest::newRow("ordering clause") << "SELECT * FROM tblMain WHERE page = 1 ORDER BY page";
    QTest::newRow("other statement") << "DELETE FROM tblMain";
    // What follows the semicolon makes the source fail, though tblMain alone is a valid one.
    QTest::newRow("second statement") << "tblMain; DROP TABLE tblMain";
    // The literal is not closed, and the error in the criteria has to come out through
    // parseRecordSource().
    QTest::newRow("bad criteria") << "SELECT * FROM tblMain WHERE body LIKE '*x";
}

void TestCriteria::recordSourceRejects()
{
    QFETCH(QString, source);
    QVERIFY_THROWS_EXCEPTION(CriteriaError, Criteria::parseRecordSource(source));
    QVERIFY(!errorOf([&] { Criteria::parseRecordSource(source); }).isEmpty());
}

void TestCriteria::longRecordSourceCutWhole()
{
    // The text runs to 34 characters with the opening quote and has 25 x's after it, 59 in all, so
    // the two halves of the emoji are units 60 and 61.
    const QString source
        = "DELETE FROM tblMain WHERE body = '" + QString(25, QLatin1Char('x')) + "\U0001F600'";
    const QString message = errorOf([&] { Criteria::parseRecordSource(source); });
    // The cut comes before the emoji: 59 units and then …, with no lone half left in the message.
    QVERIFY2(message.contains(source.left(59) + "…\" is not understood"), qPrintable(message));
}

void TestCriteria::foldedSearchAgreesWithMatcher_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::newRow("plain") << "*the*";
    QTest::newRow("plain, capitals") << "*THE*";
    // Row 0 ends in c and row 1 begins with x, one behind the other in the column. Row 9,
    // "abcxyz", is the one that may be found.
    QTest::newRow("across a row boundary") << "*cx*";
    QTest::newRow("at the start of a row") << "*abc*";
    QTest::newRow("at the end of a row") << "*xyz*";
    QTest::newRow("non-ascii needle") << "*ÆGIR*";
    // The k comes from the Kelvin sign in row 7; none of the bodies has a plain one.
    QTest::newRow("folds to ascii") << "*k*";
    QTest::newRow("star alone") << "*";
    // The empty pattern takes the empty text of row 3 and not the Null of row 4.
    QTest::newRow("nothing") << "";
    QTest::newRow("wildcard inside") << "*t?e*";
    QTest::newRow("digit") << "*#*";
    QTest::newRow("set") << "*[æø]*";
    QTest::newRow("prefix") << "abc*";
    QTest::newRow("suffix") << "*xyz";
    // Rows 2 and 5 have both words in this order, one with a blank between them and one without.
    QTest::newRow("two runs") << "*the*lord*";
    QTest::newRow("non-BMP") << "*\U00010428*";
}

void TestCriteria::foldedSearchAgreesWithMatcher()
{
    QFETCH(QString, pattern);
    // The order matters: "abc" and "xyz" as neighbours could form a false hit where they meet, and
    // an empty row stands beside a Null one.
    const std::vector<QString> bodies {
        "abc",
        "xyz",
        "The Lord",
        "",
        QString(),
        "theLORD the",
        "ÆGIR and ægir",
        "\u212Aelvin",
        "7 and 8",
        "abcxyz",
        "ÞE æ ø",
        "tHe",
        "a",
        "c",
        "\U00010400",
        "STRAẞE the",
    };
    std::vector<Section> sections;
    // The notes are the bodies in reverse, so the second column has the same texts with their
    // order turned round. The Null of row 4 comes to row 11 there.
    for (size_t i = 0; i < bodies.size(); ++i)
        sections.push_back({ int(i), 1, bodies[i], bodies[bodies.size() - 1 - i], QString() });
    const LikePattern like(pattern);
    QList<int> expectedBody, expectedNote;
    for (const Section& s : sections) {
        // A null QString has no characters, just like an empty one, and * would take it. Null is
        // LIKE nothing, so it is left out here by hand.
        if (!s.body.isNull() && like.matches(s.body))
            expectedBody << s.id;
        if (!s.note.isNull() && like.matches(s.note))
            expectedNote << s.id;
    }
    QString quoted = pattern;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    QCOMPARE(
        matchingIds(Criteria::parse(QStringLiteral("body LIKE '%1'").arg(quoted)), sections), expectedBody);
    QCOMPARE(
        matchingIds(Criteria::parse(QStringLiteral("note LIKE '%1'").arg(quoted)), sections), expectedNote);
}

void TestCriteria::foldedHitsStayInTheirRow()
{
    FoldedColumn column;
    // Rows 0 and 1 would form "bc" where they meet, and the capitals of row 1 need folding to be
    // found.
    column.build({ "ab", "CD", "", "abcd" });
    auto marked = [&](QByteArrayView needle) {
        std::vector<char> marks;
        column.markRowsContaining(needle, marks);
        QList<int> rows;
        for (size_t r = 0; r < marks.size(); ++r) {
            if (marks[r])
                rows << int(r);
        }
        return rows;
    };
    QCOMPARE(marked("bc"), (QList<int> { 3 }));
    // The needle is given in its folded form and still finds the capitals of row 1.
    QCOMPARE(marked("cd"), (QList<int> { 1, 3 }));
    // The length is given because a C string would end at the zero byte. Such a needle must not
    // bridge the end of row 0 and the start of row 1 either.
    QCOMPARE(marked(QByteArrayView("b\0c", 3)), QList<int> {});
    // The empty needle is in every row, the empty row 2 included.
    QCOMPARE(marked(""), (QList<int> { 0, 1, 2, 3 }));
    // The rows asked for run from the first number up to, but not including, the second: with 0
    // and 3, further down, row 3 is left out and the last hit is row 1. No hit gives -1.
    QCOMPARE(column.firstRowContaining("cd", 0, 4), 1);
    QCOMPARE(column.lastRowContaining("cd", 0, 4), 3);
    QCOMPARE(column.firstRowContaining("cd", 2, 4), 3);
    QCOMPARE(column.lastRowContaining("cd", 0, 3), 1);
    QCOMPARE(column.firstRowContaining("bc", 0, 3), -1);
    QCOMPARE(column.firstRowContaining(QByteArrayView("b\0c", 3), 0, 4), -1);
    QCOMPARE(column.lastRowContaining(QByteArrayView("b\0c", 3), 0, 4), -1);
    // With an empty needle the first and the last row of the range itself come back, here 1 and 2.
    QCOMPARE(column.firstRowContaining("", 1, 3), 1);
    QCOMPARE(column.lastRowContaining("", 1, 3), 2);
    QCOMPARE(column.row(1), QByteArrayView("cd"));
    // A row number one past the last, or -1, is answered with an empty text and not with an error.
    QVERIFY(column.row(4).isEmpty());
    QVERIFY(column.row(-1).isEmpty());

    // Existing marks are kept, so results can be gathered.
    std::vector<char> marks(4, 0);
    marks[0] = 1;
    // Row 0 does not hold "cd" and keeps the mark it had; rows 1 and 3 gain theirs.
    column.markRowsContaining("cd", marks);
    QCOMPARE(marks, (std::vector<char> { 1, 1, 0, 1 }));
}

namespace {
// ASCII rows are searched as written, the others in their folded copies;
// rows 1 and 2 are beyond ASCII and hold text that only folding finds.
FoldedColumn mixedColumn()
{
    FoldedColumn column;
    // Row 5 is beyond ASCII as well, but its "lord" is plain, so one needle has to be found in
    // both kinds of row.
    column.build({ "The LORD said", QString("\u212Aelvin, the LORD's sign").toUtf8(),
        QString("STRA\u1E9EE").toUtf8(), "plain kelvin@home", "", QString("\u00C9COLE lord").toUtf8() });
    return column;
}

// The needle must be folded already; callers with letters beyond ASCII put it through foldToUtf8()
// first.
QList<int> markedRows(const FoldedColumn& column, QByteArrayView needle)
{
    std::vector<char> marks;
    column.markRowsContaining(needle, marks);
    QList<int> rows;
    for (size_t r = 0; r < marks.size(); ++r) {
        if (marks[r])
            rows << int(r);
    }
    return rows;
}
}

void TestCriteria::rowsBeyondAsciiSearchedFolded_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("ascii word in both kinds of row") << "lord" << QList<int> { 0, 1, 5 };
    QTest::newRow("kelvin sign folds to k") << "kelvin" << QList<int> { 1, 3 };
    QTest::newRow("sharp s folds") << "stra\u00DFe" << QList<int> { 2 };
    QTest::newRow("accented letter") << "\u00E9cole" << QList<int> { 5 };
    QTest::newRow("one letter") << "k" << QList<int> { 1, 3 };
    // Row 0 ends in "said" and row 1 begins with a Kelvin sign, which folds to k, yet a hit may
    // not run from one row into the next.
    QTest::newRow("across a row's end") << "saidk" << QList<int> {};
    QTest::newRow("punctuation exactly") << "'s" << QList<int> { 1 };
    // Row 1 has "LORD's sign", where an apostrophe follows the d, so row 0 alone fits.
    QTest::newRow("blank between words") << "d s" << QList<int> { 0 };
    QTest::newRow("no letter case for a sign") << "kelvin`home" << QList<int> {}; // '@' | 0x20 is '`'
    QTest::newRow("a sign as it is") << "kelvin@" << QList<int> { 3 };
}

void TestCriteria::rowsBeyondAsciiSearchedFolded()
{
    QFETCH(QString, needle);
    QFETCH(QList<int>, rows);
    const FoldedColumn column = mixedColumn();
    const QByteArray folded = CaseFold::foldToUtf8(needle);
    QCOMPARE(markedRows(column, folded), rows);
    // Over every range of rows, the first and the last holding it are the
    // first and the last of those marked there.
    for (int a = -1; a <= column.rowCount(); ++a) {
        // b starts at a, so empty ranges are tried, and the bounds go from -1 to one past
        // rowCount(), beyond the table at both ends. A range that reaches outside must act as if
        // it were cut to the table.
        for (int b = a; b <= column.rowCount() + 1; ++b) {
            QList<int> within;
            for (const int r : rows) {
                // For "lord" in rows 0, 1 and 5, the range from 1 to 5 leaves row 1 as both the
                // first and the last.
                if (r >= a && r < b)
                    within << r;
            }
            const QString range = QStringLiteral("rows %1-%2").arg(a).arg(b);
            QVERIFY2(column.firstRowContaining(folded, a, b) == (within.isEmpty() ? -1 : within.first()),
                qPrintable(range));
            QVERIFY2(column.lastRowContaining(folded, a, b) == (within.isEmpty() ? -1 : within.last()),
                qPrintable(range));
        }
    }
    // The pattern matcher agrees, row by row, on each kind of row.
    const LikePattern pattern(QStringLiteral("*") + needle + QStringLiteral("*"));
    QList<int> matching;
    for (int r = 0; r < column.rowCount(); ++r) {
        if (column.rowMatches(r, pattern))
            matching << r;
    }
    QCOMPARE(matching, rows);
}

void TestCriteria::rowChangesBetweenAsciiAndBeyond()
{
    FoldedColumn column = mixedColumn();
    // row() gives a row folded and text() gives it as it was written, for both kinds of row.
    QCOMPARE(column.row(1), QByteArray("kelvin, the lord's sign"));
    QCOMPARE(column.text(1), QByteArrayView(QString("\u212Aelvin, the LORD's sign").toUtf8()));
    QCOMPARE(column.row(0), QByteArray("the lord said"));
    QCOMPARE(column.text(0), QByteArrayView("The LORD said"));

    column.setRow(0, QString("\u00C9T\u00C9 LORD").toUtf8()); // now beyond ASCII
    column.setRow(2, "Now plain"); // now ASCII
    column.setRow(5, QString("\u00C9COLE").toUtf8()); // stays beyond, shorter
    // Row 0 has "lord" in its new text too, and row 5 has lost its own.
    QCOMPARE(markedRows(column, "lord"), (QList<int> { 0, 1 }));
    QCOMPARE(markedRows(column, CaseFold::foldToUtf8(QString("\u00E9t\u00E9"))), QList<int> { 0 });
    // Row 2 was the one with this word; the folded copy of its old text must no longer be found.
    QCOMPARE(markedRows(column, CaseFold::foldToUtf8(QString("stra\u00DFe"))), QList<int> {});
    QCOMPARE(markedRows(column, "now"), QList<int> { 2 });
    QCOMPARE(markedRows(column, CaseFold::foldToUtf8(QString("\u00E9cole"))), QList<int> { 5 });
    // The new text is shorter than the old one, and nothing of " lord" may remain behind it.
    QCOMPARE(column.row(5), QString("\u00E9cole").toUtf8());
    QCOMPARE(column.text(2), QByteArrayView("Now plain"));
    QCOMPARE(column.rowCount(), 6);
}

void TestCriteria::setRowKeepsColumnCorrect()
{
    MemoryTable table({
        { 1, 1, QString("one"), QString("first note"), QString() },
        { 2, 1, QString("two"), QString(), QString() },
        { 3, 1, QString("three"), QString("third note"), QString() },
    });
    // The IDs of this table run from 1 in row order, so a row's number plus one is its ID.
    auto ids = [&](const QString& criteria) {
        std::vector<char> marks;
        Criteria::parse(criteria).evaluate(table, marks);
        QList<int> found;
        for (size_t r = 0; r < marks.size(); ++r) {
            if (marks[r])
                found << int(r) + 1;
        }
        return found;
    };
    // A reference to the table's own column, so it shows the changes that setNote() makes below.
    const FoldedColumn& notes = table.folded(BookField::Note);

    // The new text is longer than the old, and the rows behind it must not suffer: row 2 is read
    // back to see that it is intact.
    table.setNote(0, QString("A much longer first note, ÉDITÉ"));
    QCOMPARE(notes.row(0), QByteArrayView(QString("a much longer first note, édité").toUtf8()));
    QCOMPARE(notes.row(2), QByteArrayView("third note"));
    QCOMPARE(ids("note LIKE '*édité*'"), (QList<int> { 1 }));
    QCOMPARE(ids("note LIKE '*third*'"), (QList<int> { 3 }));

    // Shorter than before: the tail of the old text must be gone, so "note" is left in row 2
    // alone, which is ID 3.
    table.setNote(0, QString("x"));
    QCOMPARE(notes.row(0), QByteArrayView("x"));
    QCOMPARE(ids("note LIKE '*note*'"), (QList<int> { 3 }));
    QCOMPARE(ids("note LIKE '*x*'"), (QList<int> { 1 }));

    // Row 1 had a Null note and now gets its first text.
    table.setNote(1, QString("Second"));
    table.setNote(2, QString("third NOTE"));
    QCOMPARE(ids("note LIKE '*second*'"), (QList<int> { 2 }));
    QCOMPARE(ids("note LIKE '*note*'"), (QList<int> { 3 }));
    QCOMPARE(notes.row(1), QByteArrayView("second"));
    QCOMPARE(notes.rowCount(), 3);

    // Emptied, not made Null, so LIKE '*' still takes the row along with the other two.
    table.setNote(2, QString(""));
    QCOMPARE(ids("note LIKE '*'"), (QList<int> { 1, 2, 3 }));
    // Of "x", "Second" and the empty note, the second alone has a d.
    QCOMPARE(ids("note LIKE '*d*'"), (QList<int> { 2 }));

    FoldedColumn column;
    column.build({ "a" });
    // Rows outside the column are ignored: the call neither adds a row nor fails.
    column.setRow(5, "ignored");
    column.setRow(-1, "ignored");
    QCOMPARE(column.rowCount(), 1);
    QCOMPARE(column.row(0), QByteArrayView("a"));
}

void TestCriteria::caseFoldingAgrees_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("ascii") << "The LORD, 23!"
                           << "the lord, 23!";
    QTest::newRow("latin") << "ÉCOLE Ægir"
                           << "école ægir";
    QTest::newRow("capital sharp s") << "STRAẞE"
                                     << "straße";
    // The small final sigma folds to the ordinary one, so both words end alike. Accents are not
    // removed.
    QTest::newRow("greek") << "ΛΟΓΟΣ λόγος"
                           << "λογοσ λόγοσ";
    QTest::newRow("kelvin sign") << "\u212A"
                                 << "k";
    QTest::newRow("non-BMP") << "\U00010400x"
                             << "\U00010428x";
    QTest::newRow("empty") << ""
                           << "";
}

void TestCriteria::caseFoldingAgrees()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    // The same text is folded from QString to QString, from QString to UTF-8 and from UTF-8 to
    // UTF-8, and the three results have to be one.
    QCOMPARE(CaseFold::fold(text), folded);
    QCOMPARE(CaseFold::foldToUtf8(text), folded.toUtf8());
    QCOMPARE(CaseFold::foldUtf8(text.toUtf8()), folded.toUtf8());
    // An unpaired surrogate becomes '?', as QString::toUtf8 has it; malformed
    // UTF-8 becomes U+FFFD.
    const QString broken = text + QChar(0xD800);
    QCOMPARE(CaseFold::foldToUtf8(broken), CaseFold::foldUtf8(broken.toUtf8()));
    QCOMPARE(CaseFold::foldToUtf8(broken), folded.toUtf8() + "?");
    // The byte 0xFF occurs nowhere in valid UTF-8, and EF BF BD is how U+FFFD is written there.
    // The text before the bad byte must still be folded.
    QCOMPARE(
        CaseFold::foldUtf8(text.toUtf8() + QByteArray("\xFF")), folded.toUtf8() + QByteArray("\xEF\xBF\xBD"));
}

CORVESSA_TEST(TestCriteria)

// Many generated books and criteria: the folded searches over the whole
// table, over stretches of rows and over scattered candidate rows all select
// exactly what the plain matcher selects row by row.
void TestCriteria::randomCriteriaAgreeWithPlainScan()
{
    useScanWidth();
    // The seed is the same for each width and stretch, so they all meet the same books and
    // criteria.
    RandomText random(20261225);
    for (int book = 0; book < 40; ++book) {
        std::vector<Section> sections;
        const int rows = 1 + random.below(60);
        for (int r = 0; r < rows; ++r)
            sections.push_back({ r + 1, 1, random.body(), QString(), QString() });
        MemoryTable fast(sections, true);
        QFETCH(qsizetype, stretch);
        // At 0 the columns are left without a summary.
        if (stretch > 0)
            fast.summarize(stretch);
        for (int c = 0; c < 25; ++c) {
            const QString text = random.criteria();
            const Criteria criteria = Criteria::parse(text);
            std::vector<char> whole;
            criteria.evaluate(fast, whole);
            for (int r = 0; r < rows; ++r) {
                const bool byRow = criteria.matchesRow(fast, r);
                QVERIFY2(bool(whole[size_t(r)]) == byRow,
                    qPrintable(QStringLiteral("%1 on \"%2\"").arg(text, sections[size_t(r)].body)));
            }
            // Called for its checks; the IDs are not needed. Its tables have no summary, so
            // evaluation is compared without one as well. A failure there ends just a lambda,
            // hence the look at currentTestFailed(), which stops the test and adds the criteria to
            // the report.
            matchingIds(criteria, sections);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(text));

            const int first = random.below(rows);
            // The stretch holds at least the row first and does not go beyond the table.
            const int end = first + 1 + random.below(rows - first);
            // One char for each row of the stretch, not of the table. About two rows in three are
            // wanted.
            std::vector<char> only(size_t(end - first));
            for (char& wanted : only)
                wanted = char(random.below(3) != 0);
            // From here on stretch is the vector of marks and hides the fetched summary length of
            // the same name.
            std::vector<char> stretch, scattered;
            criteria.evaluateRows(fast, first, end, stretch);
            // The last argument picks the candidates. A row that is not wanted must come out
            // unmarked even where the criteria holds for it.
            criteria.evaluateRows(fast, first, end, scattered, only.data());
            QCOMPARE(stretch.size(), size_t(end - first));
            for (int r = first; r < end; ++r) {
                const char expected = whole[size_t(r)];
                // Marks are counted from first: in a stretch that starts at row 10, row 12 is at
                // index 2.
                QVERIFY2(stretch[size_t(r - first)] == expected,
                    qPrintable(
                        QStringLiteral("rows %1-%2, %3 on row %4").arg(first).arg(end).arg(text).arg(r)));
                QVERIFY2(scattered[size_t(r - first)] == (only[size_t(r - first)] ? expected : 0),
                    qPrintable(QStringLiteral("candidates, %1 on row %2").arg(text).arg(r)));
            }
        }
    }
}

// A find's first (last) row over a stretch of rows, by the substring search
// that stops at its hit for a plain find and by evaluation otherwise, is the
// first (last) row the plain matcher selects there; bodies and notes.
void TestCriteria::findRowAgreesWithMarks()
{
    useScanWidth();
    RandomText random(1231);
    for (int book = 0; book < 40; ++book) {
        std::vector<Section> sections;
        const int rows = 1 + random.below(80);
        for (int r = 0; r < rows; ++r)
            sections.push_back({ r + 1, 1, random.body(), random.body(), QString() });
        // Bodies and notes are both filled with random text, so a find on either column has
        // something to hit.
        MemoryTable table(sections, true);
        QFETCH(qsizetype, stretch);
        if (stretch > 0)
            table.summarize(stretch);
        for (int c = 0; c < 40; ++c) {
            // Even rounds take a plain find and odd ones a general criteria, so both ways of
            // finding a row are tried.
            const QString text = c % 2 == 0 ? random.find() : random.criteria();
            const Criteria criteria = Criteria::parse(text);
            // first can be -1, and end can equal first or be one past the number of rows, so empty
            // ranges and ranges beyond the table come up.
            const int first = random.below(rows + 1) - 1;
            const int end = first + random.below(rows - first + 2);
            int expectedFirst = -1, expectedLast = -1;
            // The range is cut to the table here, and findRow() has to come to the same answer
            // from the uncut numbers.
            for (int r = std::max(first, 0); r < std::min(end, rows); ++r) {
                if (criteria.matchesRow(table, r)) {
                    // The rows go upwards, so the first match is kept and the last is overwritten
                    // by each later one.
                    if (expectedFirst < 0)
                        expectedFirst = r;
                    expectedLast = r;
                }
            }
            const QString what = QStringLiteral("%1 over rows %2-%3").arg(text).arg(first).arg(end);
            // true asks for the first row and false for the last; -1 means that there is none.
            QVERIFY2(criteria.findRow(table, first, end, true) == expectedFirst, qPrintable(what));
            QVERIFY2(criteria.findRow(table, first, end, false) == expectedLast, qPrintable(what));
        }
    }
}

// A table of several MiB of text, which evaluation shares among the cores
// this process may use, each core a stretch of rows: the marks still stand
// where the plain matcher puts them, row by row.
void TestCriteria::largeTableAgreesWithPlainScan()
{
    RandomText random(8);
    std::vector<Section> sections;
    qsizetype bytes = 0;
    // Rows are added until their text reaches 6 MiB. The size is taken in UTF-8, as the columns
    // are built from that, so the number of rows is known only afterwards.
    for (int r = 0; bytes < 6 * 1024 * 1024; ++r) {
        QString body;
        while (body.size() < 200)
            body += random.body() + QLatin1Char(' ');
        bytes += body.toUtf8().size();
        sections.push_back({ r + 1, 1, body, QString(), QString() });
    }
    const MemoryTable table(sections, true);
    const int rows = int(sections.size());
    for (int c = 0; c < 5; ++c) {
        // The first three rounds take general criteria and the last two plain finds.
        const QString text = c < 3 ? random.criteria() : random.find();
        const Criteria criteria = Criteria::parse(text);
        std::vector<char> marks;
        criteria.evaluate(table, marks);
        QCOMPARE(marks.size(), sections.size());
        for (int r = 0; r < rows; ++r) {
            if (bool(marks[size_t(r)]) != criteria.matchesRow(table, r))
                QFAIL(qPrintable(QStringLiteral("%1 on row %2").arg(text).arg(r)));
        }
        // Over much text (the general criteria shared among the cores, a
        // plain find searched on one) and over a little.
        const auto firstMark = std::find(marks.begin(), marks.end(), 1);
        // Searching from the back gives the distance from the end: of 10 rows with the last mark
        // on row 7 that is 2, and 10 - 1 - 2 gives 7 back.
        const auto lastMark = std::find(marks.rbegin(), marks.rend(), 1);
        QCOMPARE(criteria.findRow(table, 0, rows, true),
            firstMark == marks.end() ? -1 : int(firstMark - marks.begin()));
        QCOMPARE(criteria.findRow(table, 0, rows, false),
            lastMark == marks.rend() ? -1 : rows - 1 - int(lastMark - marks.rbegin()));
        const int near = rows / 2;
        const auto nearMark = std::find(marks.begin() + near, marks.begin() + near + 100, 1);
        // The answer is a row of the table and not an index into the hundred rows, so the distance
        // is taken from marks.begin().
        QCOMPARE(criteria.findRow(table, near, near + 100, true),
            nearMark == marks.begin() + near + 100 ? -1 : int(nearMark - marks.begin()));
    }
}

// A needle whose pairs most stretches lack: the stretches are stepped over,
// and a hit at either end of the text or across a stretch's bound is found
// all the same, forwards, backwards and as marks.
void TestCriteria::summaryStepsOverOnlyWhatCannotHold()
{
    // Filler and needle are ASCII, so 300 characters are 300 bytes.
    constexpr int kRowBytes = 300;
    const QString filler = QStringLiteral("and the lord said unto moses, ");
    std::vector<QString> bodies;
    for (int r = 0; r < 700; ++r) {
        QString body;
        // The filler has 30 characters, so ten copies make a row of exactly 300.
        while (body.size() < kRowBytes)
            body += filler;
        bodies.push_back(body.left(kRowBytes));
    }
    const qsizetype stretch = PairSummary::kStretchBytes;
    auto plant = [&](qsizetype at) {
        // A row takes 301 bytes of the column's text: its 300 and one between it and the next.
        // Byte 1000 is therefore in row 3 at offset 97.
        const int row = int(at / (kRowBytes + 1));
        const int offset = int(at % (kRowBytes + 1));
        // Kept to offsets 0 to 297, so that the three characters fit and the row stays 300 long; a
        // place nearer the row's end moves back by up to three bytes. The mixed case makes the
        // search fold.
        bodies[size_t(row)].replace(std::clamp(offset, 0, kRowBytes - 3), 3, QStringLiteral("ZqX"));
    };
    // Each in a stretch of its own: at the text's start; across the bound
    // of two stretches, the needle's pairs on both sides of it; its bytes
    // across a bound, its pairs before it; inside; at a stretch's first
    // byte after stretches stepped over; at the end of the text.
    plant(0);
    plant(2 * stretch - 1);
    plant(3 * stretch - 2);
    plant(5 * stretch - 1);
    plant(7 * stretch + 40);
    plant(9 * stretch);
    // With 700 rows this is byte 210696, which is row 699 at offset 297: the needle forms the last
    // three characters of the text.
    plant(qsizetype(bodies.size()) * (kRowBytes + 1) - 4);
    std::vector<Section> sections;
    for (size_t r = 0; r < bodies.size(); ++r)
        sections.push_back({ int(r) + 1, 1, bodies[r], QString(), QString() });
    MemoryTable table(sections, true);
    table.summarize(stretch);
    const int rows = int(sections.size());
    // "xqz" has the planted letters in reverse and is nowhere in the text, "lord" is in every row,
    // and "s, a" runs over the seam between two fillers.
    for (const char* needle : { "zqx", "zqx and", "xqz", "lord", "s, a" }) {
        const Criteria criteria
            = Criteria::parse(QStringLiteral("body LIKE '*%1*'").arg(QLatin1String(needle)));
        std::vector<char> marks;
        criteria.evaluate(table, marks);
        QList<int> expected;
        for (int r = 0; r < rows; ++r) {
            if (criteria.matchesRow(table, r))
                expected << r;
            QVERIFY2(bool(marks[size_t(r)]) == criteria.matchesRow(table, r),
                qPrintable(QStringLiteral("%1 on row %2").arg(QLatin1String(needle)).arg(r)));
        }
        // The seven planted places have to fall in seven different rows; a lower count would mean
        // that two shared a row or one was lost.
        if (QLatin1String(needle) == QLatin1String("zqx"))
            QCOMPARE(expected.size(), 7);
        for (const int from : { 0, 1, 54, 55, 200, rows - 1 }) {
            // The first expected row at or after from, which a forward search starting there has
            // to give.
            const auto next = std::lower_bound(expected.begin(), expected.end(), from);
            QCOMPARE(criteria.findRow(table, from, rows, true), next == expected.end() ? -1 : *next);
            // upper_bound() gives the first row after from, so the one before it is the last at or
            // below from. The search is given from + 1 because its end is not included.
            const auto before = std::upper_bound(expected.begin(), expected.end(), from);
            QCOMPARE(criteria.findRow(table, 0, from + 1, false),
                before == expected.begin() ? -1 : *std::prev(before));
        }
    }
}

// A phrase whose every pair is in every stretch is still stepped over where
// its runs of three are not: only the stretch it stands in is read, and it
// is found there. A phrase every stretch could hold is read everywhere.
void TestCriteria::summaryTellsPhrasesOfCommonPairsApart()
{
    // The filler has each pair of letters in "moses said unto jesus", but lacks runs of three such
    // as "es ", "s s" and "o j".
    const QString filler = QStringLiteral("and the lord said unto moses, jesus wept. ");
    constexpr int kRows = 700;
    constexpr int kPlanted = 400;
    std::vector<Section> sections;
    for (int r = 0; r < kRows; ++r) {
        QString body;
        // Eight fillers of 42 characters, 336 in all; the body is not cut to 300.
        while (body.size() < 300)
            body += filler;
        // The phrase is 21 characters long and replaces as many, so the planted row is as long as
        // the others.
        if (r == kPlanted)
            body.replace(120, 21, QStringLiteral("Moses said unto Jesus"));
        sections.push_back({ r + 1, 1, body, QString(), QString() });
    }
    MemoryTable table(sections, true);
    table.summarize(PairSummary::kStretchBytes);
    const FoldedColumn& bodies = table.folded(BookField::Body);
    // A summary made with the default arguments, to be asked directly; the table's own searches go
    // by the one set just before.
    const PairSummary summary = *bodies.makePairSummary();
    // bits holds kWords entries for each stretch, so the quotient is the number of stretches.
    const qsizetype stretches = qsizetype(summary.bits.size() / PairSummary::kWords);
    // With just a few stretches, reading one would hardly differ from reading them all.
    QVERIFY(stretches >= 12);
    QCOMPARE(summary.stretchesToRead("moses said unto jesus"), 1);
    // This phrase is part of the filler and so stands in the text again and again; no stretch can
    // be ruled out.
    QCOMPARE(summary.stretchesToRead("said unto moses, jesus"), stretches);
    QCOMPARE(summary.stretchesToRead("s"), stretches); // no pair to judge by
    // What a find reads, which decides whether it is shared among the cores.
    const qsizetype all = bodies.bytesOf(0, kRows);
    // For the planted phrase one stretch at most has to be read, against the whole text for the
    // common one in the next check.
    QVERIFY(bodies.bytesToRead("moses said unto jesus", 0, kRows, all) <= PairSummary::kStretchBytes);
    QCOMPARE(bodies.bytesToRead("said unto moses, jesus", 0, kRows, all), all);
    // The count may stop once it reaches the last argument: with 1000 the answer is at least that,
    // yet short of the whole.
    const qsizetype enough = bodies.bytesToRead("said unto moses, jesus", 0, kRows, 1000);
    QVERIFY(enough >= 1000 && enough < all);
    const Criteria criteria = Criteria::parse(QStringLiteral("body LIKE '*moses said unto jesus*'"));
    // There is one hit, so both directions give the same row, and a search from the row after it
    // finds nothing.
    QCOMPARE(criteria.findRow(table, 0, kRows, true), kPlanted);
    QCOMPARE(criteria.findRow(table, 0, kRows, false), kPlanted);
    QCOMPARE(criteria.findRow(table, kPlanted + 1, kRows, true), -1);
}

// A find over more text than one core reads quickly is shared in pieces:
// the nearest hit is still the answer, forwards and backwards, whichever
// piece it lies in and whichever core reads that piece, with the summary
// of pairs and without.
void TestCriteria::longFindsSharedAmongCores()
{
    constexpr int kRows = 32000; // 9.2 MiB of text
    const QString filler = QStringLiteral("and the lord said unto moses, ");
    QString common;
    while (common.size() < 300)
        common += filler;
    common.truncate(300);
    // The bodies share one buffer until one is changed, so the planting below copies just the rows
    // it touches.
    std::vector<Section> sections(size_t(kRows), Section { 0, 1, common, QString(), QString() });
    // The row numbers must rise, as the first expected hit is taken from the list in order. Rows
    // 3480 to 3490 lie about the 1 MiB mark: at 301 bytes a row, row 3483 begins at byte 1048383
    // and the mark is at 1048576. The third phrase is planted nowhere.
    const std::map<QString, std::vector<int>> planted {
        { QStringLiteral("zqx"), { 5, 3480, 3490, 15000, kRows - 1 } },
        { QStringLiteral("moses said unto jesus"), { 3483, 20000 } },
        { QStringLiteral("jesus wept, moses"), {} },
    };
    for (const auto& [needle, rows] : planted) {
        // Planted in capitals, so that the find in small letters has to fold them. As many
        // characters go as come, so the rows stay equally long.
        for (const int row : rows)
            sections[size_t(row)].body.replace(100, needle.size(), needle.toUpper());
    }
    for (size_t r = 0; r < sections.size(); ++r)
        sections[r].id = int(r) + 1;
    MemoryTable table(sections, true);
    // The round without the summary comes first, since the next one adds it to the same table,
    // where it stays.
    for (const bool summarized : { false, true }) {
        if (summarized)
            table.summarize(PairSummary::kStretchBytes);
        for (const auto& [needle, rows] : planted) {
            const Criteria criteria = Criteria::parse(QStringLiteral("body LIKE '*%1*'").arg(needle));
            // 6 starts just past the hit in row 5, and 15000 as an end leaves out the hit in that
            // row. From 3481 to 3490 there is no "zqx", as 3480 comes before and 3490 is the end;
            // the phrase in row 3483 is there.
            const std::pair<int, int> ranges[] = { { 0, kRows }, { 6, kRows }, { 3484, kRows }, { 0, 15000 },
                { 15001, kRows }, { 3481, 3490 } };
            for (const auto& [first, end] : ranges) {
                int expectedFirst = -1, expectedLast = -1;
                for (const int row : rows) {
                    if (row >= first && row < end) {
                        if (expectedFirst < 0)
                            expectedFirst = row;
                        expectedLast = row;
                    }
                }
                const QString what = QStringLiteral("%1 over %2-%3%4")
                                         .arg(needle)
                                         .arg(first)
                                         .arg(end)
                                         .arg(summarized ? QStringLiteral(", summarized") : QString());
                // Where the range holds no planted row both stay at -1, and findRow() has to
                // return that in both directions.
                QVERIFY2(criteria.findRow(table, first, end, true) == expectedFirst, qPrintable(what));
                QVERIFY2(criteria.findRow(table, first, end, false) == expectedLast, qPrintable(what));
            }
        }
    }
}

#include "tst_criteria.moc"
