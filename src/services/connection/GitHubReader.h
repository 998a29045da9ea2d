#pragma once

#include "model/configuration/DockWidget.h"
#include "services/connection/RemoteValue.h"
#include "services/connection/ServiceContext.h"

#include <QJsonObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The GitHub widgets: unread notifications with their list, one repository figure, the overview
// of notifications, open pull requests and stars, and the contribution calendar.
namespace GitHubReader {

inline constexpr int pageSize = 100;
// At most 2,000 notifications are counted in one reading.
inline constexpr int pageCap = 20;
inline constexpr int rowCap = 30;

// The GraphQL bodies: a user's contribution calendar, and the viewer's open pull requests.
QJsonObject contributionQuery(const QString &login);
QJsonObject openPullRequestQuery();

// Reads the configured widget ("endpoint", "field", "username", "repository"); the token is
// sent as a bearer credential when there is one. Requests go one after another.
QCoro::Task<RemoteValue> read(DockWidget widget, std::optional<QString> token, ServiceContext context);

} // namespace GitHubReader
