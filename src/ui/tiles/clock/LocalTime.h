#pragma once

#include <QDateTime>
#include <QTime>

// This computer's time of day at an instant, for faces drawn every second. Converting through
// the C library makes it look at the system's zone file again on every call; here the offset
// from UTC is worked out once for the whole minute that holds the instant and kept. Zone changes
// fall on whole minutes; a minute whose two ends disagree holds one all the same (a zone of old),
// and is converted instant by instant. Any thread.
namespace LocalTime {

// Invalid for an invalid instant.
QTime timeOfDay(const QDateTime &instant);

// The system's zone changed: every thread works its offsets out afresh. A change of the TZ
// variable is seen without it.
void forget();

} // namespace LocalTime
