#pragma once

#include <QtGlobal>

// The C library's conversions between an instant and the local clock (mktime, localtime_r),
// counted when the main thread makes them. Each reads the system's time zone again, a look at
// /etc/localtime under the library's one lock that every thread takes for it, so a count that
// grows with a list's length is work the main thread does for each item. A test program that
// lists LocalTimeCalls.cpp among its sources counts every such call, Qt's included.
namespace LocalTimeCalls {

qint64 onMainThread();

} // namespace LocalTimeCalls
