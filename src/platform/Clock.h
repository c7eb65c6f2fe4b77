// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Today's date, settable in tests.

#include <QDate>

// Supplies today's date through an interface, so that code given a Clock works alike with the
// system's date, read afresh on each call, and a fixed one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
};

class SystemClock final : public Clock {
public:
    QDate today() const override { return QDate::currentDate(); }
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(QDate date)
        : m_date(date)
    {
    }
    QDate today() const override { return m_date; }
    void setToday(QDate date) { m_date = date; }

private:
    QDate m_date;
};
