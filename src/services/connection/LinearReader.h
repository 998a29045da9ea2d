#pragma once

#include "model/configuration/DockWidget.h"
#include "services/connection/RemoteValue.h"
#include "services/connection/ServiceContext.h"

#include <QJsonObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The Linear widgets: the active issues assigned to the key's owner, how many of them are
// overdue, and the first of them as a list. Issues are read 100 per request through the page
// cursor, at most 20 pages.
namespace LinearReader {

inline constexpr int pageCap = 20;
inline constexpr int rowCap = 30;

// The request body of one page; the first page has no cursor.
QJsonObject query(const std::optional<QString> &after);

// Reads the configured widget ("endpoint") with the personal API key, sent as it is.
QCoro::Task<RemoteValue> read(DockWidget widget, QString key, ServiceContext context);

} // namespace LinearReader
