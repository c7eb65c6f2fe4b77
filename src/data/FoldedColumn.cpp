// SPDX-License-Identifier: GPL-3.0-or-later
#include "FoldedColumn.h"

#include "CaseFold.h"
#include "LikePattern.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <string.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// How often a byte turns up in the book's folded text, roughly: blanks and
// the common letters often, everything else seldom. The scan keys on the two
// rarest bytes of the needle, so " jesus " is looked for by its 'j' and 'u'.
// A table, since a find sets up its finder on every click.
constexpr std::array<unsigned char, 256> kCommonness = [] {
    constexpr char order[] = "zqxj:;.,kvbpygfwmucldrhsnioate ";
    std::array<unsigned char, 256> table {};
    for (size_t k = 0; k + 1 < sizeof(order); ++k)
        table[static_cast<unsigned char>(order[k])] = static_cast<unsigned char>(k + 1);
    return table;
}();

int commonness(char c)
{
    return kCommonness[static_cast<unsigned char>(c)];
}

ScanWidth widestOfProcessor()
{
#if defined(__x86_64__)
    // This runs among the static constructors, maybe before the one that
    // reads the processor's features.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw"))
        return ScanWidth::Avx512;
    if (__builtin_cpu_supports("avx2"))
        return ScanWidth::Avx2;
#endif
#if defined(__SSE2__)
    return ScanWidth::Sse2;
#else
    return ScanWidth::Bytes;
#endif
}

// Asked once: a find sets up its finder on every click.
const ScanWidth g_widestScan = widestOfProcessor();
std::atomic<ScanWidth> g_scanWidth { g_widestScan };

// Finds a needle in text: on x86 a 16-byte scan for two of the needle's
// bytes at once, each candidate verified in full. Over the whole book it is
// several times faster than glibc's memmem, which also pays a set-up on every
// call (and the search starts again after each hit, at the next row).
// CaseBlind: the text is ASCII as written and the needle folded, so a byte of
// the text matches a needle letter in either case; setting bit 0x20 of the
// text's byte makes the upper-case letter the lower-case one and moves no
// other byte onto a lower-case letter.
template <bool CaseBlind> class NeedleFinder {
public:
    NeedleFinder(const char* needle, size_t size)
        : m_needle(needle)
        , m_size(size)
    {
        for (size_t k = 1; k < size; ++k) {
            if (commonness(needle[k]) < commonness(needle[m_a]))
                m_a = k;
        }
        // Another byte than the first where the needle has one, else any
        // other place.
        m_b = (m_a == 0 && size > 0) ? size - 1 : 0;
        bool other = false;
        for (size_t k = 0; k < size; ++k) {
            if (k != m_a && needle[k] != needle[m_a]
                && (!other || commonness(needle[k]) < commonness(needle[m_b]))) {
                m_b = k;
                other = true;
            }
        }
    }

    const char* find(const char* text, size_t size) const
    {
        if (size < m_size || m_size == 0)
            return m_size == 0 ? text : nullptr;
        size_t i = 0;
        const ScanWidth width = g_scanWidth.load(std::memory_order_relaxed);
#if defined(__x86_64__)
        // A long text comes from memory rather than the cache, and there
        // the 32-byte loads keep up better: a pass over a book eight times
        // the Bible took 1.0 ms with them and 1.3 ms with 64-byte ones.
        constexpr size_t kCachedBytes = 256 * 1024;
        if (width == ScanWidth::Avx512 && size <= kCachedBytes)
            return findAvx512(text, size);
        if (width >= ScanWidth::Avx2)
            return findAvx2(text, size);
#endif
#if defined(__SSE2__)
        if (width != ScanWidth::Bytes) {
            const __m128i byteA = _mm_set1_epi8(m_needle[m_a]);
            const __m128i byteB = _mm_set1_epi8(m_needle[m_b]);
            const __m128i orA = _mm_set1_epi8(char(CaseBlind ? orFor(m_needle[m_a]) : 0));
            const __m128i orB = _mm_set1_epi8(char(CaseBlind ? orFor(m_needle[m_b]) : 0));
            // Every load, and every candidate's check, stays inside the text:
            // i + 15 + m_size <= size.
            for (; i + m_size - 1 + 16 <= size; i += 16) {
                __m128i blockA = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + m_a));
                __m128i blockB = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + m_b));
                if constexpr (CaseBlind) {
                    blockA = _mm_or_si128(blockA, orA);
                    blockB = _mm_or_si128(blockB, orB);
                }
                unsigned mask = unsigned(_mm_movemask_epi8(
                    _mm_and_si128(_mm_cmpeq_epi8(byteA, blockA), _mm_cmpeq_epi8(byteB, blockB))));
                while (mask) {
                    const unsigned bit = unsigned(__builtin_ctz(mask));
                    if (equalAt(text + i + bit))
                        return text + i + bit;
                    mask &= mask - 1;
                }
            }
        }
