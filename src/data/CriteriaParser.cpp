// SPDX-License-Identifier: GPL-3.0-or-later
#include "Criteria.h"

#include "BookField.h"
#include "CaseFold.h"
#include "CriteriaError.h"
#include "CriteriaNode.h"
#include "FoldedColumn.h"
#include "TextCut.h"

#include <algorithm>

using CriteriaDetail::CompareOp;
using CriteriaDetail::numericValue;
using CriteriaDetail::Operand;
using Node = Criteria::Node;

namespace {

// ---- Lexing --------------------------------------------------------------

enum class Tok {
    // Keywords are lexed as Ident too: the lexer doesn't tell AND or LIKE from a field name. The
    // parser decides with isKeyword, which is why a bracketed [like] can never be taken for a
    // keyword.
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
    // Ends each token list, exactly once; the parser's bounds depend on it.
    End
};

// A new Token is already an End token, so lex only has to set the type for the others. pos and
// length cut the token back out of the source for error messages.
struct Token {
    Tok type = Tok::End;
    QString text; // Ident, Name, String (quotes undoubled), Number (as written)
    double number = 0;
    qsizetype pos = 0; // in the source, 0-based
    // Counts the source characters, quotes and brackets included, so it can differ from the size
    // of text: 'it''s' has length 7 but a text of 4.
    qsizetype length = 0;
};

// Keeps a surrogate pair whole, so that an error message about a character outside the 16-bit
// range shows that character and not half of it.
QString codePointAt(QStringView s, qsizetype i)
{
    if (i + 1 < s.size() && s[i].isHighSurrogate() && s[i + 1].isLowSurrogate())
        return s.mid(i, 2).toString();
    return s.mid(i, 1).toString();
}

// Splits the whole source before any parsing starts, so a bad character near the end is reported
// ahead of a grammar error near the beginning. Each turn of the loop skips blanks, then takes the
// longest token at i; every branch must move i forward.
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
        // Checked after the blanks are skipped, so trailing blanks yield no token of their own and
        // an empty source gives just End.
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
            // A dot is taken as the start of a number only when a digit follows. Thus ".5" is one
            // Number, while the dot in "tblMain.page" becomes Dot.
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
            // The exponent is taken only if at least one digit follows, with j left where it was
            // otherwise. "1e3" is the number 1000, but "1e" gives the Number 1 followed by the
            // Ident "e", which the parser then rejects.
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
            // The scan above admits just well-formed decimals, so what fails here is a value out
            // of a double's range, such as 1e999. The text is cut because a number may run to any
            // length.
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
                // At a quote, the next character decides: the same quote again means one literal
                // quote, anything else closes the text. In 'it''s' the loop appends "it", then a
                // single quote, then "s". The other kind of quote is ordinary text, and '' alone
                // is an empty text.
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
            // The name runs to the first "]", so it cannot contain one. Blanks just inside the
            // brackets are dropped: [ page ] names the same field as [page].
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
                // Two-character operators must be written without a blank: "<>" is Ne, but "< >"
                // gives Lt and Gt, which no rule of the parser accepts.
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
        // Set here for all tokens at once, from how far the branch moved i.
        token.length = i - token.pos;
        tokens.push_back(std::move(token));
    }
}

// ---- Parsing -------------------------------------------------------------

// Deep enough for any criteria a person writes, shallow enough that the
// recursive descent can never exhaust the stack.
constexpr int maxNesting = 100;

