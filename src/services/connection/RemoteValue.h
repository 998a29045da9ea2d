#pragma once

#include "services/usage/UsageWindow.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// One entry of a remote value's list.
struct ServiceRow
{
    QString id;
    QString title;
    QString subtitle;
    // The address as written: a parsed URL lower-cases its scheme, and whether a row opens
    // depends on the scheme as the service wrote it.
    std::optional<QString> url;

    bool operator==(const ServiceRow &) const = default;
};

// A labelled figure of a remote value; its label is its identity.
struct ServiceMetric
{
    QString label;
    QString value;

    QString id() const { return label; }
    bool operator==(const ServiceMetric &) const = default;
};

// One input of a provider's connection form.
struct ProviderField
{
    QString key;
    QString label;
    QString placeholder;

    QString id() const { return key; }
};

// The weather part of a remote value.
struct WeatherSnapshot
{
    QString city;
    std::optional<double> wind;
    QString sunrise;
    QString sunset;
    QList<double> highs;
    QList<double> lows;
    QStringList days;
    QList<QPair<QString, double>> hourly;
    std::optional<double> windDirection;
    std::optional<double> windGusts;
    std::optional<double> precipitation;
    std::optional<double> humidity;
    QList<int> codes;
};

// What a connected, weather or usage widget shows: the last reading of that widget.
struct RemoteValue
{
    std::optional<QString> value;
    QString subtitle;
    bool loading = false;
    bool failed = false;
    QString symbol;
    QString detail;
    QList<double> numbers;
    QDateTime updated;
    std::optional<WeatherSnapshot> weather;
    QList<ServiceMetric> metrics;
    QList<ServiceRow> rows;
    QList<UsageWindow> usageWindows;
};