#endif
        for (; i + m_size <= size; ++i) {
            if (equalAt(text + i))
                return text + i;
        }
        return nullptr;
    }

    // How common the two bytes the scan keys on are, by their ranks: the
    // lower, the fewer candidates the scan stops at.
    int keyCommonness() const
    {
        return m_size == 0 ? 0 : commonness(m_needle[m_a]) + commonness(m_needle[m_b]);
    }

private:
#if defined(__x86_64__)
    // 64 bytes a round: the text is read at the speed of the memory, and a
    // round without a candidate costs one branch.
    __attribute__((target("avx2"))) const char* findAvx2(const char* text, size_t size) const
    {
        const __m256i byteA = _mm256_set1_epi8(m_needle[m_a]);
        const __m256i byteB = _mm256_set1_epi8(m_needle[m_b]);
        const __m256i orA = _mm256_set1_epi8(char(CaseBlind ? orFor(m_needle[m_a]) : 0));
        const __m256i orB = _mm256_set1_epi8(char(CaseBlind ? orFor(m_needle[m_b]) : 0));
        size_t i = 0;
        // Every load, and every candidate's check, stays inside the text.
        for (; i + m_size - 1 + 64 <= size; i += 64) {
            __m256i lowA = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + m_a));
            __m256i lowB = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + m_b));
            __m256i highA = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + 32 + m_a));
            __m256i highB = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + 32 + m_b));
            if constexpr (CaseBlind) {
                lowA = _mm256_or_si256(lowA, orA);
                lowB = _mm256_or_si256(lowB, orB);
                highA = _mm256_or_si256(highA, orA);
                highB = _mm256_or_si256(highB, orB);
            }
            const __m256i low
                = _mm256_and_si256(_mm256_cmpeq_epi8(byteA, lowA), _mm256_cmpeq_epi8(byteB, lowB));
            const __m256i high
                = _mm256_and_si256(_mm256_cmpeq_epi8(byteA, highA), _mm256_cmpeq_epi8(byteB, highB));
            if (_mm256_testz_si256(_mm256_or_si256(low, high), _mm256_or_si256(low, high)))
                continue;
            quint64 mask = quint64(unsigned(_mm256_movemask_epi8(low)))
                | (quint64(unsigned(_mm256_movemask_epi8(high))) << 32);
            while (mask) {
                const unsigned bit = unsigned(__builtin_ctzll(mask));
                if (equalAt(text + i + bit))
                    return text + i + bit;
                mask &= mask - 1;
            }
        }
        for (; i + m_size - 1 + 32 <= size; i += 32) {
            __m256i blockA = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + m_a));
            __m256i blockB = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + m_b));
            if constexpr (CaseBlind) {
                blockA = _mm256_or_si256(blockA, orA);
                blockB = _mm256_or_si256(blockB, orB);
            }
            unsigned mask = unsigned(_mm256_movemask_epi8(
                _mm256_and_si256(_mm256_cmpeq_epi8(byteA, blockA), _mm256_cmpeq_epi8(byteB, blockB))));
            while (mask) {
                const unsigned bit = unsigned(__builtin_ctz(mask));
                if (equalAt(text + i + bit))
                    return text + i + bit;
                mask &= mask - 1;
            }
        }
        for (; i + m_size <= size; ++i) {
            if (equalAt(text + i))
                return text + i;
        }
        return nullptr;
    }

    // 128 bytes a round, the comparisons landing in mask registers: half the
    // instructions of the AVX2 round for the same text, which is what a pass
    // over a book held in the cache costs.
    // The places in 64 bytes from at where both of the needle's keyed bytes stand.
    __attribute__((target("avx512bw"))) __mmask64 candidates512(const char* at) const
    {
        __m512i blockA = _mm512_loadu_si512(at + m_a);
        __m512i blockB = _mm512_loadu_si512(at + m_b);
        if constexpr (CaseBlind) {
            blockA = _mm512_or_si512(blockA, _mm512_set1_epi8(orFor(m_needle[m_a])));
            blockB = _mm512_or_si512(blockB, _mm512_set1_epi8(orFor(m_needle[m_b])));
        }
        return _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(_mm512_set1_epi8(m_needle[m_a]), blockA),
            _mm512_set1_epi8(m_needle[m_b]), blockB);
    }

    // 128 bytes a round, the comparisons landing in mask registers: half the
    // instructions of the AVX2 round for the same text, which is what a pass
    // over a book held in the cache costs.
    __attribute__((target("avx512bw"))) const char* findAvx512(const char* text, size_t size) const
    {
        size_t i = 0;
        // The first 64 places unaligned, then rounds whose first loads are
        // aligned: a load across two cache lines costs more.
        if (m_size - 1 + 64 <= size) {
            quint64 mask = candidates512(text);
            while (mask) {
                const unsigned bit = unsigned(__builtin_ctzll(mask));
                if (equalAt(text + bit))
                    return text + bit;
                mask &= mask - 1;
            }
            const size_t lead = (64 - (reinterpret_cast<quintptr>(text + m_a) & 63)) & 63;
            i = lead ? lead : 64;
        }
        // Every load, and every candidate's check, stays inside the text.
        for (; i + m_size - 1 + 128 <= size; i += 128) {
            const __mmask64 low = candidates512(text + i);
            const __mmask64 high = candidates512(text + i + 64);
            if ((low | high) == 0)
                continue;
            for (const size_t base : { i, i + 64 }) {
                quint64 mask = base == i ? low : high;
                while (mask) {
                    const unsigned bit = unsigned(__builtin_ctzll(mask));
                    if (equalAt(text + base + bit))
                        return text + base + bit;
                    mask &= mask - 1;
                }
            }
        }
        for (; i + m_size - 1 + 64 <= size; i += 64) {
            quint64 mask = candidates512(text + i);
            while (mask) {
                const unsigned bit = unsigned(__builtin_ctzll(mask));
                if (equalAt(text + i + bit))
                    return text + i + bit;
                mask &= mask - 1;
            }
        }
        for (; i + m_size <= size; ++i) {
            if (equalAt(text + i))
                return text + i;
        }
        return nullptr;
    }