// A recursive descent with one method per level of precedence. Each parse method expects m_at on
// the first token of its part and leaves it just past the last one. Errors are thrown as
// CriteriaError from wherever they are found; m_depth isn't restored then, so a parser that has
// thrown must not be used further.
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
        // Looking past the end gives the End token again, so callers may ask for peek(1) or
        // peek(2) without checking how many tokens remain.
        return m_tokens[std::min(m_at + ahead, m_tokens.size() - 1)];
    }
    const Token& next()
    {
        // Stays on End once there, so m_at is always a valid index. The reference returned points
        // into m_tokens, which does not change after construction, and so outlives later calls.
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

    // The loosest level: OR binds weaker than AND, and AND weaker than NOT. "page = 1 OR page = 2
    // AND ID = 3" becomes an Or of the first comparison and an And of the other two. A lone child
    // is returned without its wrapper, so an Or node has at least two children.
    std::unique_ptr<Node> parseOr()
    {
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::Or;
        node->children.push_back(parseAnd());
        while (acceptKeyword("OR"))
            node->children.push_back(parseAnd());
        return node->children.size() == 1 ? std::move(node->children.front()) : std::move(node);
    }

    // Gathers a chain of ANDs into one flat node instead of nesting pairs; rareTermsFirst relies
    // on this to see neighbouring terms side by side. As in parseOr, a single child goes back
    // unwrapped.
    std::unique_ptr<Node> parseAnd()
    {
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::And;
        node->children.push_back(parseNot());
        while (acceptKeyword("AND"))
            node->children.push_back(parseNot());
        return node->children.size() == 1 ? std::move(node->children.front()) : std::move(node);
    }

    // NOT covers the one predicate after it: "NOT page = 1 AND ID = 2" negates only the first
    // comparison. Counting in a loop rather than recursing means that a long run of NOTs uses no
    // stack.
    std::unique_ptr<Node> parseNot()
    {
        // NOT NOT x is x, in three-valued logic as in two.
        bool negate = false;
        while (acceptKeyword("NOT"))
            negate = !negate;
        std::unique_ptr<Node> node = parsePredicate();
        return negate ? negated(std::move(node)) : std::move(node);
    }

    // Reads a group in parentheses or one comparison, LIKE or IS test. Parentheses enclose whole
    // conditions, not operands: "(page) = 40" is refused, since "page" alone is no condition.
    std::unique_ptr<Node> parsePredicate()
    {
        if (peek().type == Tok::LParen) {
            const Token& open = next();
            // Parentheses are the only way back into parseOr, so counting them bounds the whole
            // recursion, and with it the depth of the tree. The 100th level is still accepted, the
            // 101st throws.
            if (++m_depth > maxNesting)
                throw CriteriaError(
                    QStringLiteral("The criteria has too many parentheses inside one another."));
            std::unique_ptr<Node> node = parseOr();
            if (peek().type != Tok::RParen) {
                // Running out of input is blamed on the opening parenthesis, any other token on
                // itself.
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
        // Takes one operator only. In "1 < page < 5" the second "<" is left over, and
        // parseCriteria reports it as unexpected.
        if (op) {
            next();
            node->kind = Node::Kind::Compare;
            node->op = *op;
            node->left = std::move(left);
            node->right = parseOperand();
            return node;
        }
        // Both words are checked before either is consumed, so that in "page NOT = 3" the error
        // below still points at NOT.
        if (isKeyword(token, "NOT") && isKeyword(peek(1), "LIKE")) {
            next();
            next();
            return negated(parseLike(std::move(left)));
        }
        if (acceptKeyword("LIKE"))
            return parseLike(std::move(left));
        if (acceptKeyword("IS")) {
            node->kind = Node::Kind::IsNull;
            // IS NOT NULL is kept as a flag on the node itself, whereas NOT LIKE is wrapped in a
            // Not node.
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

    // Called with LIKE already consumed. The pattern has to be a text in quotes, so a field or a
    // number on the right is refused. Every Like node gets its pattern here, and scannedNeedle
    // reads it without checking.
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

    // Reads one side of a comparison, or the left side of LIKE and IS. Cases that break out of the
    // switch have found no operand and end in the errors at the bottom.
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
            // The lexer yields a sign and its number as two tokens, joined here; "- 3" with a
            // blank is therefore -3 as well. One sign directly before a number is all that is
            // allowed: "--3" and "-page" fall through to the error.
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
            // A new Operand has the kind Null already, so it is returned as it is. "page = NULL"
            // thus parses, as a comparison with a Null operand.
            if (isKeyword(token, "NULL")) {
                next();
                return operand;
            }
            // Skips an optional table prefix, as in tblMain.page or tblMain.[page]. Without a dot
            // and a name after it, tblMain is looked up as a field like any other word.
            if (isKeyword(token, "tblMain") && peek(1).type == Tok::Dot
                && (peek(2).type == Tok::Ident || peek(2).type == Tok::Name)) {
                next();
                next();
            }
            // Asks peek() again, since token still refers to tblMain when a prefix was skipped.
            // Stopping here makes "page = AND" report a missing operand instead of an unknown
            // field.
            if (isReserved(peek()))
                break;
            // From here a bare word and a bracketed name are treated alike.
            [[fallthrough]];
        case Tok::Name: {
            const Token& name = next();
            const std::optional<BookField> field = bookFieldFromName(name.text);
            if (!field)
                throw CriteriaError(QStringLiteral("Unknown field \"%1\" at character %2. The fields are ID, "
                                                   "page, body, note and roman.")
                                        .arg(firstUnits(name.text, 40))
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

    // Words that cannot serve as a field name unless bracketed; a bracketed name is not an Ident,
    // so isKeyword is false for it.
    bool isReserved(const Token& token) const
    {
        for (const char* word : { "AND", "OR", "NOT", "LIKE", "IS", "NULL", "SELECT", "FROM", "WHERE" }) {
            if (isKeyword(token, word))
                return true;
        }
        return false;
    }

    // Quotes the token as it stands in the source, with its own quotes or brackets, which works
    // only if m_source is the very text the tokens were lexed from.
    QString describe(const Token& token) const
    {
        if (token.type == Tok::End)
            return QStringLiteral("the end");
        QString text = m_source.mid(token.pos, token.length).toString();
        if (text.size() > 40)
            text = firstUnits(text, 40).toString() + QStringLiteral("…");
        return QLatin1Char('"') + text + QLatin1Char('"');
    }

    // Returns the error rather than throwing it, so that the throw stays visible where it happens.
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
        // parseOr stops at the first token it cannot use, without complaint. This check is what
        // rejects leftovers such as the second word in "page = 40 note", or a ";" outside a
        // statement.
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

    // Only a view: the string given to the constructor must outlive the parser.
    QStringView m_source;
    std::vector<Token> m_tokens;
    size_t m_at = 0;
    int m_depth = 0;
};

} // namespace

namespace {
// The plain text a LIKE on a column the scan serves must contain, or none.
std::optional<QByteArray> scannedNeedle(const Criteria::Node& node)
{
    // NOT LIKE doesn't qualify, since its node is a Not with the Like beneath it.
    if (node.kind != Criteria::Node::Kind::Like || !node.left.isField()
        || (node.left.field != BookField::Body && node.left.field != BookField::Note))
        return std::nullopt;
    // Prefers the pattern's plain infix and otherwise takes its longest plain run. An empty result
    // counts as no needle, so such a LIKE also ends a run in rareTermsFirst.
    QByteArray needle = node.pattern->plainInfix().value_or(node.pattern->longestPlainRun());
    if (needle.isEmpty())
        return std::nullopt;
    return needle;
}

// The terms of an AND are looked for only where the terms before them all
// hold, so the rarest goes first: in "lord AND god", god's pass stops at
// fewer candidates and leaves fewer rows for lord's. Only a run of such
// LIKEs side by side is reordered, since AND's outcome does not depend on
// the order; anything else keeps its place.
void rareTermsFirst(Criteria::Node& node)
{
    // Children come first and whatever the node's kind, so that an And below an Or or a Not is
    // reordered too.
    for (auto& child : node.children)
        rareTermsFirst(*child);
    if (node.kind != Criteria::Node::Kind::And)
        return;
    auto& children = node.children;
    // Each pass handles one run, from at up to end. For two body LIKEs, a page comparison and a
    // third LIKE, the first pass sorts children 0 and 1 and stops at 2; the next starts at 3.
    for (size_t at = 0; at < children.size();) {
        size_t end = at;
        std::vector<std::pair<int, std::unique_ptr<Criteria::Node>>> run;
        while (end < children.size()) {
            const std::optional<QByteArray> needle = scannedNeedle(*children[end]);
            if (!needle)
                break;
            // Moving the child out leaves a null pointer in its slot until the loop below refills
            // it, so nothing may leave or read these slots in between.
            run.emplace_back(FoldedColumn::needleCommonness(*needle), std::move(children[end]));
            ++end;
        }
        // The lowest commonness goes first; being stable, the sort keeps equally common terms in
        // the order they were written.
        std::stable_sort(
            run.begin(), run.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t k = 0; k < run.size(); ++k)
            children[at + k] = std::move(run[k].second);
        // children[end] is the term that ended the run and is known not to belong to one, so it is
        // skipped.
        at = end + 1;
    }
}
} // namespace

// Both parse and parseRecordSource build their result here, so every parsed tree is reordered
// before it can be evaluated.
Criteria::Criteria(std::unique_ptr<Node> root)
    : m_root(std::move(root))
{
    if (m_root)
        rareTermsFirst(*m_root);
}

Criteria Criteria::parse(const QString& text)
{
    Parser parser(text, lex(text));
    return Criteria(parser.parseCriteria(false));
}

// An empty optional means the whole table; every failure is an exception, so the two can't be
// confused. The table name may be bracketed and in any case, and one final ";" is allowed.
std::optional<Criteria> Criteria::parseRecordSource(const QString& source)
{
    Parser parser(source, lex(source));
    if (parser.atEnd())
        throw CriteriaError(QStringLiteral("The record source is empty."));
    auto isTable = [&](const Token& token) {
        return (token.type == Tok::Ident || token.type == Tok::Name)
            && token.text.compare(QLatin1StringView("tblMain"), Qt::CaseInsensitive) == 0;
    };
    // Consumes the semicolon as it checks, so it is to be called once, where the statement may
    // end. "tblMain;" passes, "tblMain;;" does not.
    auto endsHere = [&] {
        if (parser.peek().type == Tok::Semicolon)
            parser.next();
        return parser.atEnd();
    };
    auto notUnderstood = [&] {
        const QString shown
            = source.size() > 60 ? firstUnits(source, 60).toString() + QStringLiteral("…") : source;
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
    // The order of the tests matters, since each consumes its token when it matches; the table
    // name is only peeked at and is consumed after the check. A source that stops short, such as
    // "SELECT", is handled because next() keeps returning End.
    if (!parser.acceptKeyword("SELECT") || parser.next().type != Tok::Star || !parser.acceptKeyword("FROM")
        || !isTable(parser.peek()))
        throw notUnderstood();
    parser.next();
    if (parser.acceptKeyword("WHERE")) {
        // Checked apart from parseCriteria so that the message can name WHERE; a lone ";" would
        // otherwise be reported as a missing operand.
        if (parser.atEnd() || parser.peek().type == Tok::Semicolon)
            throw CriteriaError(QStringLiteral("The record source has nothing after WHERE."));
        return Criteria(parser.parseCriteria(true));
    }
    if (endsHere())
        return std::nullopt;
    // Reached for any clause other than WHERE: "SELECT * FROM tblMain ORDER BY page" is refused at
    // ORDER.
    throw parser.unexpected(parser.peek());
}
