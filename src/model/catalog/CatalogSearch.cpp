/*
 * Matches typed search text against a widget by plain substring search. matches() folds the search
 * once, then folds and tests the title, kind and category, followed by the extra words that
 * words() supplies for that kind. The first hit ends the search.
 */
#include "model/catalog/CatalogSearch.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace CatalogSearch {

QStringList words(const QString &kind)
{
    // Kept short: each word is one a user reaches for when the name does not say it.
    static const QHash<QString, QStringList> table {
        { u"systemQuickToggles"_s, { u"wifi"_s, u"wi-fi"_s, u"wlan"_s, u"bluetooth"_s, u"brightness"_s } },
        { u"battery"_s, { u"battery"_s, u"power"_s, u"charge"_s } },
        { u"externalBattery"_s, { u"battery"_s, u"bluetooth"_s, u"mouse"_s, u"keyboard"_s } },
        { u"audioOutput"_s, { u"sound"_s, u"volume"_s, u"speaker"_s } },
        { u"appVolume"_s, { u"sound"_s, u"volume"_s, u"mixer"_s } },
        { u"microphoneMute"_s, { u"microphone"_s } },
        { u"temperature"_s, { u"heat"_s, u"sensor"_s, u"thermal"_s } },
        { u"temperatureChart"_s, { u"heat"_s, u"sensor"_s, u"thermal"_s } },
        { u"processTopApps"_s, { u"processes"_s, u"task manager"_s, u"system monitor"_s } },
        { u"storage"_s, { u"disk"_s } },
        { u"airdrop"_s, { u"share"_s } },
        { u"clipboard"_s, { u"copy"_s, u"paste"_s } },
        { u"quickTodo"_s, { u"to-do"_s, u"checklist"_s } },
        { u"pomodoro"_s, { u"timer"_s, u"focus"_s } },
        { u"stopwatch"_s, { u"timer"_s } },
        { u"colorPicker"_s, { u"colour"_s } },
        { u"wallpaper"_s, { u"background"_s, u"desktop picture"_s } },
    };
    // A kind without an entry gets an empty list, so matches() then has just the title, kind and
    // category to test.
    return table.value(kind);
}

bool matches(const QString &search, const QString &title, const QString &kind, const QString &category,
             const QLocale &locale)
{
    if (search.isEmpty()) {
        return true;
    }
    // Composing first makes an e followed by a combining acute equal to the single character é.
    // Both sides must pass through this same folding, or equal text could compare as different.
    const auto folded = [&locale](const QString &text) {
        return locale.toLower(text.normalized(QString::NormalizationForm_C));
    };
    const QString needle = folded(search);
    QStringList haystacks { title, kind, category };
    haystacks += words(kind);
    // Each text is tested separately, so a search cannot match across two of them. Part of a word
    // is enough: "blue" finds externalBattery through "bluetooth".
    for (const QString &haystack : std::as_const(haystacks)) {
        if (folded(haystack).contains(needle)) {
            return true;
        }
    }
    return false;
}

} // namespace CatalogSearch
