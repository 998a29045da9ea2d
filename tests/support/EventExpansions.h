#pragma once

#include <QtGlobal>

// The calendar service library's work on a calendar's occurrences: its reads of them
// (e_cal_client_generate_instances, one a calendar for each read of the events), and the
// expansions of each event's occurrences that such a read makes (e_cal_recur_generate_instances_sync),
// counted where they run. A hundred events that repeat hourly cost seconds of expansions. A test
// program that lists EventExpansions.cpp among its sources counts every call, through the
// library the calendar module loaded.
namespace EventExpansions {

qint64 reads();
qint64 onMainThread();
// On any thread: none at all means the count does not reach the library's calls.
qint64 everywhere();

} // namespace EventExpansions
