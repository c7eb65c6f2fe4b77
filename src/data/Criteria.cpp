#include "Criteria.h"

#include "CaseFold.h"
#include "CriteriaError.h"
#include "LikePattern.h"

#include <algorithm>

// Null follows SQL's three-valued logic: a comparison or LIKE with a Null
// value is Unknown, NOT Unknown is Unknown, and only True selects a row. So
// neither "roman = 'x'" nor "NOT roman = 'x'" selects a row whose roman is
// Null; "roman IS NULL" does. A number compared with a text that does not read
// as a number is Unknown too: neither the comparison nor its negation holds.

namespace {

// Ordered so that AND is the minimum, OR the maximum and NOT is 2 - v.
enum : char { False = 0, Unknown = 1, True = 2 };

inline char truth(bool b)
{
    return b ? True : False;
}

enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge };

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

// A text reads as a number when it is a plain decimal (blanks around it
// allowed): "40", "-3", "2.5", "1e3".
std::optional<double> numericValue(QStringView text)
{
    const QStringView s = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto isDigit = [&](qsizetype at) { return at < n && s[at] >= u'0' && s[at] <= u'9'; };
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (isDigit(i))
        ++i, ++digits;
    if (i < n && s[i] == u'.') {
        ++i;
        while (isDigit(i))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        if (!isDigit(i))
            return std::nullopt;
        while (isDigit(i))
            ++i;
    }
    if (i != n)
        return std::nullopt;
    bool ok = false;
    const double value = s.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString numberText(double value)
{
    if (value == double(qint64(value)) && value > -1e15 && value < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

struct Operand {
    enum class Kind { Field, Number, Text, Null };
    Kind kind = Kind::Null;
    BookField field = BookField::ID;
    double number = 0;
    QString text; // Text: as written
    QString folded; // Text: folded once, for the comparisons
    std::optional<double> numeric; // Text: its value when it reads as a number

    bool isField() const { return kind == Kind::Field; }
};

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

} // namespace

struct Criteria::Node {
    enum class Kind { And, Or, Not, Compare, Like, IsNull };
    Kind kind = Kind::And;
    std::vector<std::unique_ptr<Node>> children; // And, Or; Not has one
    CompareOp op = CompareOp::Eq;
    Operand left; // Compare, Like, IsNull
    Operand right; // Compare
    std::optional<LikePattern> pattern; // Like
    bool negated = false; // IsNull: IS NOT NULL
};

using Node = Criteria::Node;

namespace {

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
// searches can skip the Null checks.
class Evaluator {
public:
    Evaluator(const CriteriaTable& table, int rows)
        : m_table(table)
        , m_rows(rows)
    {
    }

    void evaluate(const Node& node, std::vector<char>& out, bool exact) const
    {
        out.assign(size_t(m_rows), False);
        switch (node.kind) {
        case Node::Kind::And:
        case Node::Kind::Or: {
            const bool isAnd = node.kind == Node::Kind::And;
            evaluate(*node.children.front(), out, exact);
            std::vector<char> other;
            for (size_t c = 1; c < node.children.size(); ++c) {
                // Nothing more can change once every row is decided.
                const char settled = isAnd ? False : True;
                if (std::all_of(out.begin(), out.end(), [settled](char v) { return v == settled; }))
                    break;
                evaluate(*node.children[c], other, exact);
                for (size_t i = 0; i < out.size(); ++i)
                    out[i] = isAnd ? std::min(out[i], other[i]) : std::max(out[i], other[i]);
            }
            break;
        }
        case Node::Kind::Not:
            evaluate(*node.children.front(), out, true);
            for (char& v : out)
                v = char(True - v);
            break;
        case Node::Kind::Compare:
            compare(node, out);
            break;
        case Node::Kind::Like:
            like(node, out, exact);
            break;
        case Node::Kind::IsNull:
            for (int r = 0; r < m_rows; ++r)
                out[size_t(r)] = evaluateRow(node, m_table, r);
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
                    out[size_t(r)] = truth(holds(op, double(m_table.intValue(field->field, r)), value));
                return;
            }
            if (other->kind == Operand::Kind::Text) {
                // "ROMAN = 'label'": folding keeps the length, so many rows
                // are decided by their length alone.
                const QString& wanted = other->folded;
                const bool equality = op == CompareOp::Eq || op == CompareOp::Ne;
                for (int r = 0; r < m_rows; ++r) {
                    const QString text = m_table.textValue(field->field, r);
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
            out[size_t(r)]
                = compareValues(node.op, valueAt(node.left, m_table, r), valueAt(node.right, m_table, r));
    }

    void like(const Node& node, std::vector<char>& out, bool exact) const
    {
        const LikePattern& pattern = *node.pattern;
        const Operand& left = node.left;
        if (left.isField() && (left.field == BookField::Body || left.field == BookField::Note)) {
            const FoldedColumn& column = m_table.folded(left.field);
            if (column.rowCount() == m_rows) {
                likeFolded(left.field, column, pattern, out, exact);
                return;
            }
        }
        for (int r = 0; r < m_rows; ++r)
            out[size_t(r)] = evaluateRow(node, m_table, r);
    }

    void likeFolded(BookField field, const FoldedColumn& column, const LikePattern& pattern,
        std::vector<char>& out, bool exact) const
    {
        if (const std::optional<QByteArray> infix = pattern.plainInfix()) {
            // The usual find, "*text*": one substring scan over the column.
            column.markRowsContaining(*infix, out);
            for (char& v : out)
                v = char(v * True);
        } else {
            const QByteArray plain = pattern.longestPlainRun();
            if (!plain.isEmpty()) {
                // Only rows holding the pattern's longest plain run can match.
                column.markRowsContaining(plain, out);
                for (int r = 0; r < m_rows; ++r) {
                    if (out[size_t(r)])
                        out[size_t(r)] = truth(pattern.matchesFolded(column.row(r)));
                }
            } else {
                for (int r = 0; r < m_rows; ++r)
                    out[size_t(r)] = truth(pattern.matchesFolded(column.row(r)));
            }
        }
        // The folded column cannot tell Null from an empty text; only empty
        // rows need asking.
        if (pattern.matchesEmpty() || exact) {
            for (int r = 0; r < m_rows; ++r) {
                if (column.row(r).isEmpty() && m_table.textValue(field, r).isNull())
                    out[size_t(r)] = Unknown;
            }
        }
    }

    const CriteriaTable& m_table;
    int m_rows;
};

// ---- Lexing --------------------------------------------------------------

enum class Tok {
    Ident,
    Name, // [bracketed name]
    Number,
    String,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    LParen,
    RParen,
    Star,
    Semicolon,
    Dot,
    Plus,
    Minus,
    End
};

struct Token {
    Tok type = Tok::End;
    QString text; // Ident, Name, String (quotes undoubled), Number (as written)
    double number = 0;
    qsizetype pos = 0; // in the source, 0-based
    qsizetype length = 0;
};

QString codePointAt(QStringView s, qsizetype i)
{
    if (i + 1 < s.size() && s[i].isHighSurrogate() && s[i + 1].isLowSurrogate())
        return s.mid(i, 2).toString();
    return s.mid(i, 1).toString();
}

std::vector<Token> lex(QStringView s)
{
    std::vector<Token> tokens;
    const qsizetype n = s.size();
    qsizetype i = 0;
    auto isDigit = [&](qsizetype at) { return at < n && s[at] >= u'0' && s[at] <= u'9'; };
    while (true) {
        while (i < n && s[i].isSpace())
            ++i;
        Token token;
        token.pos = i;
        if (i == n) {
            tokens.push_back(token);
            return tokens;
        }
        const QChar c = s[i];
        if (c.isLetter() || c == u'_') {
            qsizetype j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_'))
                ++j;
            token.type = Tok::Ident;
            token.text = s.mid(i, j - i).toString();
            i = j;
        } else if (isDigit(i) || (c == u'.' && isDigit(i + 1))) {
            qsizetype j = i;
            while (isDigit(j))
                ++j;
            if (j < n && s[j] == u'.') {
                ++j;
                while (isDigit(j))
                    ++j;
            }
            if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (s[k] == u'+' || s[k] == u'-'))
                    ++k;
                if (isDigit(k)) {
                    while (isDigit(k))
                        ++k;
                    j = k;
                }
            }
            token.type = Tok::Number;
            token.text = s.mid(i, j - i).toString();
            bool ok = false;
            token.number = token.text.toDouble(&ok);
            if (!ok)
                throw CriteriaError(QStringLiteral("The number %1 at character %2 is too large.")
                                        .arg(token.text.left(40))
                                        .arg(i + 1));
            i = j;
        } else if (c == u'\'' || c == u'"') {
            // A quote inside is written twice: 'it''s', "say ""hi""".
            QString text;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                qsizetype k = j;
                while (k < n && s[k] != c)
                    ++k;
                text += s.mid(j, k - j);
                j = k;
            }
            if (!closed)
                throw CriteriaError(QStringLiteral("The text in quotes that begins at character %1 has no "
                                                   "closing %2 character.")
                                        .arg(i + 1)
                                        .arg(c));
            token.type = Tok::String;
            token.text = text;
            i = j;
        } else if (c == u'[') {
            const qsizetype close = s.indexOf(u']', i + 1);
            if (close < 0)
                throw CriteriaError(QStringLiteral("The name in brackets that begins at character %1 has no "
                                                   "closing \"]\".")
                                        .arg(i + 1));
            token.type = Tok::Name;
            token.text = s.mid(i + 1, close - i - 1).trimmed().toString();
            i = close + 1;
        } else {
            const QChar next = i + 1 < n ? s[i + 1] : QChar();
            qsizetype length = 1;
            switch (c.unicode()) {
            case u'=':
                token.type = Tok::Eq;
                break;
            case u'<':
                token.type = next == u'>' ? Tok::Ne : next == u'=' ? Tok::Le : Tok::Lt;
                length = token.type == Tok::Lt ? 1 : 2;
                break;
            case u'>':
                token.type = next == u'=' ? Tok::Ge : Tok::Gt;
                length = token.type == Tok::Gt ? 1 : 2;
                break;
            case u'(':
                token.type = Tok::LParen;
                break;
            case u')':
                token.type = Tok::RParen;
                break;
            case u'*':
                token.type = Tok::Star;
                break;
            case u';':
                token.type = Tok::Semicolon;
                break;
            case u'.':
                token.type = Tok::Dot;
                break;
            case u'+':
                token.type = Tok::Plus;
                break;
            case u'-':
                token.type = Tok::Minus;
                break;
            default:
                throw CriteriaError(QStringLiteral("Unexpected character \"%1\" at character %2.")
                                        .arg(codePointAt(s, i))
                                        .arg(i + 1));
            }
            i += length;
        }
        token.length = i - token.pos;
        tokens.push_back(std::move(token));
    }
}

// ---- Parsing -------------------------------------------------------------

// Deep enough for any criteria a person writes, shallow enough that the
// recursive descent can never exhaust the stack.
constexpr int maxNesting = 100;

class Parser {
public:
    Parser(QStringView source, std::vector<Token> tokens)
        : m_source(source)
        , m_tokens(std::move(tokens))
    {
    }

    bool atEnd() const { return peek().type == Tok::End; }
    const Token& peek(size_t ahead = 0) const
    {
        return m_tokens[std::min(m_at + ahead, m_tokens.size() - 1)];
    }
    const Token& next()
    {
        const Token& token = m_tokens[m_at];
        if (m_at + 1 < m_tokens.size())
            ++m_at;
        return token;
    }
    bool isKeyword(const Token& token, const char* word) const
    {
        return token.type == Tok::Ident
            && token.text.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0;
    }
    bool acceptKeyword(const char* word)
    {
        if (!isKeyword(peek(), word))
            return false;
        next();
        return true;
    }

    std::unique_ptr<Node> parseOr()
    {
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::Or;
        node->children.push_back(parseAnd());
        while (acceptKeyword("OR"))
            node->children.push_back(parseAnd());
        return node->children.size() == 1 ? std::move(node->children.front()) : std::move(node);
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::And;
        node->children.push_back(parseNot());
        while (acceptKeyword("AND"))
            node->children.push_back(parseNot());
        return node->children.size() == 1 ? std::move(node->children.front()) : std::move(node);
    }

    std::unique_ptr<Node> parseNot()
    {
        // NOT NOT x is x, in three-valued logic as in two.
        bool negate = false;
        while (acceptKeyword("NOT"))
            negate = !negate;
        std::unique_ptr<Node> node = parsePredicate();
        return negate ? negated(std::move(node)) : std::move(node);
    }

    std::unique_ptr<Node> parsePredicate()
    {
        if (peek().type == Tok::LParen) {
            const Token& open = next();
            if (++m_depth > maxNesting)
                throw CriteriaError(
                    QStringLiteral("The criteria has too many parentheses inside one another."));
            std::unique_ptr<Node> node = parseOr();
            if (peek().type != Tok::RParen) {
                if (atEnd())
                    throw CriteriaError(
                        QStringLiteral("The \"(\" at character %1 has no matching \")\".").arg(open.pos + 1));
                throw unexpected(peek());
            }
            next();
            --m_depth;
            return node;
        }

        const Token& leftToken = peek();
        Operand left = parseOperand();
        auto node = std::make_unique<Node>();
        const Token& token = peek();
        std::optional<CompareOp> op;
        switch (token.type) {
        case Tok::Eq:
            op = CompareOp::Eq;
            break;
        case Tok::Ne:
            op = CompareOp::Ne;
            break;
        case Tok::Lt:
            op = CompareOp::Lt;
            break;
        case Tok::Le:
            op = CompareOp::Le;
            break;
        case Tok::Gt:
            op = CompareOp::Gt;
            break;
        case Tok::Ge:
            op = CompareOp::Ge;
            break;
        default:
            break;
        }
        if (op) {
            next();
            node->kind = Node::Kind::Compare;
            node->op = *op;
            node->left = std::move(left);
            node->right = parseOperand();
            return node;
        }
        if (isKeyword(token, "NOT") && isKeyword(peek(1), "LIKE")) {
            next();
            next();
            return negated(parseLike(std::move(left)));
        }
        if (acceptKeyword("LIKE"))
            return parseLike(std::move(left));
        if (acceptKeyword("IS")) {
            node->kind = Node::Kind::IsNull;
            node->negated = acceptKeyword("NOT");
            if (!acceptKeyword("NULL"))
                throw CriteriaError(
                    QStringLiteral("Expected NULL after IS at character %1.").arg(peek().pos + 1));
            node->left = std::move(left);
            return node;
        }
        throw CriteriaError(
            QStringLiteral("Expected =, <>, <, <=, >, >=, LIKE or IS after %1 at character %2.")
                .arg(describe(leftToken))
                .arg(token.pos + 1));
    }

    std::unique_ptr<Node> parseLike(Operand left)
    {
        if (peek().type != Tok::String)
            throw CriteriaError(QStringLiteral("LIKE must be followed by a pattern in quotes (character %1).")
                                    .arg(peek().pos + 1));
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::Like;
        node->left = std::move(left);
        node->pattern.emplace(next().text);
        return node;
    }

    Operand parseOperand()
    {
        const Token& token = peek();
        Operand operand;
        switch (token.type) {
        case Tok::Number:
            operand.kind = Operand::Kind::Number;
            operand.number = next().number;
            return operand;
        case Tok::Plus:
        case Tok::Minus:
            if (peek(1).type == Tok::Number) {
                const bool minus = next().type == Tok::Minus;
                operand.kind = Operand::Kind::Number;
                operand.number = minus ? -next().number : next().number;
                return operand;
            }
            break;
        case Tok::String:
            operand.kind = Operand::Kind::Text;
            operand.text = next().text;
            operand.folded = CaseFold::fold(operand.text);
            operand.numeric = numericValue(operand.text);
            return operand;
        case Tok::Ident:
            if (isKeyword(token, "NULL")) {
                next();
                return operand;
            }
            if (isKeyword(token, "tblMain") && peek(1).type == Tok::Dot
                && (peek(2).type == Tok::Ident || peek(2).type == Tok::Name)) {
                next();
                next();
            }
            if (isReserved(peek()))
                break;
            [[fallthrough]];
        case Tok::Name: {
            const Token& name = next();
            const std::optional<BookField> field = bookFieldFromName(name.text);
            if (!field)
                throw CriteriaError(QStringLiteral("Unknown field \"%1\" at character %2. The fields are ID, "
                                                   "page, body, note and roman.")
                                        .arg(name.text.left(40))
                                        .arg(name.pos + 1));
            operand.kind = Operand::Kind::Field;
            operand.field = *field;
            return operand;
        }
        default:
            break;
        }
        if (atEnd())
            throw CriteriaError(QStringLiteral(
                "The criteria ends where a field, a number or a text in quotes was expected."));
        throw CriteriaError(QStringLiteral("Expected a field, a number or a text in quotes at character %1, "
                                           "but found %2.")
                                .arg(peek().pos + 1)
                                .arg(describe(peek())));
    }

    bool isReserved(const Token& token) const
    {
        for (const char* word : { "AND", "OR", "NOT", "LIKE", "IS", "NULL", "SELECT", "FROM", "WHERE" }) {
            if (isKeyword(token, word))
                return true;
        }
        return false;
    }

    QString describe(const Token& token) const
    {
        if (token.type == Tok::End)
            return QStringLiteral("the end");
        QString text = m_source.mid(token.pos, token.length).toString();
        if (text.size() > 40)
            text = text.left(40) + QStringLiteral("…");
        return QLatin1Char('"') + text + QLatin1Char('"');
    }

    CriteriaError unexpected(const Token& token) const
    {
        return CriteriaError(
            QStringLiteral("Unexpected %1 at character %2.").arg(describe(token)).arg(token.pos + 1));
    }

    // The whole criteria, up to the end (or, in a statement, a final ';').
    std::unique_ptr<Node> parseCriteria(bool inStatement)
    {
        if (atEnd())
            throw CriteriaError(QStringLiteral("The criteria is empty."));
        std::unique_ptr<Node> node = parseOr();
        if (inStatement && peek().type == Tok::Semicolon)
            next();
        if (!atEnd())
            throw unexpected(peek());
        return node;
    }

private:
    static std::unique_ptr<Node> negated(std::unique_ptr<Node> node)
    {
        auto result = std::make_unique<Node>();
        result->kind = Node::Kind::Not;
        result->children.push_back(std::move(node));
        return result;
    }

    QStringView m_source;
    std::vector<Token> m_tokens;
    size_t m_at = 0;
    int m_depth = 0;
};

} // namespace

Criteria::Criteria(std::unique_ptr<Node> root)
    : m_root(std::move(root))
{
}

Criteria::Criteria(Criteria&&) noexcept = default;
Criteria& Criteria::operator=(Criteria&&) noexcept = default;
Criteria::~Criteria() = default;

Criteria Criteria::parse(const QString& text)
{
    Parser parser(text, lex(text));
    return Criteria(parser.parseCriteria(false));
}

std::optional<Criteria> Criteria::parseRecordSource(const QString& source)
{
    Parser parser(source, lex(source));
    if (parser.atEnd())
        throw CriteriaError(QStringLiteral("The record source is empty."));
    auto isTable = [&](const Token& token) {
        return (token.type == Tok::Ident || token.type == Tok::Name)
            && token.text.compare(QLatin1StringView("tblMain"), Qt::CaseInsensitive) == 0;
    };
    auto endsHere = [&] {
        if (parser.peek().type == Tok::Semicolon)
            parser.next();
        return parser.atEnd();
    };
    auto notUnderstood = [&] {
        const QString shown = source.size() > 60 ? source.left(60) + QStringLiteral("…") : source;
        return CriteriaError(
            QStringLiteral("The record source \"%1\" is not understood: it must be tblMain, or "
                           "SELECT * FROM tblMain WHERE followed by a criteria.")
                .arg(shown));
    };

    if (isTable(parser.peek())) {
        parser.next();
        if (endsHere())
            return std::nullopt;
        throw notUnderstood();
    }
    if (!parser.acceptKeyword("SELECT") || parser.next().type != Tok::Star || !parser.acceptKeyword("FROM")
        || !isTable(parser.peek()))
        throw notUnderstood();
    parser.next();
    if (parser.acceptKeyword("WHERE")) {
        if (parser.atEnd() || parser.peek().type == Tok::Semicolon)
            throw CriteriaError(QStringLiteral("The record source has nothing after WHERE."));
        return Criteria(parser.parseCriteria(true));
    }
    if (endsHere())
        return std::nullopt;
    throw parser.unexpected(parser.peek());
}

void Criteria::evaluate(const CriteriaTable& table, std::vector<char>& marks) const
{
    const int rows = std::max(0, table.rowCount());
    marks.assign(size_t(rows), 0);
    if (!m_root || rows == 0)
        return;
    Evaluator(table, rows).evaluate(*m_root, marks, false);
    for (char& v : marks)
        v = v == True ? 1 : 0;
}

bool Criteria::matchesRow(const CriteriaTable& table, int row) const
{
    if (!m_root || row < 0 || row >= table.rowCount())
        return false;
    return evaluateRow(*m_root, table, row) == True;
}
