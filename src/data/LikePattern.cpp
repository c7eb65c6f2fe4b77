// SPDX-License-Identifier: GPL-3.0-or-later
#include "LikePattern.h"

#include "CaseFold.h"
#include "CriteriaError.h"

#include <QChar>

#include <bit>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr char32_t replacement = QChar::ReplacementCharacter;
// An unpaired surrogate reads as '?', which is what QString::toUtf8 makes of
// it, so that text matched as UTF-16 and as folded UTF-8 agree.
constexpr char32_t unpaired = U'?';

// Reads the pattern as written, one code point at a time; an unpaired
// surrogate comes out as itself, never as a wildcard.
struct PatternReader {
    const char16_t* p;
    const char16_t* end;
    bool atEnd() const { return p == end; }
    char32_t peek() const
    {
        PatternReader copy = *this;
        return copy.read();
    }
    char32_t read()
    {
        const char16_t u = *p++;
        if (!QChar::isSurrogate(u))
            return u;
        if (QChar::isHighSurrogate(u) && p != end && QChar::isLowSurrogate(*p))
            return QChar::surrogateToUcs4(u, *p++);
        return u;
    }
};

// A character of the pattern as the text readers below will see it.
char32_t asRead(char32_t c)
{
    return QChar::isSurrogate(c) ? unpaired : c;
}

// Reads text as folded code points, folding on the way.
struct Utf16Reader {
    const char16_t* p;
    const char16_t* end;
    bool atEnd() const { return p == end; }
    char32_t read()
    {
        const char16_t u = *p++;
        if (u < 0x80)
            return (char16_t(u - u'A') < 26u) ? char32_t(u + 32) : char32_t(u);
        if (QChar::isSurrogate(u)) {
            if (QChar::isHighSurrogate(u) && p != end && QChar::isLowSurrogate(*p))
                return CaseFold::foldCodePoint(QChar::surrogateToUcs4(u, *p++));
            return unpaired;
        }
        return CaseFold::foldCodePoint(u);
    }
};

// Reads UTF-8 that is already folded.
struct Utf8Reader {
    const unsigned char* p;
    const unsigned char* end;
    bool atEnd() const { return p == end; }
    char32_t read()
    {
        const unsigned char b0 = *p++;
        if (b0 < 0x80)
            return b0;
        int extra;
        char32_t c;
        unsigned char minSecond = 0x80, maxSecond = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            extra = 1;
            c = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            extra = 2;
            c = b0 & 0x0F;
            if (b0 == 0xE0)
                minSecond = 0xA0;
            else if (b0 == 0xED)
                maxSecond = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            extra = 3;
            c = b0 & 0x07;
            if (b0 == 0xF0)
                minSecond = 0x90;
            else if (b0 == 0xF4)
                maxSecond = 0x8F;
        } else {
            return replacement;
        }
        if (end - p < extra || p[0] < minSecond || p[0] > maxSecond)
            return replacement;
        for (int i = 0; i < extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return replacement;
            c = (c << 6) | (p[i] & 0x3F);
        }
        p += extra;
        return c;
    }
};

// Reads ASCII text as it stands, lower-casing on the way: for a row whose
// folding is just that.
struct AsciiReader {
    const unsigned char* p;
    const unsigned char* end;
    bool atEnd() const { return p == end; }
    char32_t read()
    {
        const unsigned char b = *p++;
        return (static_cast<unsigned char>(b - 'A') < 26u) ? char32_t(b + 32) : char32_t(b);
    }
};

// Whether a "]" follows, which ends the set a "[" just read opens.
bool closesSet(PatternReader reader)
{
    while (!reader.atEnd()) {
        if (reader.read() == U']')
            return true;
    }
    return false;
}

QString charText(char32_t c)
{
    return QStringView(QChar::fromUcs4(c)).toString();
}

} // namespace

