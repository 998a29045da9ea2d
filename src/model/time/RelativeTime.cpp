#include "model/time/RelativeTime.h"

#include "model/common/IcuLocale.h"

#include <array>
#include <cmath>
#include <memory>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>
#include <utility>

namespace RelativeTime {

namespace {

// The units from the largest down, each with its length in seconds; a month and a year are
// their average lengths in the Gregorian calendar.
constexpr std::array<std::pair<URelativeDateTimeUnit, double>, 7> units { {
    { UDAT_REL_UNIT_YEAR, 31'556'952 },
    { UDAT_REL_UNIT_MONTH, 2'629'746 },
    { UDAT_REL_UNIT_WEEK, 604'800 },
    { UDAT_REL_UNIT_DAY, 86'400 },
    { UDAT_REL_UNIT_HOUR, 3'600 },
    { UDAT_REL_UNIT_MINUTE, 60 },
    { UDAT_REL_UNIT_SECOND, 1 },
} };

} // namespace

QString describe(const QDateTime &date, const QDateTime &now, const QLocale &locale)
{
    const double seconds = double(now.msecsTo(date)) / 1000;
    const double magnitude = std::abs(seconds);
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    double count = std::trunc(magnitude);
    for (const auto &[candidate, length] : units) {
        if (magnitude >= length) {
            unit = candidate;
            count = std::trunc(magnitude / length);
            break;
        }
    }
    // A signed zero keeps "0 seconds ago" in the past.
    const double offset = seconds < 0 || (seconds == 0 && date <= now) ? -count : count;

    // Rows are drawn often and in one locale: the formatter of the last locale is kept.
    thread_local QByteArray formatterLocale;
    thread_local std::unique_ptr<icu::RelativeDateTimeFormatter> formatter;
    const QByteArray id = icuLocaleId(locale);
    UErrorCode status = U_ZERO_ERROR;
    if (!formatter || formatterLocale != id) {
        formatter = std::make_unique<icu::RelativeDateTimeFormatter>(icu::Locale(id.constData()), nullptr,
                                                                     UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE,
                                                                     status);
        formatterLocale = id;
        if (U_FAILURE(status)) {
            formatter.reset();
            return {};
        }
    }
    icu::UnicodeString text;
    formatter->formatNumeric(offset, unit, text, status);
    if (U_FAILURE(status)) {
        return {};
    }
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace RelativeTime
