/*
 * Turns the JSON text built into the program into a map, parsed on the first call and shared by
 * reference with later callers.
 */
#include "model/common/BuildInfo.h"

#include "model/common/BuildInfoResource.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace BuildInfoReader {

const BuildInfo &thisBuild()
{
    static const BuildInfo info = fromJson(QByteArray(BuildInfoResource::json));
    return info;
}

BuildInfo fromJson(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    return document.isObject() ? document.object().toVariantMap() : BuildInfo();
}

} // namespace BuildInfoReader
