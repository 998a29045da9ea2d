/*
 * Gathers facts about the program, the system and the dock into one JSON object, which json() then
 * turns into bytes. Of each widget only the kind is taken, so its options and the to-do texts stay
 * out of the summary. The version comes from the given facts; summary() does not call appVersion()
 * itself.
 */
#include "model/diagnostics/DiagnosticsSummary.h"

#include "model/catalog/Catalog.h"
#include "model/common/JsonWriter.h"
#include "model/configuration/DockConfiguration.h"

#include <QJsonArray>

namespace DiagnosticsSummary {

QString appVersion(const BuildInfo &build)
{
    const QVariant version = build.value(BuildInfoKey::shortVersion);
    // An entry that is missing or not text counts as a development build.
    return version.typeId() == QMetaType::QString ? version.toString() : QStringLiteral("development");
}

QJsonObject summary(const DockConfiguration &configuration, const Facts &facts)
{
    QJsonArray kinds;
    // Kinds follow profile and widget order, and repeats are kept, so the array has one entry per
    // widget.
    for (const DockProfile &profile : configuration.profiles) {
        for (const DockWidget &widget : profile.widgets) {
            kinds.append(widget.kind);
        }
    }
    return QJsonObject {
        { QStringLiteral("appVersion"), facts.appVersion },
        { QStringLiteral("osVersion"), facts.osVersion },
        { QStringLiteral("profileCount"), int(configuration.profiles.size()) },
        { QStringLiteral("widgetKinds"), kinds },
        { QStringLiteral("layout"), toString(configuration.layout) },
        { QStringLiteral("appearance"), configuration.appAppearance },
        { QStringLiteral("dockStyle"), configuration.style },
        { QStringLiteral("displayCount"), facts.displayCount },
        { QStringLiteral("accessibilityGranted"), facts.accessibilityGranted },
        { QStringLiteral("catalogEntries"), int(Catalog::items().size()) },
    };
}

QByteArray json(const QJsonObject &summary)
{
    // An EncodingError from the writer is not caught here and reaches the caller.
    return JsonWriter::write(summary);
}

} // namespace DiagnosticsSummary
