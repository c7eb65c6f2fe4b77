// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small book database in a temporary folder, written through the same
// schema the program reads.

#include <QString>
#include <QTemporaryDir>
#include <vector>

struct FixtureSection {
    int page;
    QString body;
    QString roman; // a null QString stores NULL
    QString note; // a null QString stores NULL
};

class BookFixture {
public:
    explicit BookFixture(const std::vector<FixtureSection>& sections);
    ~BookFixture();
    // A book of `count` sections: section i (from 1) has the body
    // "Section i text.", lies on page (i + 1) / 2, and carries the label
    // "(i + 4) / 5" (so labels "1".."n" in runs of five).
    static std::vector<FixtureSection> numbered(int count);

    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    // The note stored in the file for a section, read afresh.
    QString storedNote(int id) const;
    // Makes the book unwritable, for root too (see Unwritable.h). False when
    // this file system cannot do it.
    bool setReadOnly(bool readOnly);

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_readOnly = false;
};
