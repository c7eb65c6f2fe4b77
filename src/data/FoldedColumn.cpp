#include "FoldedColumn.h"

#include "CaseFold.h"

#include <algorithm>
#include <cstring>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// How often a byte turns up in the book's folded text, roughly: blanks and
// the common letters often, everything else seldom. The scan keys on the two
// rarest bytes of the needle, so " jesus " is looked for by its 'j' and 'u'.
int commonness(char c)
{
    static constexpr char order[] = "zqxj:;.,kvbpygfwmucldrhsnioate ";
    const char* at = static_cast<const char*>(std::memchr(order, c, sizeof(order) - 1));
    return at ? int(at - order) + 1 : 0;
}

// Finds a needle in text: on x86 a 16-byte scan for two of the needle's
// bytes at once, each candidate verified with memcmp. Over the whole book it
// is several times faster than glibc's memmem, which also pays a set-up on
// every call (and the search starts again after each hit, at the next row).
class NeedleFinder {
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
        if (m_size == 1)
            return static_cast<const char*>(std::memchr(text, m_needle[0], size));
#if defined(__SSE2__)
        const __m128i byteA = _mm_set1_epi8(m_needle[m_a]);
        const __m128i byteB = _mm_set1_epi8(m_needle[m_b]);
        size_t i = 0;
        // Every load, and every candidate's memcmp, stays inside the text:
        // i + 15 + m_size <= size.
        for (; i + m_size - 1 + 16 <= size; i += 16) {
            const __m128i blockA = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + m_a));
            const __m128i blockB = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + m_b));
            unsigned mask = unsigned(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(byteA, blockA), _mm_cmpeq_epi8(byteB, blockB))));
            while (mask) {
                const unsigned bit = unsigned(__builtin_ctz(mask));
                if (std::memcmp(text + i + bit, m_needle, m_size) == 0)
                    return text + i + bit;
                mask &= mask - 1;
            }
        }
        if (i >= size)
            return nullptr;
        return static_cast<const char*>(memmem(text + i, size - i, m_needle, m_size));
#else
        return static_cast<const char*>(memmem(text, size, m_needle, m_size));
#endif
    }

private:
    const char* m_needle;
    size_t m_size;
    size_t m_a = 0; // the rarest byte's place in the needle
    size_t m_b = 0; // the next rarest, another byte where there is one
};

// Lower-cases an ASCII row while copying it; the result is good only when the
// row proves to be ASCII (the return value). One pass that vectorizes.
bool copyLoweredIfAscii(const char* in, qsizetype size, char* out)
{
    unsigned char bits = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char u = static_cast<unsigned char>(in[i]);
        bits |= u;
        const unsigned char d = static_cast<unsigned char>(u - 'A'); // bytes, not ints, when vectorized
        out[i] = static_cast<char>(u + (d < 26 ? 32 : 0));
    }
    return bits < 0x80;
}

} // namespace

void FoldedColumn::build(const std::vector<QByteArray>& rows)
{
    qsizetype total = 0;
    for (const QByteArray& row : rows)
        total += row.size() + 1;

    std::vector<char> text(size_t(total), '\0');
    std::vector<qsizetype> starts(rows.size() + 1);
    qsizetype at = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QByteArray& row = rows[i];
        starts[i] = at;
        // Folding can change a row's byte length (U+1E9E is 3 bytes, its
        // folding 2), so earlier rows may have pushed the end out.
        if (at + row.size() + 1 > qsizetype(text.size()))
            text.resize(size_t(std::max(at + row.size() + 1, qsizetype(text.size()) * 5 / 4)));
        if (!copyLoweredIfAscii(row.constData(), row.size(), text.data() + at)) {
            const QByteArray folded = CaseFold::foldUtf8(row);
            if (at + folded.size() + 1 > qsizetype(text.size()))
                text.resize(size_t(std::max(at + folded.size() + 1, qsizetype(text.size()) * 5 / 4)));
            std::memcpy(text.data() + at, folded.constData(), size_t(folded.size()));
            at += folded.size();
        } else {
            at += row.size();
        }
        text[size_t(at++)] = '\0';
    }
    starts[rows.size()] = at;
    text.resize(size_t(at));
    m_text = std::move(text);
    m_starts = std::move(starts);
}

void FoldedColumn::setRow(int row, QByteArrayView utf8)
{
    if (row < 0 || row >= rowCount())
        return;
    const QByteArray folded = CaseFold::foldUtf8(utf8);
    const qsizetype start = m_starts[size_t(row)];
    const qsizetype oldSize = m_starts[size_t(row) + 1] - 1 - start;
    const qsizetype delta = folded.size() - oldSize;
    if (delta > 0)
        m_text.insert(m_text.begin() + start + oldSize, size_t(delta), '\0');
    else if (delta < 0)
        m_text.erase(m_text.begin() + start + folded.size(), m_text.begin() + start + oldSize);
    std::memcpy(m_text.data() + start, folded.constData(), size_t(folded.size()));
    if (delta != 0) {
        for (size_t i = size_t(row) + 1; i < m_starts.size(); ++i)
            m_starts[i] += delta;
    }
}

int FoldedColumn::rowCount() const
{
    return m_starts.empty() ? 0 : int(m_starts.size() - 1);
}

QByteArrayView FoldedColumn::row(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const qsizetype start = m_starts[size_t(row)];
    return QByteArrayView(m_text.data() + start, m_starts[size_t(row) + 1] - 1 - start);
}

void FoldedColumn::markRowsContaining(QByteArrayView foldedNeedle, std::vector<char>& marks) const
{
    const int rows = rowCount();
    if (marks.size() < size_t(rows))
        marks.resize(size_t(rows), 0);
    if (foldedNeedle.isEmpty()) {
        std::fill(marks.begin(), marks.begin() + rows, char(1));
        return;
    }
    const char* needle = foldedNeedle.data();
    const size_t needleSize = size_t(foldedNeedle.size());
    const NeedleFinder finder(needle, needleSize);
    if (std::memchr(needle, '\0', needleSize)) {
        // Only here could a hit run across the NUL between two rows: search
        // each row on its own.
        for (int r = 0; r < rows; ++r) {
            const QByteArrayView text = row(r);
            if (finder.find(text.data(), size_t(text.size())))
                marks[size_t(r)] = 1;
        }
        return;
    }

    const char* base = m_text.data();
    const char* end = base + m_text.size();
    const char* from = base;
    auto rowStart = m_starts.begin();
    while (end - from >= qsizetype(needleSize)) {
        const char* hit = finder.find(from, size_t(end - from));
        if (!hit)
            break;
        const qsizetype offset = hit - base;
        // Hits come in order: look for the row only from the last one on.
        rowStart = std::upper_bound(rowStart, m_starts.end(), offset) - 1;
        const size_t r = size_t(rowStart - m_starts.begin());
        marks[r] = 1;
        ++rowStart;
        from = base + *rowStart;
    }
}