LikePattern::LikePattern(const QString& pattern)
    : m_pattern(pattern)
{
    const auto* begin = reinterpret_cast<const char16_t*>(pattern.constData());
    PatternReader reader { begin, begin + pattern.size() };
    bool noCloseLeft = false;
    while (!reader.atEnd()) {
        const char32_t c = reader.read();
        switch (c) {
        case U'*':
            if (m_tokens.empty() || m_tokens.back().kind != Kind::Star)
                m_tokens.push_back({ Kind::Star, 0, -1 });
            break;
        case U'?':
            m_tokens.push_back({ Kind::AnyChar, 0, -1 });
            break;
        case U'#':
            m_tokens.push_back({ Kind::Digit, 0, -1 });
            break;
        case U'[': {
            // Once no "]" is left, none is for a later "[" either: each
            // look ahead ends where the set does, so reading stays linear.
            noCloseLeft = noCloseLeft || !closesSet(reader);
            if (noCloseLeft) {
                // No set without its "]": the reader means the bracket
                // itself, and what follows it is read as it stands.
                m_tokens.push_back({ Kind::Literal, U'[', -1 });
                break;
            }
            CharSet set;
            if (!reader.atEnd() && reader.peek() == U'!') {
                reader.read();
                set.negated = true;
            }
            while (!reader.atEnd()) {
                const char32_t low = asRead(reader.read());
                if (low == U']')
                    break;
                char32_t high = low;
                // A '-' between two characters makes a range; first or last it
                // stands for itself.
                PatternReader ahead = reader;
                if (!ahead.atEnd() && ahead.read() == U'-' && !ahead.atEnd() && ahead.peek() != U']') {
                    high = asRead(ahead.read());
                    reader = ahead;
                    if (high < low) {
                        throw CriteriaError(QStringLiteral("The range \"%1-%2\" in the search pattern runs "
                                                           "backwards; write the lower character first.")
                                                .arg(charText(low), charText(high)));
                    }
                }
                set.ranges.push_back(
                    { low, high, CaseFold::foldCodePoint(low), CaseFold::foldCodePoint(high) });
            }
            if (set.ranges.empty()) {
                // "[]" matches nothing at all (it takes no character); "[!]"
                // is any one character.
                if (set.negated)
                    m_tokens.push_back({ Kind::AnyChar, 0, -1 });
            } else if (!set.negated && set.ranges.size() == 1 && set.ranges[0].low == set.ranges[0].high) {
                // "[*]", "[?]", "[#]", "[[]": one character taken literally.
                m_tokens.push_back({ Kind::Literal, set.ranges[0].foldedLow, -1 });
            } else {
                for (char32_t f = 0; f < 128; ++f) {
                    if (setContainsSlow(set, f))
                        set.ascii[f >> 6] |= quint64(1) << (f & 63);
                }
                m_sets.push_back(std::move(set));
                m_tokens.push_back({ Kind::Set, 0, int(m_sets.size() - 1) });
            }
            break;
        }
        default:
            m_tokens.push_back({ Kind::Literal, CaseFold::foldCodePoint(asRead(c)), -1 });
            break;
        }
    }

    // What each token takes of a byte read as matchesAscii reads it, and the
    // runs between the stars.
    m_bytes.resize(m_tokens.size(), ByteSet {});
    for (size_t i = 0; i < m_tokens.size(); ++i) {
        if (m_tokens[i].kind == Kind::Star)
            continue;
        for (unsigned b = 0; b < 256; ++b) {
            const char32_t read = (b - 'A' < 26u) ? char32_t(b + 32) : char32_t(b);
            if (tokenMatches(m_tokens[i], read))
                m_bytes[i][b >> 6] |= quint64(1) << (b & 63);
        }
    }
    m_starFirst = !m_tokens.empty() && m_tokens.front().kind == Kind::Star;
    m_starLast = !m_tokens.empty() && m_tokens.back().kind == Kind::Star;
    for (size_t i = 0; i < m_tokens.size();) {
        if (m_tokens[i].kind == Kind::Star) {
            ++i;
            continue;
        }
        Segment segment { i, i, i, i };
        int fewest = 257;
        for (; segment.end < m_tokens.size() && m_tokens[segment.end].kind != Kind::Star; ++segment.end) {
            const ByteSet& set = m_bytes[segment.end];
            const int count = std::popcount(set[0]) + std::popcount(set[1]) + std::popcount(set[2])
                + std::popcount(set[3]);
            if (count < fewest) {
                fewest = count;
                segment.anchor = segment.end;
            }
        }
        // The second anchor: the next fewest bytes at another place.
        segment.second = segment.anchor;
        int secondFewest = 257;
        for (size_t t = segment.begin; t < segment.end; ++t) {
            const ByteSet& set = m_bytes[t];
            const int count = std::popcount(set[0]) + std::popcount(set[1]) + std::popcount(set[2])
                + std::popcount(set[3]);
            if (t != segment.anchor && count < secondFewest) {
                secondFewest = count;
                segment.second = t;
            }
        }
        auto table = [this](size_t token) {
            std::array<unsigned char, 16> bits {};
            for (unsigned b = 0; b < 128; ++b) {
                if (takes(m_bytes[token], static_cast<unsigned char>(b)))
                    bits[b & 15] |= static_cast<unsigned char>(1u << (b >> 4));
            }
            return bits;
        };
        segment.anchorTable = table(segment.anchor);
        segment.secondTable = table(segment.second);
        // A token that takes a quarter of the bytes or more leaves too many
        // candidates for the wide scan to gain.
        segment.wide = fewest < 64;
        m_segments.push_back(segment);
        i = segment.end;
    }

    // The plain runs, for the substring searches.
    QString run;
    QString longest;
    for (const Token& token : m_tokens) {
        if (token.kind == Kind::Literal) {
            run += QStringView(QChar::fromUcs4(token.ch));
        } else {
            if (run.size() > longest.size())
                longest = run;
            run.clear();
        }
    }
    if (run.size() > longest.size())
        longest = run;
    m_longestPlainRun = longest.toUtf8();

    if (!m_tokens.empty() && m_tokens.front().kind == Kind::Star && m_tokens.back().kind == Kind::Star) {
        bool plain = true;
        for (size_t i = 1; i + 1 < m_tokens.size(); ++i)
            plain = plain && m_tokens[i].kind == Kind::Literal;
        if (plain)
            m_plainInfix = m_tokens.size() == 1 ? QByteArray("") : m_longestPlainRun;
    }
}

