#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace JsonWriter {
class Stream;
}

// A rule that makes a profile active on some weekdays between two minutes of the day.
struct ProfileRule
{
    enum class Trigger
    {
        schedule,
        focus
    };

    QUuid id = QUuid::createUuid();
    QUuid profileID;
    Trigger trigger = Trigger::schedule;
    bool enabled = true;
    // Weekday numbers of the user's calendar, 1 (Sunday) to 7 (Saturday). The numbers are
    // whatever the file holds: one outside the week never matches.
    QList<qint64> days = everyDay();
    // Minutes of the day; a window beyond the day never opens.
    qint64 startMinutes = 0;
    // This minute itself no longer matches.
    qint64 endMinutes = 0;
    std::optional<QString> focusIdentifier;

    bool operator==(const ProfileRule &) const = default;

    // The seven weekday numbers, 1 to 7.
    static QList<qint64> everyDay();

    static ProfileRule fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    // The object of toJson(), written straight into the stream.
    void writeJson(JsonWriter::Stream &out) const;
};

QString toString(ProfileRule::Trigger trigger);
