// SPDX-License-Identifier: GPL-3.0-or-later
#include "FeastProgramme.h"

#include "Prompter.h"
#include "TextCut.h"

namespace {
// Turns a topic into the query behind the selection list, a section into a writing, and the
// writings into one file. Breaks inside a body stay as they are until quotedItem makes them CR LF.
const QString kCrLf = QStringLiteral("\r\n");
constexpr int kItemBodyLength = 70;

// A writing's body may carry line breaks of any kind; the file has CR LF only.
QString withCrLf(QString text)
{
    // CR LF shrinks to LF first; otherwise the next step would make two breaks of one.
    text.replace(kCrLf, QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), kCrLf);
    return text;
}

QString quotedItem(const QString& text)
{
    return QLatin1Char('"') + withCrLf(text) + QLatin1Char('"') + kCrLf;
}
}

QString feastTopicSource(const QString& topic)
{
    QString pattern = QLatin1Char('*') + topic + QLatin1Char('*');
    // The topic God's gives LIKE '*God''s*'; a single quote would end the literal early.
    pattern.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '") + pattern + QLatin1Char('\'');
}

QString feastSelectItem(int page, const QString& body)
{
    // The dots follow even a body shorter than 70 characters.
    return QStringLiteral("Page: ") + QString::number(page) + QStringLiteral("    ")
        + firstCharacters(QStringView(body).trimmed(), kItemBodyLength).toString() + QStringLiteral("...");
}

QString feastWritingText(
    const QString& community, const QString& feastItem, const QString& roman, const QString& body, int page)
{
    return community + QStringLiteral("  -  The Feast of ") + feastItem + kCrLf + kCrLf + roman.trimmed()
        + QStringLiteral("  ") + body + kCrLf + kCrLf + kTitle + QStringLiteral(" p.")
        + QString::number(page);
}

QString feastProgrammeFile(const QStringList& writings)
{
    QString file;
    // The breaks around the marker keep its quotes off its line; the last writing gets a marker
    // too.
    for (const QString& writing : writings)
        file += quotedItem(writing) + quotedItem(kCrLf + kPageBreakMarker + kCrLf);
    return file;
}
