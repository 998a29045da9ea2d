#pragma once

#include "model/common/UserLocale.h"

#include <QLocale>
#include <QString>
#include <QTime>

// A time of day as hours and minutes in the locale's short style. Qt's short format of some
// locales carries seconds ("HH:mm:ss" in the C locale that a C.UTF-8 session gets); a line that
// says when something happened or happens next never needs them.
namespace ShortTime {

// The locale's short time format without its seconds (and fractions of them), with the
// separator that led to them.
QString format(const QLocale &locale);

QString text(const QTime &time, const QLocale &locale = UserLocale::of(UserLocale::Category::time));

} // namespace ShortTime
