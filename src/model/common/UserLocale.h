#pragma once

#include <QByteArray>
#include <QLocale>

// The locale the user chose for each kind of text. A desktop's Formats setting writes one
// variable for each (LANG=en_US.UTF-8 with LC_TIME=de_DE.UTF-8), and each kind is resolved as the
// C library resolves it: LC_ALL, then the kind's own variable, then LANG; an empty variable counts
// as none, and "C", "POSIX" or none at all is the C locale (grouping digits, as Qt's system
// locale does there). Qt's and ICU's default locales follow LC_MESSAGES alone, so what the user
// reads of dates, numbers, money and sorting asks here. A default locale the program set itself
// (QLocale::setDefault) rules every kind. Read anew on each call, from any thread.
namespace UserLocale {

enum class Category
{
    // Dates, times, weekday and month names, the first day of the week: LC_TIME.
    time,
    // Numbers: LC_NUMERIC.
    numeric,
    // Amounts of money: LC_MONETARY.
    monetary,
    // The language of texts, and how they are compared when searched: LC_MESSAGES.
    messages,
    // The order names are sorted in: LC_COLLATE.
    collate,
    // Metric or US units: LC_MEASUREMENT.
    measurement,
};

QLocale of(Category category);

// The ICU locale id of the category's locale ("de_DE"; "en_US_POSIX" for the C locale).
QByteArray icuId(Category category);

} // namespace UserLocale
