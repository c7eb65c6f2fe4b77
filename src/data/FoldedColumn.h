// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One text column of the book, held once: every row as written, in a single
// UTF-8 buffer with a NUL after each row, so a plain substring is found in
// every row with one pass and a hit never spans two rows. An ASCII row folds
// by lower-casing, so it is searched as it stands with a case-blind scan;
// only rows with other characters keep a folded copy beside it.

#include <QByteArray>
#include <atomic>
#include <memory>
#include <stop_token>
#include <utility>
#include <vector>

class LikePattern;

// How many bytes the substring scan compares at a step, by the processor's
// vector instructions.
enum class ScanWidth { Bytes, Sse2, Avx2, Avx512 };

// Which pairs of adjacent bytes each stretch of a column's text holds, the
// letters folded and the other bytes in a few classes (1024 pairs, one bit
// each), and which runs of three such bytes, hashed into 4096 bits: a needle
// with a pair or a run of three that a stretch lacks cannot be in it, so a
// find of a text the book does not hold reads a little of the summary
// instead of the whole text. The runs of three tell apart the stretches of a
// phrase whose every pair is common ("moses said unto jesus"). Made once the
// book is read (makePairSummary), from then on read only.
struct PairSummary {
    static constexpr qsizetype kStretchBytes = 16 * 1024;
    // A stretch's pairs include those of the bytes just after it, so that a
    // needle of up to this many bytes starting in the stretch is told by
    // the stretch's bits alone; longer needles do not use the summary.
    static constexpr qsizetype kLongestNeedle = 64;
    static constexpr size_t kPairWords = 16;
    static constexpr size_t kTripleWords = 64;
    static constexpr size_t kWords = kPairWords + kTripleWords; // a stretch's
    qsizetype stretchBytes = kStretchBytes;
    std::vector<quint64> bits; // kWords a stretch: its pairs, then its runs of three
    // How many stretches a find of the (folded) needle reads, the others
    // stepped over; every one for a needle the summary cannot judge.
    qsizetype stretchesToRead(QByteArrayView foldedNeedle) const;
};

class FoldedColumn {
public:
    FoldedColumn() = default;
    // The widest scan this processor runs, which every column uses unless
    // it is limited to a narrower one (so that each can be tested).
    static ScanWidth widestScan();
    static void limitScan(ScanWidth width);
    // How often a scan for the needle stops at a candidate, roughly, as a
    // rank: the lower, the sooner rows are told apart.
    static int needleCommonness(QByteArrayView foldedNeedle);
    // Takes each row's raw UTF-8 text.
    void build(const std::vector<QByteArray>& rows);
    // Building row by row as the book is read; reserving keeps the buffer
    // from being copied as it grows.
    void reserve(qsizetype bytes, int rows);
    void append(QByteArrayView utf8);
    // Rows without text (a column of notes is mostly such rows).
    void appendEmpty(int rows);
    // Replaces one row's text (an edited note); the buffer is updated in place,
    // so searches and row() see the new text at once. A row out of range is
    // ignored.
    void setRow(int row, QByteArrayView utf8);
    int rowCount() const;
    // The end of a block of rows from first (before end) whose texts take
    // about `bytes` at most; at least one row.
    int rowsWithin(int first, int end, qsizetype bytes) const;
    // The bytes of text of the rows [first, end).
    qsizetype bytesOf(int first, int end) const;

    // Marks (sets to 1) each row whose folded text contains foldedNeedle,
    // leaving the other marks as they are; marks grows to rowCount() if it is
    // shorter. An empty needle marks every row.
    void markRowsContaining(QByteArrayView foldedNeedle, std::vector<char>& marks) const;
    // The same over the rows [first, end) only, marks[0] standing for row
    // first; with only, just the rows whose entry of only (also from first)
    // is set need an answer (others may be marked or not).
    void markRowsContaining(
        QByteArrayView foldedNeedle, int first, int end, char* marks, const char* only = nullptr) const;
    // The first (the last) row of [first, end) whose folded text contains
    // foldedNeedle, or -1: what markRowsContaining would mark first (last),
    // the first found without looking beyond its hit.
    int firstRowContaining(QByteArrayView foldedNeedle, int first, int end) const;
    int lastRowContaining(QByteArrayView foldedNeedle, int first, int end) const;
    // About how many bytes a find of the needle over rows [first, end)
    // reads: those of the stretches the summary cannot rule out, where there
    // is one. Counting stops once it reaches `enough`.
    qsizetype bytesToRead(QByteArrayView foldedNeedle, int first, int end, qsizetype enough) const;
    // The summary of the text as it stands, or null when a stop is asked
    // for. Only reads the column: may run on another thread while the
    // column is searched, but not while it changes.
    std::shared_ptr<const PairSummary> makePairSummary(
        std::stop_token stop = {}, qsizetype stretchBytes = PairSummary::kStretchBytes) const;
    // Searches use the summary from now on; a change of a row drops it. It
    // must have been made from the text as it stands.
    void setPairSummary(std::shared_ptr<const PairSummary> summary);
    // The same for a summary made on another thread while this one goes on
    // searching: the place is made here, on the thread that searches, and
    // filled there (fillPairSummary); searches take it up once it is in.
    struct SummaryPlace;
    std::shared_ptr<SummaryPlace> placeForPairSummary();
    void fillPairSummary(SummaryPlace& place, std::stop_token stop) const;
    bool hasPairSummary() const;

    // The row's text as it was given; empty out of range.
    QByteArrayView text(int row) const;
    // The folded text of one row; empty out of range.
    QByteArray row(int row) const;
    bool rowIsEmpty(int row) const { return text(row).isEmpty(); }
    // The pattern against the row's folded text, without building it.
    bool rowMatches(int row, const LikePattern& pattern) const;

private:
    // The entry of a row in the folded copies, or -1 for an ASCII row.
    int foldedEntry(int row) const;
    QByteArrayView foldedText(int entry) const;
    // The entries of the folded copies that stand for rows of [first, end).
    std::pair<size_t, size_t> foldedEntries(int first, int end) const;
    void setFolded(int row, QByteArrayView utf8);
    int rowContaining(QByteArrayView foldedNeedle, int first, int end, bool last) const;

    QByteArray m_text; // every row as written, each followed by a NUL
    std::vector<qsizetype> m_starts { 0 }; // where each row begins, then the end of m_text
    // Folded copies of the rows beyond ASCII, in row order, each followed by a NUL.
    std::vector<int> m_foldedRows;
    std::vector<qsizetype> m_foldedStarts { 0 };
    QByteArray m_folded;
    const PairSummary* pairSummary() const;
    std::shared_ptr<SummaryPlace> m_summary; // of m_text
};
