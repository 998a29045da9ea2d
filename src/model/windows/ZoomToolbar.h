#pragma once

#include <QList>
#include <QString>
#include <optional>

// The four controls of Zoom's meeting toolbar, in the order every view lists them.
enum class ZoomAction { microphone, video, share, leave };

namespace ZoomToolbar {

// Every action, in order.
QList<ZoomAction> all();
// "microphone", "video", "share", "leave"; nothing for any other text.
QString toString(ZoomAction action);
std::optional<ZoomAction> fromString(const QString &text);

// Limits of one walk over Zoom's accessibility tree.
inline constexpr int windowLimit = 10;
inline constexpr int elementLimit = 600;
inline constexpr int queueLimit = 1200;
inline constexpr int deadlineMs = 1500;
// How long one request to Zoom may take.
inline constexpr int requestTimeoutMs = 50;

} // namespace ZoomToolbar

// What Zoom's English control texts mean. Only whole labels count: a text that merely starts
// with or contains one does not.
namespace ZoomLabels {

// The action a control's label stands for: trimmed of white space at both ends and compared
// without regard to case.
std::optional<ZoomAction> action(const QString &label);
// The count of "Participants (12)", with or without the space, up to six digits.
std::optional<int> participants(const QString &label);
// The time of "Meeting duration: 12:34" or "Elapsed time: 1:02:03": minutes and seconds, or
// hours, minutes and seconds, with at most three leading digits.
std::optional<QString> duration(const QString &label);

} // namespace ZoomLabels
