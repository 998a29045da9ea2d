#pragma once

#include "services/connection/RemoteValue.h"
#include "services/usage/UsageWindow.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>

// The rate limits that the Codex tool's app server reports, as usage windows and the value of a
// Codex widget. Failures throw DomainError with the sentence the widget shows. Pure; any thread.
namespace CodexUsageData {

// The windows of each limit (by limit id, in order of the ids), primary before secondary.
QList<UsageWindow> windows(const QJsonValue &result);

// The usage summary of those windows, stamped `now`.
RemoteValue value(const QJsonValue &result, const QDateTime &now);

} // namespace CodexUsageData