bool LikePattern::matchesEmpty() const
{
    return m_tokens.empty() || (m_tokens.size() == 1 && m_tokens[0].kind == Kind::Star);
}

bool LikePattern::setContains(const CharSet& set, char32_t folded)
{
    if (folded < 128)
        return (set.ascii[folded >> 6] >> (folded & 63)) & 1;
    return setContainsSlow(set, folded);
}

bool LikePattern::setContainsSlow(const CharSet& set, char32_t folded)
{
    // The text character is known only folded: it is in the set when it, its
    // capital, or its folding falls in a range (so [A-Z] and [a-z] both take
    // every letter of either case).
    const char32_t upper = QChar::toUpper(folded);
    bool found = false;
    for (const Range& range : set.ranges) {
        if ((folded >= range.low && folded <= range.high)
            || (folded >= range.foldedLow && folded <= range.foldedHigh)
            || (upper >= range.low && upper <= range.high)) {
            found = true;
            break;
        }
    }
    return found != set.negated;
}

bool LikePattern::tokenMatches(const Token& token, char32_t folded) const
{
    switch (token.kind) {
    case Kind::Literal:
        return folded == token.ch;
    case Kind::AnyChar:
        return true;
    case Kind::Digit:
        return folded >= U'0' && folded <= U'9';
    case Kind::Set:
        return setContains(m_sets[size_t(token.set)], folded);
    case Kind::Star:
        break;
    }
    return false;
}

// Stars are collapsed, and every other token takes exactly one character, so
// the last star is the only point to back up to: O(text × pattern) at worst.
template <class Reader> bool LikePattern::matchText(Reader text) const
{
    const size_t count = m_tokens.size();
    size_t p = 0;
    bool haveStar = false;
    size_t afterStar = 0;
    Reader starText = text;
    for (;;) {
        if (p < count && m_tokens[p].kind == Kind::Star) {
            haveStar = true;
            afterStar = ++p;
            if (afterStar == count)
                return true; // a final star takes the rest
            starText = text;
            continue;
        }
        if (text.atEnd())
            break;
        if (p < count) {
            Reader next = text;
            if (tokenMatches(m_tokens[p], next.read())) {
                text = next;
                ++p;
                continue;
            }
        }
        if (!haveStar)
            return false;
        starText.read();
        text = starText;
        p = afterStar;
    }
    return p == count;
}

bool LikePattern::matches(QStringView text) const
{
    const char16_t* begin = text.utf16();
    return matchText(Utf16Reader { begin, begin + text.size() });
}

bool LikePattern::matchesFolded(QByteArrayView foldedUtf8) const
{
    const auto* begin = reinterpret_cast<const unsigned char*>(foldedUtf8.data());
    return matchText(Utf8Reader { begin, begin + foldedUtf8.size() });
}

bool LikePattern::segmentAt(const Segment& segment, const unsigned char* at) const
{
    for (size_t t = segment.begin; t < segment.end; ++t) {
        if (!takes(m_bytes[t], at[t - segment.begin]))
            return false;
    }
    return true;
}

