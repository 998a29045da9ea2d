#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// Links to online meetings in the texts of calendar events. Pure; any thread.
namespace MeetingLink {

// The hosts of the meeting services, in lower case. A link counts when its host is one of them
// or ends with a full stop and one of them.
const QStringList &hosts();

// The first link in the text, in reading order, that is an https or http link to a meeting
// host; nothing when there is none. Bare links such as "meet.google.com/abc" count as http.
std::optional<QUrl> find(const QString &text);

// An event's meeting link: the first one in its own link, its location and its notes, in this
// order.
std::optional<QUrl> ofEvent(const std::optional<QUrl> &url, const QString &location, const QString &notes);

// What joining opens for a link: the https form of an https or http link to a meeting host,
// nothing for any other link. Event texts come from other people, so they never choose
// anything but a meeting page.
std::optional<QUrl> joinable(const QUrl &link);

} // namespace MeetingLink
