#pragma once

#include "model/configuration/DockWidget.h"
#include "services/connection/RemoteValue.h"
#include "services/connection/ServiceContext.h"

#include <QJsonObject>
#include <QString>
#include <qcoro/qcorotask.h>

// The unique visitors of one Plausible site over the last seven days, and their daily series
// for the chart: two queries, one after the other, to the site's Stats API.
namespace PlausibleReader {

// The query bodies for the site as the user entered it: the daily series, and the total.
QJsonObject seriesQuery(const QString &site);
QJsonObject totalQuery(const QString &site);

// Reads the configured widget ("endpoint" and "site") with the Stats API key. The total query
// is sent only once the series has been read, and not at all once the refresh was cancelled.
QCoro::Task<RemoteValue> read(DockWidget widget, QString key, ServiceContext context);

} // namespace PlausibleReader
