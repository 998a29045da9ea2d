#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

namespace JsonWriter {
class Stream;
}

// One entry of the to-do list.
struct TodoItem
{
    QUuid id;
    QString text;
    bool completed = false;

    bool operator==(const TodoItem &) const = default;

    static TodoItem fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    // The object of toJson(), written straight into the stream.
    void writeJson(JsonWriter::Stream &out) const;
};