#endif

    // CaseBlind: the bit that makes a text byte match this needle letter in
    // either case; none for a needle byte that is not a lower-case letter.
    static char orFor(char needleByte)
    {
        return static_cast<unsigned char>(needleByte - 'a') < 26u ? char(0x20) : char(0);
    }

    bool equalAt(const char* at) const
    {
        if constexpr (!CaseBlind) {
            return std::memcmp(at, m_needle, m_size) == 0;
        } else {
            for (size_t k = 0; k < m_size; ++k) {
                if (char(at[k] | orFor(m_needle[k])) != m_needle[k])
                    return false;
            }
            return true;
        }
    }

    const char* m_needle;
    size_t m_size;
    size_t m_a = 0; // the rarest byte's place in the needle
    size_t m_b = 0; // the next rarest, another byte where there is one
};

// Calls onHit with the entry of every entry among [first, end) of one buffer
// of NUL-separated rows that holds the needle, in order, until it returns
// true (enough: the search stops there).
// The class of a byte in a pair of the summary: a letter of either case is
// that letter, and the other bytes fall in a few classes. A byte of the text
// that the case-blind scan takes for a byte of the needle is always of the
// needle byte's class.
constexpr std::array<unsigned char, 256> kPairClass = [] {
    std::array<unsigned char, 256> table {};
    for (int c = 0; c < 256; ++c) {
        unsigned char kind = 31;
        if (c >= 'a' && c <= 'z')
            kind = static_cast<unsigned char>(c - 'a');
        else if (c >= 'A' && c <= 'Z')
            kind = static_cast<unsigned char>(c - 'A');
        else if (c == ' ')
            kind = 26;
        else if (c >= '0' && c <= '9')
            kind = 27;
        else if (c >= 0x80)
            kind = 28;
        else if (c == '.' || c == ',' || c == ';' || c == ':')
            kind = 29;
        else if (c == '\'' || c == '"' || c == '!' || c == '?')
            kind = 30;
        table[size_t(c)] = kind;
    }
    return table;
}();

unsigned pairIndex(unsigned char a, unsigned char b)
{
    return unsigned(kPairClass[a]) * 32u + kPairClass[b];
}

// A run of three classes (15 bits) spread over the summary's 4096 bits for
// such runs, which follow its 1024 pair bits.
unsigned tripleBit(unsigned pair, unsigned nextClass)
{
    return 1024u + (((pair << 5 | nextClass) * 0x9E3779B1u) >> 20);
}

constexpr size_t kSummaryWords = PairSummary::kWords;
static_assert(kSummaryWords * 64 == 1024 + 4096);

// Sets seen[] for each pair of text[0..count] and each run of three that
// starts before count (the last only with lastRun): the classes are carried
// from byte to byte, so each byte is read once and no step waits for the one
// before it.
void markStretch(
    const unsigned char* __restrict text, qsizetype count, bool lastRun, unsigned char* __restrict seen)
{
    unsigned before = kPairClass[text[0]];
    unsigned here = kPairClass[text[1]];
    const qsizetype runs = lastRun ? count : count - 1;
    for (qsizetype i = 0; i < runs; ++i) {
        const unsigned next = kPairClass[text[i + 2]];
        const unsigned pair = before << 5 | here;
        seen[pair] = 1;
        seen[tripleBit(pair, next)] = 1;
        before = here;
        here = next;
    }
    if (!lastRun)
        seen[before << 5 | here] = 1;
}

bool summaryJudges(QByteArrayView needle)
{
    // A needle of one byte has no pair, and one longer than the summary's
    // reach could start in a stretch without having its pairs there.
    return needle.size() >= 2 && needle.size() <= PairSummary::kLongestNeedle;
}

