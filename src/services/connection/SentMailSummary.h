#pragma once

#include "services/connection/RemoteValue.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QTimeZone>

// The counts of a month's sent e-mails as of one moment in one time zone: sent today, sent this
// month, delivered, and the first of them as rows. Scheduled, queued and cancelled e-mails are
// not sent yet and count nowhere; an e-mail listed twice counts once.
struct SentMailSummary
{
    static constexpr int rowCap = 20;

    int today = 0;
    int month = 0;
    int delivered = 0;
    QList<ServiceRow> rows;

    // `dashboard` is the service's web host for the rows' links. Throws DomainError when any
    // e-mail lacks its id, creation time or last event, also one outside the month.
    static SentMailSummary decode(const QJsonArray &emails, const QDateTime &now, const QTimeZone &zone,
                                  const QString &dashboard);
};
