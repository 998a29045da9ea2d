/*
 * Reads a widget's text options as numbers, lists the options that change while widgets run, and
 * converts widgets to and from JSON. Options travel as a plain map of text, so a new option needs
 * no change in the conversion code.
 */
#include "model/configuration/DockWidget.h"

#include "model/common/JsonReader.h"
#include "model/common/JsonWriter.h"
#include "model/common/LocaleFreeNumber.h"
#include "model/configuration/WidgetOption.h"

#include <cmath>

// A missing key is handled like unparsable text and gives the fallback. The range is not checked:
// with a fallback of 5, a stored -3 comes back as -3.
double DockWidget::number(const QString &key, double fallback) const
{
    const std::optional<double> value = parseLocaleFreeNumber(options.value(key));
    if (!value || !std::isfinite(*value)) {
        return fallback;
    }
    return *value;
}

const QStringList &DockWidget::volatileOptionKeys()
{
    // LayoutSignature strips these keys before comparing. A key rewritten at run time but absent
    // here would make each rewrite look like a layout change; a listed key that did affect the
    // layout would have its changes missed.
    static const QStringList keys = {
        WidgetOption::deadline,
        WidgetOption::remaining,
        WidgetOption::started,
        WidgetOption::elapsed,
        WidgetOption::phase,
        WidgetOption::sessions,
        WidgetOption::lastReminder,
        WidgetOption::glasses,
        WidgetOption::day,
        WidgetOption::lastWallpaperChange,
        WidgetOption::standingMinutes,
        WidgetOption::text,
        WidgetOption::completedDays,
    };
    return keys;
}

DockWidget DockWidget::fromJson(const QJsonObject &object)
{
    using namespace JsonReader;
    // All four members go through required(), title and options too, so the writers put them out
    // even when empty.
    DockWidget widget;
    widget.id = uuid(required(object, QStringLiteral("id")), QStringLiteral("id"));
    widget.kind = string(required(object, QStringLiteral("kind")), QStringLiteral("kind"));
    widget.title = string(required(object, QStringLiteral("title")), QStringLiteral("title"));
    widget.options = stringMap(required(object, QStringLiteral("options")), QStringLiteral("options"));
    return widget;
}

QJsonObject DockWidget::toJson() const
{
    QJsonObject optionsObject;
    for (auto it = options.begin(); it != options.end(); ++it) {
        optionsObject.insert(it.key(), it.value());
    }
    return QJsonObject {
        { QStringLiteral("id"), JsonReader::uuidText(id) },
        { QStringLiteral("kind"), kind },
        { QStringLiteral("title"), title },
        { QStringLiteral("options"), optionsObject },
    };
}

void DockWidget::writeJson(JsonWriter::Stream &out) const
{
    JsonWriter::Members members {
        { u"id", [&] { out.string(JsonReader::uuidText(id)); } },
        { u"kind", [&] { out.string(kind); } },
        { u"title", [&] { out.string(title); } },
        { u"options", [&] { out.stringMap(options); } },
    };
    out.object(members);
}
