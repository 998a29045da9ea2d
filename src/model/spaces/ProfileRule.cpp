/*
 * Converts a rule to and from JSON, with one reader and two writers. toJson builds an object in
 * memory, while writeJson sends the same members to a stream. The three functions each spell out
 * the member names, so a member added or renamed in one has to change in the others too.
 */
#include "model/spaces/ProfileRule.h"

#include "model/common/DisplayText.h"
#include "model/common/JsonReader.h"
#include "model/common/JsonWriter.h"

#include <QJsonArray>

QString toString(ProfileRule::Trigger trigger)
{
    // Every value but schedule gives "focus", so a new trigger needs its own case here as well as
    // in fromJson, which accepts just these two spellings.
    return trigger == ProfileRule::Trigger::schedule ? QStringLiteral("schedule") : QStringLiteral("focus");
}

QList<qint64> ProfileRule::everyDay()
{
    // Built once, on the first call; callers get a copy by value and can change it without
    // affecting later calls.
    static const QList<qint64> days { 1, 2, 3, 4, 5, 6, 7 };
    return days;
}

ProfileRule ProfileRule::fromJson(const QJsonObject &object)
{
    using namespace JsonReader;
    ProfileRule rule;
    rule.id = uuid(required(object, QStringLiteral("id")), QStringLiteral("id"));
    rule.profileID = uuid(required(object, QStringLiteral("profileID")), QStringLiteral("profileID"));
    const QString trigger = string(required(object, QStringLiteral("trigger")), QStringLiteral("trigger"));
    if (trigger == QLatin1String("schedule")) {
        rule.trigger = Trigger::schedule;
    } else if (trigger == QLatin1String("focus")) {
        rule.trigger = Trigger::focus;
    } else {
        // An unknown trigger fails the whole rule instead of falling back to the default,
        // schedule.
        throw DecodingError(QStringLiteral("%1 is not a rule trigger.").arg(DisplayText::quoted(trigger)));
    }
    rule.enabled = boolean(required(object, QStringLiteral("enabled")), QStringLiteral("enabled"));
    // A new rule starts with all seven days from its member initialiser. Without clearing them, a
    // file holding only day 2 would yield 1 to 7 and then 2, and the rule would match on every
    // day.
    rule.days.clear();
    for (const QJsonValue &day : array(required(object, QStringLiteral("days")), QStringLiteral("days"))) {
        rule.days.append(integer(day, QStringLiteral("days")));
    }
    rule.startMinutes
        = integer(required(object, QStringLiteral("startMinutes")), QStringLiteral("startMinutes"));
    rule.endMinutes = integer(required(object, QStringLiteral("endMinutes")), QStringLiteral("endMinutes"));
    // The one member that may be absent; the identifier then stays unset, which differs from an
    // empty string.
    if (const auto focus = optional(object, QStringLiteral("focusIdentifier"))) {
        rule.focusIdentifier = string(*focus, QStringLiteral("focusIdentifier"));
    }
    return rule;
}

QJsonObject ProfileRule::toJson() const
{
    QJsonArray dayArray;
    for (const qint64 day : days) {
        dayArray.append(day);
    }
    QJsonObject object {
        { QStringLiteral("id"), JsonReader::uuidText(id) },
        { QStringLiteral("profileID"), JsonReader::uuidText(profileID) },
        { QStringLiteral("trigger"), toString(trigger) },
        { QStringLiteral("enabled"), enabled },
        { QStringLiteral("days"), dayArray },
        { QStringLiteral("startMinutes"), startMinutes },
        { QStringLiteral("endMinutes"), endMinutes },
    };
    // Left out when unset, not written as null. An identifier that is set but empty is still
    // written, so the difference survives a round trip.
    if (focusIdentifier) {
        object.insert(QStringLiteral("focusIdentifier"), *focusIdentifier);
    }
    return object;
}

void ProfileRule::writeJson(JsonWriter::Stream &out) const
{
    // Each key is paired with a function that holds `out` by reference and reads this rule through
    // its pointer, so the list must not outlive this call.
    JsonWriter::Members members {
        { u"id", [&] { out.string(JsonReader::uuidText(id)); } },
        { u"profileID", [&] { out.string(JsonReader::uuidText(profileID)); } },
        { u"trigger", [&] { out.string(toString(trigger)); } },
        { u"enabled", [&] { out.boolean(enabled); } },
        { u"days", [&] { out.array(days, [&out](qint64 day) { out.integer(day); }); } },
        { u"startMinutes", [&] { out.integer(startMinutes); } },
        { u"endMinutes", [&] { out.integer(endMinutes); } },
    };
    if (focusIdentifier) {
        members.append({ u"focusIdentifier", [&] { out.string(*focusIdentifier); } });
    }
    out.object(members);
}
