// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportedText.h"

#include "BookError.h"

#include <QLocale>
#include <algorithm>
#include <string_view>

namespace {

bool isBlank(QChar c)
{
    // No-break spaces stay: a typesetter put them there to keep words together.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v'
        || c == QChar(0x2028) || c == QChar(0x2029);
}

bool isOneOf(QChar c, std::u16string_view marks)
{
    return marks.find(c.unicode()) != std::u16string_view::npos;
}

// Whether text cut apart by markup left out is two words: "God" and
// "created", "east," and "they", "said," and "“Let"; not "God" and
// "’s", nor "“" and "Let". Straight quotes, dashes and slashes may
// open or join: no blank is put on either side of them.
bool partsWords(QChar before, QChar after)
{
    constexpr std::u16string_view opening = u"([{\u201C\u2018\u00AB\u2039\u00BF\u00A1";
    constexpr std::u16string_view joining = u"\"'-/\u2013\u2014";
    if (isOneOf(before, opening) || isOneOf(before, joining))
        return false;
    return after.isLetterOrNumber() || isOneOf(after, opening);
}

QString collapsed(QStringView text)
{
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (QChar c : text) {
        if (isBlank(c)) {
            blank = !out.isEmpty();
            continue;
        }
        if (blank)
            out.append(u' ');
        blank = false;
        out.append(c);
    }
    return out;
}

}

void ImportedText::append(QStringView text)
{
    for (QChar c : text) {
        if (isBlank(c) || c.unicode() == 0) {
            m_pendingBlank = !m_paragraph.isEmpty();
            continue;
        }
        // Control characters are markup's leftovers, not letters.
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            continue;
        if (m_pendingBlank || (m_pendingGap && partsWords(m_paragraph.back(), c)))
            m_paragraph.append(u' ');
        m_pendingBlank = false;
        m_pendingGap = false;
        m_paragraph.append(c);
    }
}

void ImportedText::append(const char* utf8, qsizetype size)
{
    append(QString::fromUtf8(utf8, size));
}

void ImportedText::endParagraph()
{
    m_pendingBlank = false;
    m_pendingGap = false;
    if (m_paragraph.isEmpty())
        return;
    if (m_sections.size() >= size_t(ImportLimits::MaxSections))
        throw BookError(QStringLiteral("more than %1 paragraphs: a book holds at most %1 sections")
                            .arg(QLocale(QLocale::English).toString(ImportLimits::MaxSections)));
    Section section;
    section.body = m_paragraph.toUtf8();
    m_paragraph.clear();
    if (!m_label.isEmpty()) {
        section.label = m_label.toUtf8();
        section.hasLabel = true;
    }
    section.markedPage = std::max(m_page, 1);
    m_sections.push_back(std::move(section));
}

void ImportedText::heading(int level, QStringView text)
{
    endParagraph();
    const QString title = collapsed(text);
    if (title.isEmpty())
        return;
    if (level > 3) {
        append(title);
        endParagraph();
        return;
    }
    m_anyHeading = true;
    m_label = title;
}

void ImportedText::pageMark(int number)
{
    // The text before a document's first mark is its first page; a mark at
    // the very start opens page 1 itself.
    if (m_page == 0 && (!m_sections.empty() || !m_paragraph.isEmpty()))
        m_page = 1;
    m_page = number > m_page && number <= 32767 ? number : m_page + 1;
    m_pageMarks = true;
}

std::vector<BookRecord> ImportedText::records() const
{
    if (m_sections.empty())
        throw BookError(QStringLiteral("no text: the book would be empty"));

    // Running length as the sample book is paged: a section begins on the page
    // where its text begins, for a page count that the length gives.
    qint64 total = 0;
    std::vector<qint64> before(m_sections.size());
    for (size_t i = 0; i < m_sections.size(); ++i) {
        before[i] = total;
        total += QUtf8StringView(m_sections[i].body).length();
    }
    const qint64 pages = std::clamp<qint64>((total + CharactersPerPage - 1) / CharactersPerPage, 1, 32767);

    std::vector<BookRecord> records;
    records.reserve(m_sections.size());
    const bool numbered = m_labels == Labels::Headings && !m_anyHeading;
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const Section& section = m_sections[i];
        BookRecord record;
        record.id = qint64(i) + 1;
        record.page = m_pageMarks ? std::min(section.markedPage, 32767) : 1 + pages * before[i] / total;
        record.body = section.body;
        if (numbered)
            record.roman = QByteArray::number(record.id);
        else if (section.hasLabel)
            record.roman = section.label;
        records.push_back(std::move(record));
    }
    return records;
}