// The bits a stretch must have for the needle to start in it, as words of
// the stretch's bits and their masks, the runs of three first: they tell
// more stretches apart.
std::vector<std::pair<size_t, quint64>> wantedBits(QByteArrayView needle)
{
    quint64 wanted[kSummaryWords] = {};
    auto want = [&](unsigned index) { wanted[index >> 6] |= quint64(1) << (index & 63); };
    for (qsizetype k = 0; k + 1 < needle.size(); ++k) {
        const unsigned pair
            = pairIndex(static_cast<unsigned char>(needle[k]), static_cast<unsigned char>(needle[k + 1]));
        want(pair);
        if (k + 2 < needle.size())
            want(tripleBit(pair, kPairClass[static_cast<unsigned char>(needle[k + 2])]));
    }
    std::vector<std::pair<size_t, quint64>> words;
    for (size_t w = PairSummary::kPairWords; w < kSummaryWords; ++w) {
        if (wanted[w])
            words.push_back({ w, wanted[w] });
    }
    for (size_t w = 0; w < PairSummary::kPairWords; ++w) {
        if (wanted[w])
            words.push_back({ w, wanted[w] });
    }
    return words;
}

bool stretchMayHold(
    const PairSummary& summary, qsizetype stretch, const std::vector<std::pair<size_t, quint64>>& wanted)
{
    const quint64* bits = summary.bits.data() + size_t(stretch) * kSummaryWords;
    for (const auto& [word, mask] : wanted) {
        if ((bits[word] & mask) != mask)
            return false;
    }
    return true;
}

// A case-blind finder over a column's text that steps over the stretches
// whose pairs or runs of three show the needle cannot start there.
class SkippingFinder {
public:
    SkippingFinder(
        const NeedleFinder<true>& inner, const PairSummary& summary, const char* base, QByteArrayView needle)
        : m_inner(inner)
        , m_summary(summary)
        , m_base(base)
        , m_needleSize(size_t(needle.size()))
        , m_wanted(wantedBits(needle))
    {
    }

    const char* find(const char* text, size_t size) const
    {
        const qsizetype stretch = m_summary.stretchBytes;
        const qsizetype stretches = qsizetype(m_summary.bits.size() / kSummaryWords);
        const char* const end = text + size;
        while (size_t(end - text) >= m_needleSize) {
            // The stretches a start could lie in: up to the one holding the
            // last place a needle fits.
            qsizetype k = (text - m_base) / stretch;
            const qsizetype last = (end - qsizetype(m_needleSize) - m_base) / stretch;
            qsizetype through;
            if (k >= m_runFirst && k <= m_runLast) {
                // A common needle is found again after each hit, mostly in
                // the stretches asked about for the hit before.
                through = std::min(m_runLast, last);
            } else {
                while (k <= last && k < stretches && !stretchMayHold(m_summary, k, m_wanted))
                    ++k;
                if (k > last)
                    return nullptr;
                // A few stretches at a time: asking every stretch to the end
                // of a long range would cost more than reading them when the
                // hit is near.
                constexpr qsizetype kAhead = 8;
                through = k;
                while (through < last && through - k < kAhead
                    && (through + 1 >= stretches || stretchMayHold(m_summary, through + 1, m_wanted)))
                    ++through;
                m_runFirst = k;
                m_runLast = through;
            }
            const char* from = std::max(text, m_base + k * stretch);
            const char* to = std::min(end, m_base + (through + 1) * stretch + qsizetype(m_needleSize) - 1);
            if (const char* hit = m_inner.find(from, size_t(to - from)))
                return hit;
            text = m_base + (through + 1) * stretch;
        }
        return nullptr;
    }

private:
    const NeedleFinder<true>& m_inner;
    const PairSummary& m_summary;
    const char* m_base;
    size_t m_needleSize;
    std::vector<std::pair<size_t, quint64>> m_wanted;
    // The stretches last found to be worth reading, all of them.
    mutable qsizetype m_runFirst = -1;
    mutable qsizetype m_runLast = -2;
};

// Calls scan with the finder for a column's text as written: the case-blind
// one, stepping over stretches by the column's summary where there is one.
template <class Scan>
void withTextFinder(const NeedleFinder<true>& caseBlind, const PairSummary* summary, const char* text,
    QByteArrayView needle, Scan scan)
{
    if (summary && summaryJudges(needle))
        scan(SkippingFinder(caseBlind, *summary, text, needle));
    else
        scan(caseBlind);
}

