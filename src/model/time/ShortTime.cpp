/*
 * Copies the locale's short time pattern without its seconds and fractions, leaving quoted text as
 * it is, and formats times with the result.
 */
#include "model/time/ShortTime.h"

namespace {

// The quote counts too, so that trimming stops at the end of a quoted literal.
bool shortTimeIsField(QChar c)
{
    return c.isLetter() || c == u'\'';
}

} // namespace

namespace ShortTime {

QString format(const QLocale &locale)
{
    const QString full = locale.timeFormat(QLocale::ShortFormat);
    QString kept;
    kept.reserve(full.size());
    bool quoted = false;
    qsizetype at = 0;
    while (at < full.size()) {
        const QChar c = full.at(at);
        if (c == u'\'') {
            // A doubled quote, which stands for a literal one, flips this twice and changes
            // nothing.
            quoted = !quoted;
            kept += c;
            ++at;
            continue;
        }
        if (quoted || c != u's') {
            kept += c;
            ++at;
            continue;
        }
        // The separator written between the minutes and the seconds goes with the seconds.
        while (!kept.isEmpty() && !shortTimeIsField(kept.back())) {
            // In "h:mm:ss AP" this drops the second colon; " AP" is copied later, giving "h:mm
            // AP".
            kept.chop(1);
        }
        while (at < full.size() && full.at(at) == u's') {
            ++at;
        }
        // The mark is skipped only when a fraction follows it.
        if (at + 1 < full.size() && (full.at(at) == u'.' || full.at(at) == u',') && full.at(at + 1) == u'z') {
            ++at;
        }
        while (at < full.size() && full.at(at) == u'z') {
            ++at;
        }
    }
    return kept;
}

QString text(const QTime &time, const QLocale &locale)
{
    return locale.toString(time, format(locale));
}

} // namespace ShortTime
