/*
 * Turns the raw e-mail list into a month's counts and rows in one pass. Each item must first have
 * its fields, then is skipped if its id was seen before, if it lies outside the month so far or if
 * its state is an unsent one. What remains counts for the month and, where it applies, for today
 * and as delivered. Rows keep the order of the list.
 */
#include "services/connection/SentMailSummary.h"

#include "model/common/DomainError.h"
#include "services/connection/ProviderData.h"

#include <QJsonObject>
#include <QSet>

namespace {

const QSet<QString> &unsentStates()
{
    static const QSet<QString> states { QStringLiteral("scheduled"), QStringLiteral("queued"),
                                        QStringLiteral("canceled"), QStringLiteral("cancelled") };
    return states;
}

// Only the last event is known, so the states that follow a delivery count too. A state in neither
// set, such as "bounced", counts as sent but not as delivered.
const QSet<QString> &deliveredStates()
{
    static const QSet<QString> states { QStringLiteral("delivered"), QStringLiteral("opened"),
                                        QStringLiteral("clicked"), QStringLiteral("complained") };
    return states;
}

std::optional<QString> dashboardPage(const QString &dashboard, const QString &id)
{
    try {
        return ProviderData::withPath(QUrl(dashboard), { QStringLiteral("emails"), id }).toString();
    } catch (const DomainError &) {
        // An id that cannot be a path piece ("..") gets no link.
        return std::nullopt;
    }
}

} // namespace

SentMailSummary SentMailSummary::decode(const QJsonArray &emails, const QDateTime &now, const QTimeZone &zone,
                                        const QString &dashboard)
{
    const QDate today = now.toTimeZone(zone).date();
    // Where a change of time skips midnight, the day starts at the first instant it has.
    const QDateTime monthStart = QDate(today.year(), today.month(), 1).startOfDay(zone);
    const QDateTime dayStart = today.startOfDay(zone);

    SentMailSummary summary;
    QSet<QString> seen;
    for (const QJsonValue &item : emails) {
        const QJsonObject email = item.toObject();
        const QJsonValue id = email.value(QLatin1String("id"));
        const QJsonValue created = email.value(QLatin1String("created_at"));
        const QJsonValue event = email.value(QLatin1String("last_event"));
        const std::optional<QDateTime> sent
            = created.isString() ? ProviderData::date(created.toString()) : std::nullopt;
        // An item that is not an object reads as an empty one and is refused here as well.
        if (!id.isString() || !sent || !event.isString()) {
            throw DomainError::invalid(QStringLiteral("Resend returned an incomplete email summary."));
        }
        // The first listing decides, even if it is then left out as queued.
        if (seen.contains(id.toString())) {
            continue;
        }
        seen.insert(id.toString());
        // Both ends are inclusive: an e-mail sent exactly at the month's start or exactly now
        // counts.
        if (*sent < monthStart || *sent > now || unsentStates().contains(event.toString())) {
            continue;
        }
        ++summary.month;
        if (*sent >= dayStart) {
            ++summary.today;
        }
        if (deliveredStates().contains(event.toString())) {
            ++summary.delivered;
        }
        // Only the rows stop at the cap; counting goes on for the rest of the list.
        if (summary.rows.size() < rowCap) {
            const QJsonValue subject = email.value(QLatin1String("subject"));
            // A missing subject becomes "Email", but an empty text stays empty.
            summary.rows.append(
                { id.toString(), subject.isString() ? subject.toString() : QStringLiteral("Email"),
                  ProviderData::capitalised(event.toString()), dashboardPage(dashboard, id.toString()) });
        }
    }
    return summary;
}