#if defined(__x86_64__)
namespace {
// Initialised before main, perhaps before the library's own set-up of the
// processor's features has run: ask for it first.
const bool kAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

// The places among 32 bytes whose byte the table takes (bytes beyond ASCII
// always count, to be decided by the full check).
__attribute__((target("avx2"))) inline unsigned takenBy(__m256i bytes, __m256i table)
{
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i highBits = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, char(128), 0, 0, 0, 0, 0, 0, 0, 0, 1, 2,
        4, 8, 16, 32, 64, char(128), 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i row = _mm256_shuffle_epi8(table, _mm256_and_si256(bytes, nibble));
    const __m256i bit = _mm256_shuffle_epi8(highBits, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
    const __m256i none = _mm256_cmpeq_epi8(_mm256_and_si256(row, bit), _mm256_setzero_si256());
    return ~unsigned(_mm256_movemask_epi8(none)) | unsigned(_mm256_movemask_epi8(bytes));
}
}

// 32 places at a time: the two anchors' bytes are looked up by nibble, and
// only where both are taken is the whole segment checked.
__attribute__((target("avx2"))) const unsigned char* LikePattern::findSegmentWide(
    const Segment& segment, const unsigned char* from, const unsigned char* end) const
{
    const size_t length = segment.end - segment.begin;
    const size_t offsetA = segment.anchor - segment.begin;
    const size_t offsetB = segment.second - segment.begin;
    const __m256i tableA = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(segment.anchorTable.data())));
    const __m256i tableB = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(segment.secondTable.data())));
    const unsigned char* last = end - length; // the last place the segment can start
    const unsigned char* at = from;
    // Every load stays inside [from, end): at + length - 1 + 32 <= end.
    for (; at + 31 <= last; at += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + offsetA));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + offsetB));
        unsigned mask = takenBy(a, tableA) & takenBy(b, tableB);
        while (mask) {
            const unsigned bit = unsigned(__builtin_ctz(mask));
            if (segmentAt(segment, at + bit))
                return at + bit;
            mask &= mask - 1;
        }
    }
    const ByteSet& anchor = m_bytes[segment.anchor];
    for (; at <= last; ++at) {
        if (takes(anchor, at[offsetA]) && segmentAt(segment, at))
            return at;
    }
    return nullptr;
}
#endif

// The first place in [from, end) where the whole segment matches.
const unsigned char* LikePattern::findSegment(
    const Segment& segment, const unsigned char* from, const unsigned char* end) const
{
    const size_t length = segment.end - segment.begin;
    if (size_t(end - from) < length)
        return nullptr;
#if defined(__x86_64__)
    if (kAvx2 && segment.wide && size_t(end - from) >= length + 64)
        return findSegmentWide(segment, from, end);
#endif
    const size_t offset = segment.anchor - segment.begin;
    const ByteSet& anchor = m_bytes[segment.anchor];
    const unsigned char* last = end - length; // the last place the segment can start
    for (const unsigned char* at = from; at <= last; ++at) {
        if (takes(anchor, at[offset]) && segmentAt(segment, at))
            return at;
    }
    return nullptr;
}

// Every token but a star takes one byte, so the runs between the stars have
// fixed lengths: the first run is held at the start, the last at the end,
// and each run between is taken where it first occurs, which leaves the
// most room for the runs after it. The same answer as matchText, without
// going back.
bool LikePattern::matchesAscii(QByteArrayView ascii) const
{
    const auto* begin = reinterpret_cast<const unsigned char*>(ascii.data());
    const unsigned char* end = begin + ascii.size();
    if (m_tokens.empty())
        return begin == end;
    size_t first = 0;
    size_t last = m_segments.size();
    if (!m_starFirst) {
        // A pattern without a star is one run that takes the whole text.
        const Segment& head = m_segments.front();
        const size_t length = head.end - head.begin;
        if (size_t(end - begin) < length || !segmentAt(head, begin))
            return false;
        if (m_segments.size() == 1 && !m_starLast)
            return size_t(end - begin) == length;
        begin += length;
        ++first;
    }
    if (!m_starLast) {
        const Segment& tail = m_segments.back();
        const size_t length = tail.end - tail.begin;
        if (size_t(end - begin) < length || !segmentAt(tail, end - length))
            return false;
        end -= length;
        --last;
    }
    for (size_t i = first; i < last; ++i) {
        const unsigned char* at = findSegment(m_segments[i], begin, end);
        if (!at)
            return false;
        begin = at + (m_segments[i].end - m_segments[i].begin);
    }
    return true;
}
