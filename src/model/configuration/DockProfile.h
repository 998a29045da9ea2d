#pragma once

#include "model/configuration/DockWidget.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

// A named set of widgets, in dock order.
struct DockProfile
{
    QUuid id;
    QString name;
    QList<DockWidget> widgets;

    bool operator==(const DockProfile &) const = default;

    // A new "Everyday" profile with the seven starter widgets, new ids on every call.
    static DockProfile initial();

    static DockProfile fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    // The object of toJson(), written straight into the stream.
    void writeJson(JsonWriter::Stream &out) const;
};
