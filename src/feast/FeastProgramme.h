// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts of the feast programme: the topic search's record source, the
// items of the selection list, one writing of the programme, and the text
// of the programme file that a word processor opens.

#include <QString>
#include <QStringList>

// The line a reader turns into a page break in the word processor.
inline const QString kPageBreakMarker
    = QStringLiteral("---------INSERT PAGE BEARK HERE (HIGHLIGHT THIS LINE AND PRESS CTRL+ENTER)---------");

// The sections whose body contains `topic` anywhere, the topic taken as one
// quoted pattern literal: its wildcards keep their meaning, a quote in it is
// doubled.
QString feastTopicSource(const QString& topic);

// "Page: 12    " and the first 70 characters of the trimmed body, then "...".
QString feastSelectItem(int page, const QString& body);

// One writing: the heading of community and feast, the label and the body,
// and the reference to the title and the page; no line break at its end.
QString feastWritingText(
    const QString& community, const QString& feastItem, const QString& roman, const QString& body, int page);

// The programme file: for each writing, the writing as one quoted item and
// the page-break marker as another. Every line ends in CR LF.
QString feastProgrammeFile(const QStringList& writings);