template <class Finder, class OnHit>
void forEachHit(const Finder& finder, size_t needleSize, const char* base,
    const std::vector<qsizetype>& starts, size_t first, size_t end, OnHit onHit)
{
    if (first >= end)
        return;
    const char* stop = base + starts[end];
    const char* from = base + starts[first];
    auto entry = starts.begin() + qsizetype(first);
    const auto last = starts.begin() + qsizetype(end) + 1;
    constexpr qsizetype kPrefetchRows = 8;
    for (qsizetype ahead = 1; ahead < kPrefetchRows && last - entry > ahead; ++ahead)
        __builtin_prefetch(base + entry[ahead]);
    while (stop - from >= qsizetype(needleSize)) {
        const char* hit = finder.find(from, size_t(stop - from));
        if (!hit)
            break;
        const qsizetype offset = hit - base;
        // Hits come in order, and mostly in the row the search started in
        // or one soon after: gallop from there rather than halving the
        // whole table (a common word has a hit in most rows).
        auto low = entry;
        qsizetype stride = 1;
        while (last - low > stride && low[stride] <= offset) {
            low += stride;
            stride *= 2;
        }
        entry = std::upper_bound(low, last - low > stride ? low + stride : last, offset) - 1;
        if (onHit(int(entry - starts.begin())))
            return;
        ++entry;
        from = base + *entry;
        // The rest of the row is stepped over, which the processor's own
        // fetching ahead cannot follow: ask for the start of a row a few
        // hits ahead, so that it is in the cache when the search gets there.
        if (last - entry > kPrefetchRows) {
            const char* ahead = base + entry[kPrefetchRows];
            for (int line = 0; line < 4; ++line)
                __builtin_prefetch(ahead + 64 * line);
        }
    }
}

// The first entry of [from, size) that is set (wanted) or clear (!wanted),
// else size: eight entries at a time, since a block has a thousand rows and
// a query asks this of every term.
size_t nextWanted(const char* entries, size_t from, size_t size, bool wanted)
{
    constexpr quint64 kOnes = 0x0101010101010101ULL;
    for (; from + 8 <= size; from += 8) {
        quint64 word;
        std::memcpy(&word, entries + from, 8);
        const bool found = wanted ? word != 0 : ((word - kOnes) & ~word & (kOnes << 7)) != 0;
        if (found)
            break;
    }
    while (from < size && (entries[from] != 0) != wanted)
        ++from;
    return from;
}

bool asciiOnly(QByteArrayView bytes)
{
    unsigned char bits = 0;
    for (const char c : bytes)
        bits |= static_cast<unsigned char>(c);
    return bits < 0x80;
}

} // namespace

ScanWidth FoldedColumn::widestScan()
{
    return g_widestScan;
}

int FoldedColumn::needleCommonness(QByteArrayView foldedNeedle)
{
    return NeedleFinder<true>(foldedNeedle.data(), size_t(foldedNeedle.size())).keyCommonness();
}

void FoldedColumn::limitScan(ScanWidth width)
{
    g_scanWidth.store(std::min(width, g_widestScan));
}

std::shared_ptr<const PairSummary> FoldedColumn::makePairSummary(
    std::stop_token stop, qsizetype stretchBytes) const
{
    auto summary = std::make_shared<PairSummary>();
    summary->stretchBytes = std::max<qsizetype>(stretchBytes, 1);
    const auto* text = reinterpret_cast<const unsigned char*>(m_text.constData());
    const qsizetype size = m_text.size();
    const qsizetype stretches = (size + summary->stretchBytes - 1) / summary->stretchBytes;
    summary->bits.assign(size_t(stretches) * kSummaryWords, 0);
    for (qsizetype k = 0; k < stretches; ++k) {
        if (stop.stop_requested())
            return nullptr;
        quint64* bits = summary->bits.data() + size_t(k) * kSummaryWords;
        const qsizetype from = k * summary->stretchBytes;
        const qsizetype to
            = std::min(size - 1, from + summary->stretchBytes + PairSummary::kLongestNeedle - 1);
        // A byte a pair or run, then the bits: setting bits in place makes
        // each wait for the one before it.
        std::array<unsigned char, kSummaryWords * 64> seen {};
        if (from < to)
            markStretch(text + from, to - from, to < size - 1, seen.data());
        // Each word gathered in a register: or-ing into memory bit by bit
        // would make every bit wait for the store of the one before.
        for (size_t word = 0; word < kSummaryWords; ++word) {
            quint64 value = 0;
            for (unsigned bit = 0; bit < 64; ++bit)
                value |= quint64(seen[word * 64 + bit]) << bit;
            bits[word] = value;
        }
    }
    return summary;
}

qsizetype PairSummary::stretchesToRead(QByteArrayView foldedNeedle) const
{
    const qsizetype stretches = qsizetype(bits.size() / kSummaryWords);
    if (!summaryJudges(foldedNeedle))
        return stretches;
    const std::vector<std::pair<size_t, quint64>> wanted = wantedBits(foldedNeedle);
    qsizetype read = 0;
    for (qsizetype k = 0; k < stretches; ++k)
        read += stretchMayHold(*this, k, wanted);
    return read;
}

struct FoldedColumn::SummaryPlace {
    std::shared_ptr<const PairSummary> summary; // set before ready
    std::atomic<const PairSummary*> ready { nullptr };
};

void FoldedColumn::setPairSummary(std::shared_ptr<const PairSummary> summary)
{
    m_summary = std::make_shared<SummaryPlace>();
    m_summary->summary = std::move(summary);
    m_summary->ready.store(m_summary->summary.get(), std::memory_order_release);
}

