#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// How long ago (or how far ahead) a date lies from now, in words of the locale: a number and
// the full name of the largest unit that fits ("2 minutes ago", "in 3 days"). Spelled out by
// ICU.
namespace RelativeTime {

QString describe(const QDateTime &date, const QDateTime &now, const QLocale &locale);

} // namespace RelativeTime
