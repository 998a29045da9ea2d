#include "platform/AccessoryBattery.h"

#include <QStringView>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

std::optional<AccessoryBattery> AccessoryBattery::from(quint64 id, const QVariantMap &properties)
{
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
    if (!std::isfinite(whole) || whole < 0 || whole > 100) {
        return std::nullopt;
    }
    const QVariant model = properties.value(u"Model"_s);
    if (model.metaType() != QMetaType::fromType<QString>() || model.toString().isEmpty()) {
        return std::nullopt;
    }
    return AccessoryBattery { id, model.toString(), int(whole) };
}

namespace {

// The run of digits or of other characters that starts at index.
QStringView run(QStringView text, qsizetype index)
{
    const bool digits = text.at(index).isDigit();
    qsizetype end = index;
    while (end < text.size() && text.at(end).isDigit() == digits) {
        ++end;
    }
    return text.mid(index, end - index);
}

// Digit runs by their value (however long), other runs case aside, as a file manager orders
// names; the same in every locale.
int compareNames(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const QStringView left = run(a, i);
        const QStringView right = run(b, j);
        i += left.size();
        j += right.size();
        if (left.front().isDigit() && right.front().isDigit()) {
            const auto significant = [](QStringView digits) {
                qsizetype zeros = 0;
                while (zeros + 1 < digits.size() && digits.at(zeros) == u'0') {
                    ++zeros;
                }
                return digits.mid(zeros);
            };
            const QStringView x = significant(left);
            const QStringView y = significant(right);
            if (x.size() != y.size()) {
                return x.size() < y.size() ? -1 : 1;
            }
            if (const int order = x.compare(y); order != 0) {
                return order;
            }
            continue;
        }
        if (const int order = left.compare(right, Qt::CaseInsensitive); order != 0) {
            return order;
        }
    }
    if (i < a.size()) {
        return 1;
    }
    return j < b.size() ? -1 : 0;
}

} // namespace

void AccessoryBattery::sort(QList<AccessoryBattery> &batteries)
{
    std::stable_sort(batteries.begin(), batteries.end(), [](const AccessoryBattery &a, const AccessoryBattery &b) {
        return compareNames(a.name, b.name) < 0;
    });
}