std::shared_ptr<FoldedColumn::SummaryPlace> FoldedColumn::placeForPairSummary()
{
    m_summary = std::make_shared<SummaryPlace>();
    return m_summary;
}

void FoldedColumn::fillPairSummary(SummaryPlace& place, std::stop_token stop) const
{
    std::shared_ptr<const PairSummary> summary = makePairSummary(stop);
    if (!summary)
        return;
    place.summary = std::move(summary);
    place.ready.store(place.summary.get(), std::memory_order_release);
}

const PairSummary* FoldedColumn::pairSummary() const
{
    return m_summary ? m_summary->ready.load(std::memory_order_acquire) : nullptr;
}

bool FoldedColumn::hasPairSummary() const
{
    return pairSummary() != nullptr;
}

void FoldedColumn::build(const std::vector<QByteArray>& rows)
{
    qsizetype total = 0;
    for (const QByteArray& row : rows)
        total += row.size() + 1;
    *this = FoldedColumn();
    reserve(total, int(rows.size()));
    for (const QByteArray& row : rows)
        append(row);
}

void FoldedColumn::reserve(qsizetype bytes, int rows)
{
    m_text.reserve(bytes);
    m_starts.reserve(size_t(rows) + 1);
}

void FoldedColumn::append(QByteArrayView utf8)
{
    const int row = rowCount();
    m_summary.reset(); // of the text before this row
    m_text.append(utf8);
    m_text.append('\0');
    m_starts.push_back(m_text.size());
    if (!asciiOnly(utf8)) {
        const QByteArray folded = CaseFold::foldUtf8(utf8);
        m_foldedRows.push_back(row);
        m_folded.append(folded);
        m_folded.append('\0');
        m_foldedStarts.push_back(m_folded.size());
    }
}

void FoldedColumn::appendEmpty(int rows)
{
    if (rows <= 0)
        return;
    m_summary.reset();
    const qsizetype start = m_text.size();
    m_text.append(rows, '\0');
    for (int k = 1; k <= rows; ++k)
        m_starts.push_back(start + k);
}

void FoldedColumn::setRow(int row, QByteArrayView utf8)
{
    if (row < 0 || row >= rowCount())
        return;
    const qsizetype start = m_starts[size_t(row)];
    const qsizetype oldSize = m_starts[size_t(row) + 1] - 1 - start;
    m_summary.reset();
    m_text.replace(start, oldSize, utf8);
    const qsizetype delta = utf8.size() - oldSize;
    if (delta != 0) {
        for (size_t i = size_t(row) + 1; i < m_starts.size(); ++i)
            m_starts[i] += delta;
    }
    setFolded(row, asciiOnly(utf8) ? QByteArrayView() : utf8);
}

// Gives a row its folded copy (utf8 null: none), keeping the copies in row order.
void FoldedColumn::setFolded(int row, QByteArrayView utf8)
{
    const auto at = std::lower_bound(m_foldedRows.begin(), m_foldedRows.end(), row);
    const size_t entry = size_t(at - m_foldedRows.begin());
    const bool had = at != m_foldedRows.end() && *at == row;
    const QByteArray folded = utf8.isNull() ? QByteArray() : CaseFold::foldUtf8(utf8) + '\0';
    const qsizetype start = m_foldedStarts[entry];
    const qsizetype oldSize = had ? m_foldedStarts[entry + 1] - start : 0;
    if (!had && utf8.isNull())
        return;
    m_folded.replace(start, oldSize, folded);
    const qsizetype delta = folded.size() - oldSize;
    if (had && utf8.isNull()) {
        m_foldedRows.erase(at);
        m_foldedStarts.erase(m_foldedStarts.begin() + qsizetype(entry) + 1);
    } else if (!had) {
        m_foldedRows.insert(at, row);
        m_foldedStarts.insert(m_foldedStarts.begin() + qsizetype(entry) + 1, start + folded.size());
        for (size_t i = entry + 2; i < m_foldedStarts.size(); ++i)
            m_foldedStarts[i] += delta;
        return;
    }
    for (size_t i = entry + 1; i < m_foldedStarts.size(); ++i)
        m_foldedStarts[i] += delta;
}

int FoldedColumn::rowCount() const
{
    return int(m_starts.size() - 1);
}

int FoldedColumn::rowsWithin(int first, int end, qsizetype bytes) const
{
    end = std::min(end, rowCount());
    if (first >= end)
        return end;
    const auto from = m_starts.begin() + first;
    const int past = int(std::upper_bound(from, m_starts.begin() + end, *from + bytes) - m_starts.begin());
    return std::clamp(past - 1, first + 1, end);
}

qsizetype FoldedColumn::bytesOf(int first, int end) const
{
    first = std::clamp(first, 0, rowCount());
    end = std::clamp(end, first, rowCount());
    return m_starts[size_t(end)] - m_starts[size_t(first)];
}

int FoldedColumn::foldedEntry(int row) const
{
    const auto at = std::lower_bound(m_foldedRows.begin(), m_foldedRows.end(), row);
    return at != m_foldedRows.end() && *at == row ? int(at - m_foldedRows.begin()) : -1;
}

