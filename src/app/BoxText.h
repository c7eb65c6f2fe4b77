// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A plain text box's text as the reader typed it, and in the form the book
// holds. Qt's plain text of a box turns each no-break space into a blank,
// which would change a note (French puts one inside « »); its raw text keeps
// them, with the line breaks as Unicode separators, made LF here.

#include <QPlainTextEdit>
#include <QString>
#include <QTextDocument>

inline QString boxText(const QPlainTextEdit& box)
{
    QString text = box.document()->toRawText();
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
    }
    return text;
}

// The book's lines end with CR LF; a box holds one LF per break, and is
// given LF alone.
inline QString withCrLf(QString boxed)
{
    return boxed.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}
inline QString forBox(QString stored)
{
    return stored.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}
