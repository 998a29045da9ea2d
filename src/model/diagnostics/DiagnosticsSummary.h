#pragma once

#include "model/common/BuildInfo.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

struct DockConfiguration;

// The summary a user exports for troubleshooting: the version, the system, how many profiles and
// which widget kinds the configuration holds, a few look and layout settings, the displays,
// whether window control is granted and the catalog's size. From a widget only its kind enters
// it: no identifier, title or option, so no service address, account or credential.
namespace DiagnosticsSummary {

inline constexpr char suggestedName[] = "Halvorn-Diagnostics.json";

// What the summary takes from outside the configuration, read when it is built.
struct Facts
{
    QString appVersion;
    QString osVersion;
    int displayCount = 0;
    bool accessibilityGranted = false;
};

// The build's short version, or "development" when it has none or it is not text.
QString appVersion(const BuildInfo &build);

// The ten members, from the configuration as it stands.
QJsonObject summary(const DockConfiguration &configuration, const Facts &facts);

// Pretty-printed JSON with sorted keys.
QByteArray json(const QJsonObject &summary);

} // namespace DiagnosticsSummary