QByteArrayView FoldedColumn::foldedText(int entry) const
{
    const qsizetype start = m_foldedStarts[size_t(entry)];
    return QByteArrayView(m_folded.constData() + start, m_foldedStarts[size_t(entry) + 1] - 1 - start);
}

QByteArrayView FoldedColumn::text(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const qsizetype start = m_starts[size_t(row)];
    return QByteArrayView(m_text.constData() + start, m_starts[size_t(row) + 1] - 1 - start);
}

QByteArray FoldedColumn::row(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const int entry = foldedEntry(row);
    if (entry >= 0)
        return foldedText(entry).toByteArray();
    return CaseFold::foldUtf8(text(row));
}

bool FoldedColumn::rowMatches(int row, const LikePattern& pattern) const
{
    if (row < 0 || row >= rowCount())
        return false;
    const int entry = foldedEntry(row);
    return entry >= 0 ? pattern.matchesFolded(foldedText(entry)) : pattern.matchesAscii(text(row));
}

void FoldedColumn::markRowsContaining(QByteArrayView foldedNeedle, std::vector<char>& marks) const
{
    const int rows = rowCount();
    if (marks.size() < size_t(rows))
        marks.resize(size_t(rows), 0);
    markRowsContaining(foldedNeedle, 0, rows, marks.data());
}

void FoldedColumn::markRowsContaining(
    QByteArrayView foldedNeedle, int first, int end, char* marks, const char* only) const
{
    first = std::max(first, 0);
    end = std::min(end, rowCount());
    if (first >= end)
        return;
    if (foldedNeedle.isEmpty()) {
        std::fill(marks, marks + (end - first), char(1));
        return;
    }
    const char* needle = foldedNeedle.data();
    const size_t needleSize = size_t(foldedNeedle.size());
    const NeedleFinder<false> exact(needle, needleSize);
    const NeedleFinder<true> caseBlind(needle, needleSize);
    // A needle beyond ASCII can only be in a row beyond ASCII.
    const bool asciiNeedle = asciiOnly(foldedNeedle);
    if (std::memchr(needle, '\0', needleSize)) {
        // Only here could a hit run across the NUL between two rows: search
        // each row on its own.
        for (int r = first; r < end; ++r) {
            if (only && !only[r - first])
                continue;
            const int entry = foldedEntry(r);
            const QByteArrayView text = entry >= 0 ? foldedText(entry) : this->text(r);
            const bool hit = entry >= 0 ? exact.find(text.data(), size_t(text.size())) != nullptr
                                        : asciiNeedle && caseBlind.find(text.data(), size_t(text.size()));
            if (hit)
                marks[r - first] = 1;
        }
        return;
    }
    // The finder is made once for every span: with the summary it sets up
    // the bits each stretch is asked for, and a query has thousands of spans.
    withTextFinder(caseBlind, pairSummary(), m_text.constData(), foldedNeedle, [&](const auto& finder) {
        // One span of rows [a, b): the ASCII text as it stands, then the
        // folded copies of the rows beyond ASCII among them.
        auto span = [&](int a, int b) {
            const std::pair<size_t, size_t> entries = foldedEntries(a, b);
            const size_t foldedFirst = entries.first;
            const size_t foldedEnd = entries.second;
            if (asciiNeedle) {
                // A hit in a row beyond ASCII as written does not count: its
                // folded copy is searched instead.
                size_t next = foldedFirst;
                forEachHit(
                    finder, needleSize, m_text.constData(), m_starts, size_t(a), size_t(b), [&](int index) {
                        while (next < foldedEnd && m_foldedRows[next] < index)
                            ++next;
                        if (next == foldedEnd || m_foldedRows[next] != index)
                            marks[index - first] = 1;
                        return false;
                    });
            }
            forEachHit(exact, needleSize, m_folded.constData(), m_foldedStarts, foldedFirst, foldedEnd,
                [&](int index) {
                    marks[m_foldedRows[size_t(index)] - first] = 1;
                    return false;
                });
        };
        if (!only) {
            span(first, end);
            return;
        }
        // Runs of wanted rows, each searched as one span; a short gap is
        // searched through rather than stepped over, since marking a row
        // nobody asked about does no harm and each span costs a search of
        // its own.
        constexpr qsizetype kGapBytes = 1024;
        const size_t rows = size_t(end - first);
        const auto startOf = [&](size_t k) { return m_starts[size_t(first) + k]; };
        size_t r = nextWanted(only, 0, rows, true);
        while (r < rows) {
            size_t runEnd = nextWanted(only, r + 1, rows, false);
            size_t nextRun = nextWanted(only, runEnd, rows, true);
            while (nextRun < rows && startOf(nextRun) - startOf(runEnd) <= kGapBytes) {
                runEnd = nextWanted(only, nextRun + 1, rows, false);
                nextRun = nextWanted(only, runEnd, rows, true);
            }
            span(first + int(r), first + int(runEnd));
            r = nextRun;
        }
    });
}

