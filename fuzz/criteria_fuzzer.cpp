// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the criteria dialect: any text is parsed as a criteria
// and as a record source, and what parses is evaluated over a small book
// twice, once through the folded columns' substring search and once row by
// row. Both must agree; the parser may refuse, but only with CriteriaError.
//
// Input: the first line is the criteria; each further line, if any, is the
// body of one section (the note of a section is the body of the one before),
// so the fuzzer shapes the text as well as the pattern.

#include "Criteria.h"
#include "CriteriaError.h"
#include "CriteriaTable.h"
#include "FoldedColumn.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Row {
    int id;
    int page;
    QString body;
    QString note;
    QString roman;
};

class FuzzTable final : public CriteriaTable {
public:
    FuzzTable(std::vector<Row> rows, bool withFolded)
        : m_rows(std::move(rows))
        , m_withFolded(withFolded)
    {
        std::vector<QByteArray> bodies, notes;
        for (const Row& row : m_rows) {
            bodies.push_back(row.body.toUtf8());
            notes.push_back(row.note.toUtf8());
        }
        m_body.build(bodies);
        m_note.build(notes);
    }
    int rowCount() const override { return int(m_rows.size()); }
    int intValue(BookField field, int row) const override
    {
        return field == BookField::ID ? m_rows[size_t(row)].id : m_rows[size_t(row)].page;
    }
    QString textValue(BookField field, int row) const override
    {
        const Row& r = m_rows[size_t(row)];
        switch (field) {
        case BookField::Body:
            return r.body;
        case BookField::Note:
            return r.note;
        case BookField::Roman:
            return r.roman;
        case BookField::ID:
            return QString::number(r.id);
        case BookField::Page:
            return QString::number(r.page);
        }
        return QString();
    }
    const FoldedColumn& folded(BookField field) const override
    {
        if (!m_withFolded)
            return m_none;
        return field == BookField::Note ? m_note : m_body;
    }

private:
    std::vector<Row> m_rows;
    bool m_withFolded;
    FoldedColumn m_body, m_note, m_none;
};

std::vector<Row> standardRows()
{
    return {
        { 1, 1, QStringLiteral("In the beginning was the Word"), QString(), QStringLiteral("1") },
        { 2, 1, QStringLiteral("The Unity of all, Bahá'í \"quoted\" [bracketed] *star* 42"),
            QStringLiteral("Unity note"), QStringLiteral("1") },
        { 3, 2, QString(), QStringLiteral(""), QString() },
        { 4, 2, QStringLiteral(""), QStringLiteral(" "), QStringLiteral("2") },
        { 5, 3, QStringLiteral("STRASSE straße ΣΊΣΥΦΟΣ σίσυφος İstanbul ǅ"), QStringLiteral("ß"),
            QStringLiteral("ii") },
        { 6, 40, QStringLiteral("page # 7 ? % _ ' '' -- /* */ ; DROP TABLE tblMain"),
            QStringLiteral("it's mine"), QStringLiteral("84") },
        { 32767, 305, QStringLiteral("𝔘𝔫𝔦𝔱𝔶 😀 end"), QString::fromUtf16(u"lone \xD800 surrogate"),
            QStringLiteral("x") },
    };
}

std::vector<Row> rowsFrom(const QList<QByteArray>& lines)
{
    std::vector<Row> rows;
    QString previous;
    for (qsizetype i = 1; i < lines.size() && i <= 16; ++i) {
        const QString body = QString::fromUtf8(lines[i]);
        rows.push_back({ int(i), int((i + 1) / 2), body, previous, QString::number((i + 4) / 5) });
        previous = body;
    }
    return rows;
}

void evaluateBothWays(const Criteria& criteria, const std::vector<Row>& rows)
{
    const FuzzTable fast(rows, true);
    const FuzzTable slow(rows, false);
    std::vector<char> a, b;
    criteria.evaluate(fast, a);
    criteria.evaluate(slow, b);
    if (a.size() != rows.size() || a != b) {
        std::fprintf(stderr, "folded and row-by-row evaluation disagree\n");
        std::abort();
    }
    for (int row = 0; row < int(rows.size()); ++row) {
        if (criteria.matchesRow(slow, row) != bool(b[size_t(row)])) {
            std::fprintf(stderr, "matchesRow disagrees with evaluate on row %d\n", row);
            std::abort();
        }
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> lines = input.split('\n');
    const QString text = QString::fromUtf8(lines.first());
    const std::vector<Row> rows = lines.size() > 1 ? rowsFrom(lines) : standardRows();

    try {
        evaluateBothWays(Criteria::parse(text), rows);
    } catch (const CriteriaError&) {
    }
    try {
        if (const auto criteria
            = Criteria::parseRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE ") + text))
            evaluateBothWays(*criteria, rows);
    } catch (const CriteriaError&) {
    }
    return 0;
}
