/*
 * Converts a to-do entry from and to JSON, reading all three members through the required-member
 * helpers. toJson() and writeJson() list the same keys and values separately, so a new field has
 * to be added to both and to fromJson().
 */
#include "model/configuration/TodoItem.h"

#include "model/common/JsonReader.h"
#include "model/common/JsonWriter.h"

TodoItem TodoItem::fromJson(const QJsonObject &object)
{
    using namespace JsonReader;
    TodoItem item;
    item.id = uuid(required(object, QStringLiteral("id")), QStringLiteral("id"));
    item.text = string(required(object, QStringLiteral("text")), QStringLiteral("text"));
    item.completed = boolean(required(object, QStringLiteral("completed")), QStringLiteral("completed"));
    return item;
}

QJsonObject TodoItem::toJson() const
{
    return QJsonObject {
        { QStringLiteral("id"), JsonReader::uuidText(id) },
        { QStringLiteral("text"), text },
        { QStringLiteral("completed"), completed },
    };
}

void TodoItem::writeJson(JsonWriter::Stream &out) const
{
    // The lambdas capture by reference, so they have to run while this entry and the stream are
    // alive.
    JsonWriter::Members members {
        { u"id", [&] { out.string(JsonReader::uuidText(id)); } },
        { u"text", [&] { out.string(text); } },
        { u"completed", [&] { out.boolean(completed); } },
    };
    out.object(members);
}
