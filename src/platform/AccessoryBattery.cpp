/*
 * Turns the property map of one power device into an accessory reading, or into nothing when a
 * check fails, and orders finished readings by name. Both functions keep no state: from()
 * validates a single map, while sort() rearranges the caller's list in place and relies on the
 * names from() has let through.
 */
#include "platform/AccessoryBattery.h"

#include <QCollator>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

std::optional<AccessoryBattery> AccessoryBattery::from(quint64 id, const QVariantMap &properties)
{
    // A missing key reads as false, so a device that says nothing about it is kept.
    if (properties.value(u"PowerSupply"_s).toBool()) {
        return std::nullopt;
    }
    const QVariant percentage = properties.value(u"Percentage"_s);
    const QMetaType type = percentage.metaType();
    const bool number = type == QMetaType::fromType<double>() || type == QMetaType::fromType<float>()
        || type == QMetaType::fromType<int>() || type == QMetaType::fromType<uint>()
        || type == QMetaType::fromType<qlonglong>() || type == QMetaType::fromType<qulonglong>();
    if (!number) {
        return std::nullopt;
    }
    // The whole part, as a level of 99.6 is not yet full.
    const double whole = std::trunc(percentage.toDouble());
    // NaN passes both range comparisons, so it needs the finite check. 100.7 truncates to 100 and
    // is accepted; 101 is refused.
    if (!std::isfinite(whole) || whole < 0 || whole > 100) {
        return std::nullopt;
    }
    const QVariant model = properties.value(u"Model"_s);
    if (model.metaType() != QMetaType::fromType<QString>() || model.toString().isEmpty()) {
        return std::nullopt;
    }
    return AccessoryBattery { id, model.toString(), int(whole) };
}

void AccessoryBattery::sort(QList<AccessoryBattery> &batteries, const QLocale &locale)
{
    // The C locale's collation compares code points and knows no numbers: names in it are
    // ordered as English ones are.
    QCollator collator(locale.language() == QLocale::C ? QLocale(QLocale::English) : locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(batteries.begin(), batteries.end(),
                     [&](const AccessoryBattery &a, const AccessoryBattery &b) {
                         return collator.compare(a.name, b.name) < 0;
                     });
}
