// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the feast calendar: the date of a feast in a given year, the item
// the wizard lists for it, and which feast is the coming one on a given day.

#include <QDate>
#include <QList>
#include <QString>

struct FeastCalendarRow;

// "March 21" as that day of `year`; an invalid date for text that is not an
// English month name and a day of it.
QDate feastDateIn(const QString& date, int year);

// "Splendor (March 21)".
QString feastItemText(const FeastCalendarRow& row);

// The index (row - 1) of the feast that falls today or within the next 18
// days of this calendar year; Loftiness, the last row, when none does.
int comingFeastIndex(const QList<FeastCalendarRow>& calendar, QDate today);
