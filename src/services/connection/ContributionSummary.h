#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QTimeZone>

// The figures of a GitHub contribution calendar as of one moment in one time zone: today, the
// last seven days, the current streak and one count per calendar day for the heat map. Days are
// the service's "yyyy-MM-dd" texts, compared as texts with the local day of the moment.
struct ContributionSummary
{
    // The furthest back the streak looks: today and 366 days before it.
    static constexpr int streakReach = 366;

    qint64 today = 0;
    qint64 lastSevenDays = 0;
    int streak = 0;
    // Every day of the calendar, oldest first; a day listed twice counts with its last count.
    QList<double> daily;

    // Throws DomainError for a day without a date of that form or with a count that is not a
    // whole number from 0 to below 2^63; the first bad day ends the reading.
    static ContributionSummary decode(const QJsonArray &weeks, const QDateTime &now, const QTimeZone &zone);
};
