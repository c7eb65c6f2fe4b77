// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A LIKE pattern: '*' any run, '?' one character, '#' one digit, '[abc]',
// '[a-z]', '[!abc]'; letters compare without regard to case. The whole text
// must match, as with LIKE. A '[' that no ']' closes stands for itself.

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>
#include <vector>

class LikePattern {
public:
    // Throws CriteriaError for a malformed pattern (a range that runs
    // backwards).
    explicit LikePattern(const QString& pattern);
    bool matches(QStringView text) const;
    // When the pattern is '*' + plain characters + '*' (the usual find), the
    // folded UTF-8 of the plain part, so the caller can use a substring search.
    const std::optional<QByteArray>& plainInfix() const { return m_plainInfix; }

    // The same match over text that is already case-folded UTF-8 (a row of a
    // FoldedColumn); agrees with matches() on the unfolded text.
    bool matchesFolded(QByteArrayView foldedUtf8) const;
    // The same over ASCII text as written (its folding is lower-casing).
    bool matchesAscii(QByteArrayView ascii) const;
    // The folded UTF-8 of the longest run of plain characters in the pattern:
    // every text that matches contains it, so a substring search can pick the
    // candidates. Empty when the pattern has no plain character.
    QByteArray longestPlainRun() const { return m_longestPlainRun; }
    // True when the empty text matches (the pattern is only stars, or empty).
    bool matchesEmpty() const;
    QString pattern() const { return m_pattern; }

private:
    enum class Kind : unsigned char { Literal, AnyChar, Digit, Set, Star };
    struct Token {
        Kind kind;
        char32_t ch; // Literal: the folded character
        int set; // Set: index into m_sets
    };
    struct Range {
        char32_t low, high; // as written
        char32_t foldedLow, foldedHigh;
    };
    struct CharSet {
        std::vector<Range> ranges;
        bool negated = false;
        quint64 ascii[2] = { 0, 0 }; // the answer for each folded ASCII character
    };

    // A run of one-character tokens between stars, for the byte matcher.
    struct Segment {
        size_t begin, end; // tokens [begin, end)
        size_t anchor; // the token that takes the fewest bytes, scanned for first
        // For the wide scan: a second token (another place where the segment
        // has one), and for each of the two the ASCII bytes it takes as a
        // table by low nibble of the bits of the high nibbles.
        size_t second;
        std::array<unsigned char, 16> anchorTable {}, secondTable {};
        bool wide = false; // worth scanning wide: the anchors exclude most bytes
    };
    using ByteSet = std::array<quint64, 4>;
    static bool takes(const ByteSet& set, unsigned char byte) { return (set[byte >> 6] >> (byte & 63)) & 1; }
    bool segmentAt(const Segment& segment, const unsigned char* at) const;
    const unsigned char* findSegment(
        const Segment& segment, const unsigned char* from, const unsigned char* end) const;
    const unsigned char* findSegmentWide(
        const Segment& segment, const unsigned char* from, const unsigned char* end) const;

    template <class Reader> bool matchText(Reader text) const;
    bool tokenMatches(const Token& token, char32_t folded) const;
    static bool setContains(const CharSet& set, char32_t folded);
    static bool setContainsSlow(const CharSet& set, char32_t folded);

    QString m_pattern;
    std::vector<Token> m_tokens;
    std::vector<CharSet> m_sets;
    // For text read a byte at a time (matchesAscii): the bytes each token
    // takes, and the runs between the stars.
    std::vector<ByteSet> m_bytes;
    std::vector<Segment> m_segments;
    bool m_starFirst = false;
    bool m_starLast = false;
    std::optional<QByteArray> m_plainInfix;
    QByteArray m_longestPlainRun;
};
