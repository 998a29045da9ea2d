#include "model/diagnostics/DiagnosticsSummary.h"

#include "model/common/JsonWriter.h"

#include <QJsonObject>

namespace DiagnosticsSummary {

QByteArray json(const Facts &facts)
{
    return JsonWriter::write(QJsonObject {
        { QStringLiteral("version"), facts.version },
        { QStringLiteral("platform"), facts.platform },
        { QStringLiteral("windowSystem"), facts.windowSystem },
        { QStringLiteral("displays"), facts.displays },
    });
}

} // namespace DiagnosticsSummary
