#pragma once

#include <QByteArray>
#include <QLocale>

// The ICU locale id ("de_DE", "sr_Latn_RS") that formats as the given QLocale does. Qt's C
// locale is English with fixed, POSIX-style conventions, which ICU calls en_US_POSIX.
QByteArray icuLocaleId(const QLocale &locale);
