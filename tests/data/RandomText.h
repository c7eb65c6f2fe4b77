// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts and criteria made at random from a small alphabet, so that hits are
// frequent and the fast paths (substring scans, stretches of rows, the
// candidate rows of AND and OR) meet every case the plain matcher decides:
// capitals, letters beyond ASCII whose folding changes their bytes, digits,
// blanks, quotes and wildcard characters in the text.

#include <QString>
#include <QStringList>
#include <random>

class RandomText {
public:
    explicit RandomText(unsigned seed)
        : m_random(seed)
    {
    }

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    // A section body: usually ASCII words, now and then a letter beyond ASCII,
    // an empty body or a Null one.
    QString body()
    {
        const int kind = below(20);
        if (kind == 0)
            return QString();
        if (kind == 1)
            return QStringLiteral("");
        const int words = 1 + below(kind < 4 ? 40 : 8);
        QString text;
        for (int w = 0; w < words; ++w) {
            if (w > 0)
                text += below(8) == 0 ? QStringLiteral(", ") : QStringLiteral(" ");
            const int letters = 1 + below(5);
            for (int k = 0; k < letters; ++k)
                text += letter();
        }
        return text;
    }

    // A LIKE pattern of the dialect: mostly a star, a few characters and a
    // star, as a find makes it; sometimes anchored, with several runs or
    // with wildcards inside.
    QString pattern()
    {
        QString pattern;
        const bool starFirst = below(5) != 0;
        const bool starLast = below(5) != 0;
        if (starFirst)
            pattern += QLatin1Char('*');
        const int runs = 1 + (below(3) == 0 ? below(3) : 0);
        for (int run = 0; run < runs; ++run) {
            if (run > 0)
                pattern += QLatin1Char('*');
            const int length = 1 + below(4);
            for (int k = 0; k < length; ++k)
                pattern += token();
        }
        if (starLast)
            pattern += QLatin1Char('*');
        return pattern;
    }

    // A criteria of one to four LIKE terms on body, joined by AND and OR,
    // now and then negated or grouped.
    QString criteria()
    {
        const int terms = 1 + below(4);
        QString text;
        for (int t = 0; t < terms; ++t) {
            if (t > 0)
                text += below(2) ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
            QString term = QStringLiteral("body LIKE '%1'").arg(quoted(pattern()));
            if (below(6) == 0)
                term = QStringLiteral("NOT ") + term;
            if (below(6) == 0)
                term = QStringLiteral("(%1 OR body LIKE '%2')").arg(term, quoted(pattern()));
            text += term;
        }
        return text;
    }

    // A find as the find box makes it: "body LIKE '*text*'" (now and then
    // on the note) with a few characters of the alphabet, wildcard
    // characters bracketed, so the pattern is plain text between stars.
    QString find()
    {
        QString text;
        const int length = 1 + below(4);
        for (int k = 0; k < length; ++k) {
            const QString c = letter();
            text += c == QLatin1String("*") || c == QLatin1String("?")
                ? QLatin1Char('[') + c + QLatin1Char(']')
                : c;
        }
        return QStringLiteral("%1 LIKE '*%2*'").arg(below(4) == 0 ? "note" : "body", quoted(text));
    }

private:
    static QString quoted(QString pattern) { return pattern.replace(QLatin1Char('\''), QLatin1String("''")); }

    QString letter()
    {
        // Few letters, so that short runs match often; capitals and letters
        // whose folding differs in bytes (the Kelvin sign folds to 'k').
        static const QStringList letters { "a", "b", "k", "l", "o", "r", "d", "A", "B", "K", "L", "O", "D",
            "é", "É", "ß", "ẞ", "\u212A", "σ", "Σ", "ς", "1", "7", "'", "*", "?" };
        return letters[below(int(letters.size()))];
    }

    QString token()
    {
        const int kind = below(16);
        switch (kind) {
        case 0:
            return QStringLiteral("?");
        case 1:
            return QStringLiteral("#");
        case 2:
            return QStringLiteral("[a-d]");
        case 3:
            return QStringLiteral("[!ab]");
        case 4:
            return QStringLiteral("[éß]");
        case 5:
            return QStringLiteral("[*]");
        default:
            break;
        }
        QString c = letter();
        if (c == QLatin1String("*") || c == QLatin1String("?"))
            c = QStringLiteral("o");
        return c;
    }

    std::mt19937 m_random;
};
