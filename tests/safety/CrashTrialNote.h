// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The notes of the crash trials: the n-th write goes to section 1 or 2 in
// turn, and each text is long enough to span several pages of the book file,
// so a torn write could not pass for a whole one.

#include <QString>

namespace CrashTrialNote {
inline int sectionOf(int n)
{
    return n % 2 == 1 ? 1 : 2;
}
// The text typed without a pause: its first n characters.
inline QString typed(int n)
{
    static const QString words = QStringLiteral("typing on and on without a single pause ");
    QString text;
    for (int i = 0; i < n; ++i)
        text += words[i % words.size()];
    return text;
}
inline QString text(int n)
{
    return QStringLiteral("Trial note %1: ").arg(n) + QString(6000 + (n * 37) % 5000, QChar(u'a' + n % 26))
        + QStringLiteral(" (end of note %1)").arg(n);
}
}
