/*
 * Builds the starter profile and converts profiles to and from JSON. Each widget's own members are
 * left to DockWidget, while the list order is kept both ways because it is the dock order. A
 * member added to the profile has to be added to the reader and to both writers, which are meant
 * to describe the same object.
 */
#include "model/configuration/DockProfile.h"

#include "model/common/JsonReader.h"
#include "model/common/JsonWriter.h"

#include <QJsonArray>

DockProfile DockProfile::initial()
{
    DockProfile profile;
    profile.id = QUuid::createUuid();
    profile.name = QStringLiteral("Everyday");
    for (const char *kind : { "applications", "digitalClock", "analogClassicLight", "weatherCurrent", "cpu",
                              "ram", "systemQuickToggles" }) {
        // Title and options start empty; the fresh ids matter because validation rejects a widget
        // id that repeats anywhere in the configuration.
        profile.widgets.append(DockWidget { QUuid::createUuid(), QString::fromLatin1(kind), {}, {} });
    }
    return profile;
}

DockProfile DockProfile::fromJson(const QJsonObject &object)
{
    using namespace JsonReader;
    DockProfile profile;
    profile.id = uuid(required(object, QStringLiteral("id")), QStringLiteral("id"));
    profile.name = string(required(object, QStringLiteral("name")), QStringLiteral("name"));
    const QJsonArray widgets = array(required(object, QStringLiteral("widgets")), QStringLiteral("widgets"));
    profile.widgets.reserve(widgets.size());
    for (const QJsonValue &widget : widgets) {
        // The qualified name is needed because the parameter called object hides the reader
        // function of that name.
        profile.widgets.append(DockWidget::fromJson(JsonReader::object(widget, QStringLiteral("widgets"))));
    }
    return profile;
}

QJsonObject DockProfile::toJson() const
{
    QJsonArray widgetArray;
    for (const DockWidget &widget : widgets) {
        widgetArray.append(widget.toJson());
    }
    return QJsonObject {
        { QStringLiteral("id"), JsonReader::uuidText(id) },
        { QStringLiteral("name"), name },
        { QStringLiteral("widgets"), widgetArray },
    };
}

void DockProfile::writeJson(JsonWriter::Stream &out) const
{
    // The callbacks capture this profile and the stream by reference, so the list must not outlive
    // this call.
    JsonWriter::Members members {
        { u"id", [&] { out.string(JsonReader::uuidText(id)); } },
        { u"name", [&] { out.string(name); } },
        { u"widgets",
          [&] { out.array(widgets, [&out](const DockWidget &widget) { widget.writeJson(out); }); } },
    };
    out.object(members);
}
