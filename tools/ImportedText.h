// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every importer of documents and scripture hands on: paragraphs (or
// verses) as plain UTF-8 text with their labels and page marks, turned into a
// book's records in one place so that all sources number, label and page
// their sections alike.

#include "BookRecord.h"

#include <QByteArray>
#include <QString>
#include <vector>

// The limits that keep a hostile input from taking the machine.
namespace ImportLimits {
constexpr qint64 MaxInputBytes = 256ll << 20; // a file read whole, or a container's part
constexpr qint64 MaxExpandedBytes = 512ll << 20; // all parts of one container together
constexpr int MaxContainerEntries = 20000;
constexpr int MaxSections = 32767; // record IDs are 16-bit in the program
}

class ImportedText {
public:
    enum class Labels {
        Headings, // a document: the heading a paragraph stands under; numbers without headings
        Given, // scripture: each section names its own label
    };
    explicit ImportedText(Labels labels = Labels::Headings)
        : m_labels(labels)
    {
    }

    // Text of the paragraph in progress; runs of white space become one blank.
    void append(QStringView text);
    void append(const char* utf8, qsizetype size);
    void appendBlank() { m_pendingBlank = !m_paragraph.isEmpty(); }
    // Markup left out stood here, a footnote between "God" and "created":
    // the text on either side is two words unless punctuation parts or
    // joins them already.
    void appendGap() { m_pendingGap = !m_paragraph.isEmpty(); }
    // Ends the paragraph in progress, if it holds anything but blanks.
    void endParagraph();
    // A heading of level 1 to 3 labels the paragraphs after it; deeper ones
    // are paragraphs of their own.
    void heading(int level, QStringView text);
    // Scripture: the label of the sections that follow.
    void setLabel(const QString& label) { m_label = label; }
    // A page of the source begins here; with its number, where the source
    // numbers its pages (a number that does not go forward counts on).
    void pageMark(int number = 0);

    bool hasPageMarks() const { return m_pageMarks; }
    int paragraphs() const { return int(m_sections.size()); }

    // The book's records: IDs 1, 2, 3 …; pages from the page marks, else by
    // running length. Throws BookError for an empty or oversized book.
    std::vector<BookRecord> records() const;

    // Characters of running text per page where a source has no pages.
    static constexpr int CharactersPerPage = 2000;

private:
    struct Section {
        QByteArray body;
        QByteArray label;
        bool hasLabel = false;
        int markedPage = 1;
    };
    Labels m_labels;
    QString m_paragraph;
    bool m_pendingBlank = false;
    bool m_pendingGap = false;
    QString m_label;
    bool m_anyHeading = false;
    bool m_pageMarks = false;
    int m_page = 0; // page marks seen, counted as the source's pages
    std::vector<Section> m_sections;
};
