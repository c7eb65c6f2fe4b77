#pragma once
// A LIKE pattern: '*' any run, '?' one character, '#' one digit, '[abc]',
// '[a-z]', '[!abc]'; letters compare without regard to case.

#include <QString>
#include <optional>

class LikePattern {
public:
    // Throws CriteriaError for a malformed pattern (an unclosed bracket).
    explicit LikePattern(const QString& pattern);
    bool matches(QStringView text) const;
    // When the pattern is '*' + plain characters + '*' (the usual find), the
    // folded UTF-8 of the plain part, so the caller can use a substring search.
    std::optional<QByteArray> plainInfix() const;
};
