// SPDX-License-Identifier: GPL-3.0-or-later
#include "FeastCalendar.h"

#include "AppContext.h"

namespace {
// The calendar's dates are English whatever the desktop's language.
constexpr const char* kMonths[12] = { "January", "February", "March", "April", "May", "June", "July",
    "August", "September", "October", "November", "December" };
// A feast counts as coming from its own day until 18 days before it.
constexpr qint64 kDaysAhead = 18;
}

QDate feastDateIn(const QString& date, int year)
{
    const QStringList parts = date.simplified().split(QLatin1Char(' '));
    if (parts.size() != 2)
        return QDate();
    bool isNumber = false;
    const int day = parts.at(1).toInt(&isNumber);
    if (!isNumber)
        return QDate();
    for (int month = 1; month <= 12; ++month) {
        if (parts.at(0).compare(QLatin1String(kMonths[month - 1]), Qt::CaseInsensitive) == 0)
            return QDate(year, month, day);
    }
    return QDate();
}

QString feastItemText(const FeastCalendarRow& row)
{
    return row.Name + QStringLiteral(" (") + row.Date + QLatin1Char(')');
}

int comingFeastIndex(const QList<FeastCalendarRow>& calendar, QDate today)
{
    for (int index = 0; index < calendar.size(); ++index) {
        const QDate date = feastDateIn(calendar.at(index).Date, today.year());
        if (!date.isValid())
            continue;
        const qint64 days = today.daysTo(date);
        if (days >= 0 && days <= kDaysAhead)
            return index;
    }
    // Only the few days after Dominion that lie more than 18 days before
    // Loftiness come here.
    return int(calendar.size()) - 1;
}
