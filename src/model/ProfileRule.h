#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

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
    // Weekday numbers of the user's calendar, 1 (Sunday) to 7 (Saturday).
    QList<int> days = { 1, 2, 3, 4, 5, 6, 7 };
    int startMinutes = 0;
    // This minute itself no longer matches.
    int endMinutes = 0;
    std::optional<QString> focusIdentifier;

    bool operator==(const ProfileRule &) const = default;

    static ProfileRule fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

QString toString(ProfileRule::Trigger trigger);