std::pair<size_t, size_t> FoldedColumn::foldedEntries(int first, int end) const
{
    const auto begin = m_foldedRows.begin();
    const auto from = std::lower_bound(begin, m_foldedRows.end(), first);
    return { size_t(from - begin), size_t(std::lower_bound(from, m_foldedRows.end(), end) - begin) };
}

qsizetype FoldedColumn::bytesToRead(QByteArrayView foldedNeedle, int first, int end, qsizetype enough) const
{
    first = std::max(first, 0);
    end = std::min(end, rowCount());
    if (first >= end)
        return 0;
    const qsizetype all = bytesOf(first, end);
    const PairSummary* summary = pairSummary();
    if (all < enough || !summary || !summaryJudges(foldedNeedle) || !asciiOnly(foldedNeedle))
        return all;
    const qsizetype from = m_starts[size_t(first)];
    const qsizetype to = m_starts[size_t(end)];
    // The rows beyond ASCII are read in their folded copies, in full.
    const std::pair<size_t, size_t> entries = foldedEntries(first, end);
    const size_t foldedFirst = entries.first;
    const size_t foldedEnd = entries.second;
    qsizetype bytes = m_foldedStarts[foldedEnd] - m_foldedStarts[foldedFirst];
    const std::vector<std::pair<size_t, quint64>> wanted = wantedBits(foldedNeedle);
    const qsizetype stretch = summary->stretchBytes;
    const qsizetype stretches = qsizetype(summary->bits.size() / kSummaryWords);
    for (qsizetype k = from / stretch; k * stretch < to && bytes < enough; ++k) {
        if (k >= stretches || stretchMayHold(*summary, k, wanted))
            bytes += std::min(to, (k + 1) * stretch) - std::max(from, k * stretch);
    }
    return bytes;
}

int FoldedColumn::firstRowContaining(QByteArrayView foldedNeedle, int first, int end) const
{
    return rowContaining(foldedNeedle, first, end, false);
}

int FoldedColumn::lastRowContaining(QByteArrayView foldedNeedle, int first, int end) const
{
    return rowContaining(foldedNeedle, first, end, true);
}

int FoldedColumn::rowContaining(QByteArrayView foldedNeedle, int first, int end, bool last) const
{
    first = std::max(first, 0);
    end = std::min(end, rowCount());
    if (first >= end)
        return -1;
    if (foldedNeedle.isEmpty())
        return last ? end - 1 : first;
    const char* needle = foldedNeedle.data();
    const size_t needleSize = size_t(foldedNeedle.size());
    const bool asciiNeedle = asciiOnly(foldedNeedle);
    if (std::memchr(needle, '\0', needleSize)) {
        // Only row by row could a hit not run across the NUL between two rows.
        const NeedleFinder<false> exact(needle, needleSize);
        const NeedleFinder<true> caseBlind(needle, needleSize);
        for (int k = 0; k < end - first; ++k) {
            const int r = last ? end - 1 - k : first + k;
            const int entry = foldedEntry(r);
            const QByteArrayView text = entry >= 0 ? foldedText(entry) : this->text(r);
            if (entry >= 0 ? exact.find(text.data(), size_t(text.size())) != nullptr
                           : asciiNeedle && caseBlind.find(text.data(), size_t(text.size())))
                return r;
        }
        return -1;
    }
    const auto foldedBegin = m_foldedRows.begin();
    const std::pair<size_t, size_t> entries = foldedEntries(first, end);
    const size_t foldedFirst = entries.first;
    const size_t foldedEnd = entries.second;
    // The ASCII rows with a hit as written (the first of them, or the last),
    // then the rows beyond ASCII in their folded copies, only those that
    // could still come before it (after it): a first find stops at its hit
    // however far the range runs.
    int found = -1;
    if (asciiNeedle) {
        size_t next = foldedFirst;
        const NeedleFinder<true> caseBlind(needle, needleSize);
        withTextFinder(caseBlind, pairSummary(), m_text.constData(), foldedNeedle, [&](const auto& finder) {
            forEachHit(
                finder, needleSize, m_text.constData(), m_starts, size_t(first), size_t(end), [&](int index) {
                    while (next < foldedEnd && m_foldedRows[next] < index)
                        ++next;
                    if (next < foldedEnd && m_foldedRows[next] == index)
                        return false;
                    found = index;
                    return !last;
                });
        });
    }
    size_t from = foldedFirst;
    size_t to = foldedEnd;
    if (found >= 0) {
        const size_t at = size_t(
            std::lower_bound(foldedBegin + qsizetype(foldedFirst), foldedBegin + qsizetype(foldedEnd), found)
            - foldedBegin);
        (last ? from : to) = at;
    }
    if (from < to) {
        forEachHit(NeedleFinder<false>(needle, needleSize), needleSize, m_folded.constData(), m_foldedStarts,
            from, to, [&](int index) {
                found = m_foldedRows[size_t(index)];
                return !last;
            });
    }
    return found;
}
