#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <unicode/unum.h>

// The ICU locale id ("de_DE", "sr_Latn_RS") that formats as the given QLocale does. Qt's C
// locale is English with fixed, POSIX-style conventions, which ICU calls en_US_POSIX.
QByteArray icuLocaleId(const QLocale &locale);

// The number as ICU's format writes it, however long the text; an empty text when ICU fails.
QString icuFormatted(const UNumberFormat *format, double value);
