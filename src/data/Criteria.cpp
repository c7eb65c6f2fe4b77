// SPDX-License-Identifier: GPL-3.0-or-later
#include "Criteria.h"

#include "CaseFold.h"
#include "CriteriaNode.h"
#include "LikePattern.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>

// Null follows SQL's three-valued logic: a comparison or LIKE with a Null
// value is Unknown, NOT Unknown is Unknown, and only True selects a row. So
// neither "roman = 'x'" nor "NOT roman = 'x'" selects a row whose roman is
// Null; "roman IS NULL" does. A number compared with a text that does not read
// as a number is Unknown too: neither the comparison nor its negation holds.

using CriteriaDetail::CompareOp;
using CriteriaDetail::numericValue;
using CriteriaDetail::Operand;
using Node = Criteria::Node;

namespace {

// Ordered so that AND is the minimum, OR the maximum and NOT is 2 - v.
enum : char { False = 0, Unknown = 1, True = 2 };

inline char truth(bool b)
{
    return b ? True : False;
}

CompareOp mirrored(CompareOp op)
{
    switch (op) {
    case CompareOp::Lt:
        return CompareOp::Gt;
    case CompareOp::Le:
        return CompareOp::Ge;
    case CompareOp::Gt:
        return CompareOp::Lt;
    case CompareOp::Ge:
        return CompareOp::Le;
    default:
        return op;
    }
}

template <class T> bool holds(CompareOp op, const T& a, const T& b)
{
    switch (op) {
    case CompareOp::Eq:
        return a == b;
    case CompareOp::Ne:
        return a != b;
    case CompareOp::Lt:
        return a < b;
    case CompareOp::Le:
        return a <= b;
    case CompareOp::Gt:
        return a > b;
    case CompareOp::Ge:
        return a >= b;
    }
    return false;
}

// Compares the folding of text with folded, unit by unit, without building
// the folding (folding keeps the length in units). Texts thus order by their
// folded characters, so "a" < "B".
int compareFolded(QStringView text, QStringView folded)
{
    const qsizetype n = std::min(text.size(), folded.size());
    qsizetype i = 0;
    while (i < n) {
        const char16_t u = text[i].unicode();
        char16_t f[2] = { u, 0 };
        int units = 1;
        if (u < 0x80) {
            f[0] = (char16_t(u - u'A') < 26u) ? char16_t(u + 32) : u;
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t c = CaseFold::foldCodePoint(QChar::surrogateToUcs4(u, text[i + 1].unicode()));
            f[0] = QChar::highSurrogate(c);
            f[1] = QChar::lowSurrogate(c);
            units = 2;
        } else {
            f[0] = char16_t(CaseFold::foldCodePoint(u));
        }
        for (int k = 0; k < units && i < n; ++k, ++i) {
            const char16_t want = folded[i].unicode();
            if (f[k] != want)
                return f[k] < want ? -1 : 1;
        }
    }
    return int(text.size() > folded.size()) - int(text.size() < folded.size());
}

bool holdsFolded(CompareOp op, QStringView text, QStringView folded)
{
    return holds(op, compareFolded(text, folded), 0);
}

bool isIntField(BookField field)
{
    return field == BookField::ID || field == BookField::Page;
}

QString numberText(double value)
{
    // In range first: turning a larger value (or NaN) into an integer is undefined.
    if (value > -1e15 && value < 1e15 && value == double(qint64(value)))
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

struct Value {
    enum class Kind { Null, Number, Text };
    Kind kind = Kind::Null;
    double number = 0;
    QString text;
};

Value valueAt(const Operand& operand, const CriteriaTable& table, int row)
{
    Value value;
    switch (operand.kind) {
    case Operand::Kind::Field:
        if (isIntField(operand.field)) {
            value.kind = Value::Kind::Number;
            value.number = table.intValue(operand.field, row);
        } else {
            value.text = table.textValue(operand.field, row);
            value.kind = value.text.isNull() ? Value::Kind::Null : Value::Kind::Text;
        }
        break;
    case Operand::Kind::Number:
        value.kind = Value::Kind::Number;
        value.number = operand.number;
        break;
    case Operand::Kind::Text:
        value.kind = Value::Kind::Text;
        value.text = operand.text;
        break;
    case Operand::Kind::Null:
        break;
    }
    return value;
}

char compareValues(CompareOp op, const Value& a, const Value& b)
{
    if (a.kind == Value::Kind::Null || b.kind == Value::Kind::Null)
        return Unknown;
    if (a.kind == Value::Kind::Number && b.kind == Value::Kind::Number)
        return truth(holds(op, a.number, b.number));
    if (a.kind == Value::Kind::Text && b.kind == Value::Kind::Text)
        return truth(holdsFolded(op, a.text, CaseFold::fold(b.text)));
    const std::optional<double> number = numericValue(a.kind == Value::Kind::Text ? a.text : b.text);
    if (!number)
        return Unknown;
    return a.kind == Value::Kind::Number ? truth(holds(op, a.number, *number))
                                         : truth(holds(op, *number, b.number));
}

// ---- Evaluation ----------------------------------------------------------

char evaluateRow(const Node& node, const CriteriaTable& table, int row)
{
    switch (node.kind) {
    case Node::Kind::And: {
        char result = True;
        for (const auto& child : node.children) {
            result = std::min(result, evaluateRow(*child, table, row));
            if (result == False)
                break;
        }
        return result;
    }
    case Node::Kind::Or: {
        char result = False;
        for (const auto& child : node.children) {
            result = std::max(result, evaluateRow(*child, table, row));
            if (result == True)
                break;
        }
        return result;
    }
    case Node::Kind::Not:
        return char(True - evaluateRow(*node.children.front(), table, row));
    case Node::Kind::Compare:
        return compareValues(node.op, valueAt(node.left, table, row), valueAt(node.right, table, row));
    case Node::Kind::Like: {
        const Value value = valueAt(node.left, table, row);
        if (value.kind == Value::Kind::Null)
            return Unknown;
        return truth(
            node.pattern->matches(value.kind == Value::Kind::Number ? numberText(value.number) : value.text));
    }
    case Node::Kind::IsNull:
        return truth((valueAt(node.left, table, row).kind == Value::Kind::Null) != node.negated);
    }
    return Unknown;
}

// Works a whole column at a time: one pass per condition, then AND, OR and
// NOT over the vectors. "exact" says whether Unknown must be told from False
// (only below a NOT); elsewhere both just leave a row out, and the folded
// searches can skip the Null checks. It works on the rows [first, first +
// rows); with "only", just the rows set in it need an answer, so each term
// of an AND is looked for only where the terms before it all hold, and each
// term of an OR only where none before it holds.
class Evaluator {
public:
    Evaluator(const CriteriaTable& table, int first, int rows)
        : m_table(table)
        , m_first(first)
        , m_rows(rows)
    {
    }

    void evaluate(const Node& node, std::vector<char>& out, bool exact, const char* only = nullptr) const
    {
        out.assign(size_t(m_rows), False);
        switch (node.kind) {
        case Node::Kind::And:
        case Node::Kind::Or: {
            const bool isAnd = node.kind == Node::Kind::And;
            evaluate(*node.children.front(), out, exact, only);
            std::vector<char> other;
            std::vector<char> open(size_t(m_rows), 0);
            const size_t n = out.size();
            char* value = out.data();
            char* next = open.data();
            for (size_t c = 1; c < node.children.size(); ++c) {
                // The rows the next term can still change. Loops without
                // branches, so that they run a vector of rows at a time:
                // their cost is per row and the scans' is per byte.
                const char settled = isAnd ? False : True;
                if (only) {
                    for (size_t i = 0; i < n; ++i)
                        next[i] = char((value[i] != settled) & (only[i] != 0));
                } else {
                    for (size_t i = 0; i < n; ++i)
                        next[i] = char(value[i] != settled);
                }
                if (!std::memchr(next, 1, n))
                    break;
                evaluate(*node.children[c], other, exact, next);
                // Merged into every row: a settled row stays as it is (False
                // is AND's least, True OR's greatest), and a row outside
                // "only" is no one's concern.
                const char* term = other.data();
                if (isAnd) {
                    for (size_t i = 0; i < n; ++i)
                        value[i] = std::min(value[i], term[i]);
                } else {
                    for (size_t i = 0; i < n; ++i)
                        value[i] = std::max(value[i], term[i]);
                }
            }
            break;
        }
        case Node::Kind::Not:
            evaluate(*node.children.front(), out, true, only);
            for (char& v : out)
                v = char(True - v);
            break;
        case Node::Kind::Compare:
            compare(node, out);
            break;
        case Node::Kind::Like:
            like(node, out, exact, only);
            break;
        case Node::Kind::IsNull:
            for (int r = 0; r < m_rows; ++r)
                out[size_t(r)] = evaluateRow(node, m_table, m_first + r);
            break;
        }
    }

private:
    void compare(const Node& node, std::vector<char>& out) const
    {
        const Operand* field = &node.left;
        const Operand* other = &node.right;
        CompareOp op = node.op;
        if (!field->isField() && other->isField()) {
            std::swap(field, other);
            op = mirrored(op);
        }
        if (field->isField() && !other->isField()) {
            if (other->kind == Operand::Kind::Null) {
                std::fill(out.begin(), out.end(), Unknown);
                return;
            }
            if (isIntField(field->field)) {
                // "page = 40", "ID = 57", and "page = '40'" the same way.
                const std::optional<double> number = other->kind == Operand::Kind::Number
                    ? std::optional<double>(other->number)
                    : other->numeric;
                if (!number) {
                    std::fill(out.begin(), out.end(), Unknown);
                    return;
                }
                const double value = *number;
                for (int r = 0; r < m_rows; ++r)
                    out[size_t(r)]
                        = truth(holds(op, double(m_table.intValue(field->field, m_first + r)), value));
                return;
            }
            if (other->kind == Operand::Kind::Text) {
                // "ROMAN = 'label'": folding keeps the length, so many rows
                // are decided by their length alone.
                const QString& wanted = other->folded;
                const bool equality = op == CompareOp::Eq || op == CompareOp::Ne;
                for (int r = 0; r < m_rows; ++r) {
                    const QString text = m_table.textValue(field->field, m_first + r);
                    if (text.isNull())
                        out[size_t(r)] = Unknown;
                    else if (equality && text.size() != wanted.size())
                        out[size_t(r)] = truth(op == CompareOp::Ne);
                    else
                        out[size_t(r)] = truth(holdsFolded(op, text, wanted));
                }
                return;
            }
        }
        for (int r = 0; r < m_rows; ++r)
            out[size_t(r)] = compareValues(
                node.op, valueAt(node.left, m_table, m_first + r), valueAt(node.right, m_table, m_first + r));
    }

    void like(const Node& node, std::vector<char>& out, bool exact, const char* only) const
    {
        const LikePattern& pattern = *node.pattern;
        const Operand& left = node.left;
        if (left.isField() && (left.field == BookField::Body || left.field == BookField::Note)) {
            const FoldedColumn& column = m_table.folded(left.field);
            if (column.rowCount() == m_table.rowCount()) {
                likeFolded(left.field, column, pattern, out, exact, only);
                return;
            }
        }
        for (int r = 0; r < m_rows; ++r) {
            if (!only || only[r])
                out[size_t(r)] = evaluateRow(node, m_table, m_first + r);
        }
    }

    void likeFolded(BookField field, const FoldedColumn& column, const LikePattern& pattern,
        std::vector<char>& out, bool exact, const char* only) const
    {
        const int end = m_first + m_rows;
        if (const std::optional<QByteArray>& infix = pattern.plainInfix()) {
            // The usual find, "*text*": one substring scan over the column.
            column.markRowsContaining(*infix, m_first, end, out.data(), only);
            for (char& v : out)
                v = char(v * True);
        } else {
            const QByteArray plain = pattern.longestPlainRun();
            if (!plain.isEmpty()) {
                // Only rows holding the pattern's longest plain run can
                // match. But a short run is in nearly every long section
                // ("rd" of "l?rd*h" in most sections of a large book), and
                // then looking for it first only adds a pass. So the text is
                // taken a stretch at a time, and the run looked for only
                // while it still leaves a fifth of the rows out (asked
                // again every eighth stretch, as the book changes).
                constexpr qsizetype kStretchBytes = 64 * 1024;
                constexpr int kAskAgain = 8;
                bool filtering = true;
                int unfiltered = 0;
                for (int at = m_first; at < end;) {
                    const int stretchEnd = column.rowsWithin(at, end, kStretchBytes);
                    char* marks = out.data() + (at - m_first);
                    const char* wanted = only ? only + (at - m_first) : nullptr;
                    const int rows = stretchEnd - at;
                    if (filtering || ++unfiltered % kAskAgain == 0) {
                        column.markRowsContaining(plain, at, stretchEnd, marks, wanted);
                        int asked = 0, holding = 0;
                        for (int r = 0; r < rows; ++r) {
                            const bool ask = !wanted || wanted[r];
                            asked += ask;
                            holding += ask && marks[r];
                        }
                        filtering = holding * 5 < asked * 4;
                    } else {
                        std::fill(marks, marks + rows, char(1));
                    }
                    at = stretchEnd;
                }
                for (int r = 0; r < m_rows; ++r) {
                    if (out[size_t(r)])
                        out[size_t(r)] = truth((!only || only[r]) && column.rowMatches(m_first + r, pattern));
                }
            } else {
                for (int r = 0; r < m_rows; ++r) {
                    if (!only || only[r])
                        out[size_t(r)] = truth(column.rowMatches(m_first + r, pattern));
                }
            }
        }
        // The folded column cannot tell Null from an empty text; only empty
        // rows need asking.
        if (pattern.matchesEmpty() || exact) {
            for (int r = 0; r < m_rows; ++r) {
                if (column.rowIsEmpty(m_first + r) && m_table.textValue(field, m_first + r).isNull())
                    out[size_t(r)] = Unknown;
            }
        }
    }

    const CriteriaTable& m_table;
    int m_first;
    int m_rows;
};

// Below this much text, evaluation stays on the calling thread.
constexpr qsizetype kShareBytes = 1024 * 1024;

// Asked only for a large evaluation: the answer costs a system call.
int usableCores()
{
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

// The threads that share a large evaluation, kept between evaluations:
// starting them anew took about a tenth of a find that runs through the book.
// Our own pool, so that nothing else queued in the global one delays a find.
QThreadPool& helpers()
{
    struct Pool {
        Pool() { threads.setMaxThreadCount(3); }
        QThreadPool threads;
    };
    static Pool pool;
    return pool.threads;
}

// Rows [first, end) cut in pieces of about `bytes` of text each: the rows
// where each begins, then end.
std::vector<int> pieceBounds(const FoldedColumn& column, int first, int end, qsizetype bytes)
{
    std::vector<int> bounds { first };
    while (bounds.back() < end)
        bounds.push_back(column.rowsWithin(bounds.back(), end, bytes));
    return bounds;
}

// Runs work(state) on this thread and on as many kept helpers as there are
// cores beyond it (no more than there are pieces). Each helper holds the
// state, so one that starts after the work is all taken, and this call has
// returned, finds nothing left and touches nothing freed.
template <class State, class Work>
void takeInTurn(const std::shared_ptr<State>& state, int threads, Work work)
{
    for (int helper = 1; helper < threads; ++helper)
        helpers().start([state, work] { work(*state); });
    work(*state);
}

// Above this much text a find is shared: one core reads from memory at
// about 20 GB/s and two read nearly twice as fast, but waking the second
// costs tens of microseconds, more than a short find takes.
constexpr qsizetype kShareFindBytes = 8 * 1024 * 1024;

// A plain find over rows [first, end): the first (the last) row holding the
// needle, or -1. A long one is cut in pieces of about a MiB, taken in the
// find's order by this thread and the helpers; no piece beyond the nearest
// hit is begun, and the answer waits only for the pieces before it.
int findShared(const FoldedColumn& column, const QByteArray& needle, int first, int end, bool forward)
{
    auto findIn = [&column, &needle, forward](int from, int to) {
        return forward ? column.firstRowContaining(needle, from, to)
                       : column.lastRowContaining(needle, from, to);
    };
    // What the summary of pairs rules out is not read, so it is not shared.
    const int cores
        = column.bytesToRead(needle, first, end, kShareFindBytes) < kShareFindBytes ? 1 : usableCores();
    if (cores < 2)
        return findIn(first, end);
    struct Shared {
        std::vector<int> bounds;
        std::function<int(int, int)> findIn;
        bool forward = true;
        std::atomic<int> next { 0 };
        std::mutex mutex;
        std::condition_variable changed;
        int nearest = std::numeric_limits<int>::max(); // the nearest piece with a hit, in the find's order
        std::atomic<int> nearestSeen { std::numeric_limits<int>::max() };
        std::vector<int> found; // a piece's answer, -2 before it has one
    };
    auto shared = std::make_shared<Shared>();
    constexpr qsizetype kPieceBytes = 1024 * 1024;
    shared->bounds = pieceBounds(column, first, end, kPieceBytes);
    const int pieces = int(shared->bounds.size()) - 1;
    shared->found.assign(size_t(pieces), -2);
    shared->findIn = findIn;
    shared->forward = forward;
    auto work = [](Shared& state) {
        const int pieces = int(state.bounds.size()) - 1;
        for (;;) {
            const int k = state.next.fetch_add(1);
            if (k >= pieces || k > state.nearestSeen.load())
                return;
            const int at = state.forward ? k : pieces - 1 - k;
            const int row = state.findIn(state.bounds[size_t(at)], state.bounds[size_t(at) + 1]);
            {
                const std::lock_guard lock(state.mutex);
                state.found[size_t(k)] = row;
                if (row >= 0 && k < state.nearest) {
                    state.nearest = k;
                    state.nearestSeen = k;
                }
            }
            state.changed.notify_all();
        }
    };
    takeInTurn(shared, std::min(cores, pieces), work);
    std::unique_lock lock(shared->mutex);
    shared->changed.wait(lock, [&] {
        const int last = std::min(shared->nearest, pieces - 1);
        for (int k = 0; k <= last; ++k) {
            if (shared->found[size_t(k)] == -2)
                return false;
        }
        return true;
    });
    return shared->nearest < pieces ? shared->found[size_t(shared->nearest)] : -1;
}

} // namespace

Criteria::Criteria(Criteria&&) noexcept = default;
Criteria& Criteria::operator=(Criteria&&) noexcept = default;
Criteria::~Criteria() = default;

namespace {
bool nodeReads(const Criteria::Node& node, BookField field)
{
    const auto names = [field](const CriteriaDetail::Operand& operand) {
        return operand.isField() && operand.field == field;
    };
    if (names(node.left) || names(node.right))
        return true;
    return std::any_of(node.children.begin(), node.children.end(),
        [field](const std::unique_ptr<Criteria::Node>& child) { return nodeReads(*child, field); });
}
}

bool Criteria::reads(BookField field) const
{
    return m_root && nodeReads(*m_root, field);
}

void Criteria::evaluate(const CriteriaTable& table, std::vector<char>& marks) const
{
    evaluateRows(table, 0, table.rowCount(), marks);
}

void Criteria::evaluateRows(
    const CriteriaTable& table, int first, int end, std::vector<char>& marks, const char* only) const
{
    first = std::max(first, 0);
    end = std::min(end, table.rowCount());
    const int rows = std::max(0, end - first);
    marks.assign(size_t(rows), 0);
    if (!m_root || rows == 0)
        return;
    // A block of rows at a time, small enough to stay in the processor's
    // cache: the first term reads a block's text from memory, and the terms
    // after it find it in the cache.
    // A single term reads the text once however it is cut, so only a
    // criteria of several terms is cut into blocks.
    constexpr qsizetype kBlockBytes = 128 * 1024;
    const FoldedColumn& bodies = table.folded(BookField::Body);
    const bool blocks = bodies.rowCount() == table.rowCount();
    const bool severalTerms = m_root->kind == Node::Kind::And || m_root->kind == Node::Kind::Or;
    const qsizetype blockBytes = severalTerms ? kBlockBytes : std::numeric_limits<qsizetype>::max() / 2;
    auto evaluatePart = [&](int from, int to) {
        std::vector<char> block;
        for (int at = from; at < to;) {
            const int blockEnd = blocks ? bodies.rowsWithin(at, to, blockBytes) : to;
            Evaluator(table, at, blockEnd - at)
                .evaluate(*m_root, block, false, only ? only + (at - first) : nullptr);
            char* out = marks.data() + (at - first);
            const char* in = block.data();
            const int count = blockEnd - at;
            if (only) {
                const char* wanted = only + (at - first);
                for (int k = 0; k < count; ++k)
                    out[k] = char(in[k] == True && wanted[k]);
            } else {
                for (int k = 0; k < count; ++k)
                    out[k] = char(in[k] == True);
            }
            at = blockEnd;
        }
    };
    // The first block on this thread: it also makes whatever the criteria
    // reads lazily (the folded notes), so the threads below only read.
    const int firstEnd = blocks ? bodies.rowsWithin(first, end, std::min(blockBytes, kBlockBytes)) : end;
    evaluatePart(first, firstEnd);
    // A large rest (a query over a large book, a find that runs far) is
    // shared among the cores this process may use, in pieces taken in turn:
    // a core that is busy elsewhere, or a thread that wakes late, just takes
    // fewer pieces, and no one waits for a half that another core holds.
    // Each piece writes only its own marks.
    const qsizetype restBytes = blocks && firstEnd < end ? bodies.bytesOf(firstEnd, end) : 0;
    const int cores = restBytes < kShareBytes ? 1 : usableCores();
    if (cores < 2) {
        evaluatePart(firstEnd, end);
        return;
    }
    struct Shared {
        std::vector<int> bounds;
        std::atomic<int> next { 0 };
        std::atomic<int> done { 0 };
        std::function<void(int, int)> evaluate;
    };
    auto shared = std::make_shared<Shared>();
    constexpr qsizetype kPieceBytes = 512 * 1024;
    shared->bounds = pieceBounds(bodies, firstEnd, end, kPieceBytes);
    shared->evaluate = evaluatePart;
    const int pieces = int(shared->bounds.size()) - 1;
    auto work = [](Shared& state) {
        const int pieces = int(state.bounds.size()) - 1;
        for (int piece; (piece = state.next.fetch_add(1)) < pieces;) {
            state.evaluate(state.bounds[size_t(piece)], state.bounds[size_t(piece) + 1]);
            if (state.done.fetch_add(1) + 1 == pieces)
                state.done.notify_one();
        }
    };
    takeInTurn(shared, std::min(cores, pieces), work);
    for (int finished = shared->done.load(); finished < pieces; finished = shared->done.load())
        shared->done.wait(finished);
}

int Criteria::findRow(const CriteriaTable& table, int first, int end, bool forward) const
{
    first = std::max(first, 0);
    end = std::min(end, table.rowCount());
    if (!m_root || first >= end)
        return -1;
    // The usual find, "body LIKE '*text*'": a substring search that stops at
    // its hit, without marks and without the evaluator.
    const Node& node = *m_root;
    if (node.kind == Node::Kind::Like && node.left.isField()
        && (node.left.field == BookField::Body || node.left.field == BookField::Note)) {
        const std::optional<QByteArray>& infix = node.pattern->plainInfix();
        if (infix && !infix->isEmpty()) {
            const FoldedColumn& column = table.folded(node.left.field);
            if (column.rowCount() == table.rowCount())
                return findShared(column, *infix, first, end, forward);
        }
    }
    std::vector<char> marks;
    evaluateRows(table, first, end, marks);
    if (forward) {
        const void* hit = std::memchr(marks.data(), 1, marks.size());
        return hit ? first + int(static_cast<const char*>(hit) - marks.data()) : -1;
    }
    for (int r = end - first - 1; r >= 0; --r) {
        if (marks[size_t(r)])
            return first + r;
    }
    return -1;
}

bool Criteria::matchesRow(const CriteriaTable& table, int row) const
{
    if (!m_root || row < 0 || row >= table.rowCount())
        return false;
    return evaluateRow(*m_root, table, row) == True;
}
