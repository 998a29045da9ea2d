/*
 * Switches the automatic hiding of Xfce's bottom panels through xfconf, and records and restores
 * the values they had. write() and putBack() only stage changes in m_pending and m_putBack;
 * synchronize() takes both, sends what differs to the channel and reads it again to confirm.
 * nativeValues() makes the record and sets m_targets, the panels that later changes reach, while
 * putBack() sets it to the panels its record names. Each of these passes works on a map of the
 * properties below "/panels", from which bottomPanels() picks by snap position.
 */
#include "services/handover/XfceDockPreferences.h"

#include "services/ServicesLog.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

namespace {

const QString channelMember = QStringLiteral("channel");
const QString propertiesMember = QStringLiteral("properties");
const QString typeMember = QStringLiteral("type");
const QString valueMember = QStringLiteral("value");

constexpr uint never = 0;
constexpr uint always = 2;

// The only properties this ever writes, whatever a record says.
const QRegularExpression &behaviourProperty()
{
    // The pattern is anchored at both ends, so "/panels/panel-2/autohide-behavior" matches but a
    // longer path that merely contains it doesn't.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("/panels/panel-(\\d+)/autohide-behavior")));
    return pattern;
}

// A value of a D-Bus basic type as its type letter and C-locale text.
std::optional<QJsonObject> typed(const QVariant &value)
{
    // Numbers travel as text because a JSON number held as a double would round 64-bit integers
    // above 2^53.
    const auto entry = [](const char *type, const QString &text) {
        return QJsonObject { { typeMember, QLatin1String(type) }, { valueMember, text } };
    };
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return entry("b", value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    case QMetaType::Int:
        return entry("i", QString::number(value.toInt()));
    case QMetaType::UInt:
        return entry("u", QString::number(value.toUInt()));
    case QMetaType::LongLong:
        return entry("x", QString::number(value.toLongLong()));
    case QMetaType::ULongLong:
        return entry("t", QString::number(value.toULongLong()));
    case QMetaType::Double:
        // Seventeen significant digits are enough to read back exactly the same double.
        return entry("d", QString::number(value.toDouble(), 'g', 17));
    case QMetaType::QString:
        return entry("s", value.toString());
    default:
        // An array or any other type without a letter here makes nativeValues() give up its whole
        // record.
        return std::nullopt;
    }
}

// The value typed() described, nothing when the text is not one of its type.
std::optional<QVariant> untyped(const QJsonValue &entry)
{
    const QJsonObject object = entry.toObject();
    const QString type = object.value(typeMember).toString();
    const QJsonValue textValue = object.value(valueMember);
    // Exactly the two members typed() writes are accepted. A missing or non-text type becomes an
    // empty string, which matches no branch below and leaves ok false.
    if (!entry.isObject() || object.size() != 2 || !textValue.isString()) {
        return std::nullopt;
    }
    const QString text = textValue.toString();
    const QLocale c = QLocale::c();
    bool ok = false;
    QVariant value;
    if (type == QLatin1String("b")) {
        // Just these two spellings count; "1" or "True" is refused rather than read as false.
        ok = text == QLatin1String("true") || text == QLatin1String("false");
        value = text == QLatin1String("true");
    } else if (type == QLatin1String("i")) {
        value = c.toInt(text, &ok);
    } else if (type == QLatin1String("u")) {
        // A number outside the range of its type clears ok: "4294967296" is refused under "u" but
        // accepted under "x".
        value = c.toUInt(text, &ok);
    } else if (type == QLatin1String("x")) {
        value = c.toLongLong(text, &ok);
    } else if (type == QLatin1String("t")) {
        value = c.toULongLong(text, &ok);
    } else if (type == QLatin1String("d")) {
        value = c.toDouble(text, &ok);
    } else if (type == QLatin1String("s")) {
        ok = true;
        value = text;
    }
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

// Whether the property has exactly this value, of the same D-Bus type.
bool holdsValue(const QVariantMap &properties, const QString &property, const QVariant &value)
{
    const auto it = properties.constFind(property);
    // The types are compared first because QVariant's own comparison converts between numbers, so
    // an int 2 would otherwise pass for a uint 2.
    return it != properties.cend() && it->metaType() == value.metaType() && *it == value;
}

// The snap position "p" of a panel's "p=10;x=0;y=0".
std::optional<int> snapPosition(const QString &position)
{
    // "p=10;x=0;y=0" splits into three parts, and the first gives 10. A "p=" part without a valid
    // number is passed over, and the search goes on.
    for (const QString &part : position.split(QLatin1Char(';'))) {
        if (part.startsWith(QLatin1String("p="))) {
            bool ok = false;
            const int value = part.mid(2).toInt(&ok);
            if (ok) {
                return value;
            }
        }
    }
    return std::nullopt;
}

} // namespace

XfceDockPreferences::XfceDockPreferences(const QDBusConnection &bus)
    : m_bus(bus)
    , m_channel(QLatin1String(channelName), bus)
{
}

bool XfceDockPreferences::dockRuns()
{
    // Without a connection there is no bus interface to ask, so this counts as no running panel,
    // as does an error reply below.
    if (!m_bus.isConnected() || !m_bus.interface()) {
        return false;
    }
    const QDBusReply<bool> reply = m_bus.interface()->isServiceRegistered(panelService);
    return reply.isValid() && reply.value();
}

QStringList XfceDockPreferences::bottomPanels(const QVariantMap &properties)
{
    // The snap positions along the bottom edge: its centre and its whole length, and the two
    // corners for a horizontal panel (a vertical one there stands on a side).
    constexpr int bottomRight = 4;
    constexpr int bottomLeft = 8;
    constexpr int bottomCentre = 10;
    constexpr int bottom = 12;
    // Stays unset when the channel gives no list of panels, and then any panel with a position may
    // count. A list that is present but empty rules out all of them.
    std::optional<QList<int>> listed;
    if (properties.contains(QStringLiteral("/panels"))) {
        listed = QList<int>();
        for (const QVariant &id : properties.value(QStringLiteral("/panels")).toList()) {
            listed->append(id.toInt());
        }
    }
    static const QRegularExpression positionProperty(
        QRegularExpression::anchoredPattern(QStringLiteral("/panels/panel-(\\d+)/position")));
    QStringList panels;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const QRegularExpressionMatch match = positionProperty.match(it.key());
        if (!match.hasMatch()) {
            continue;
        }
        const QString id = match.captured(1);
        // Properties of a panel whose number isn't in the list are ignored.
        if (listed && !listed->contains(id.toInt())) {
            continue;
        }
        const QString base = QStringLiteral("/panels/panel-") + id;
        // A panel without a mode counts as horizontal, which is mode 0.
        const uint mode = properties.value(base + QStringLiteral("/mode"), 0u).toUInt();
        const std::optional<int> snap = snapPosition(it.value().toString());
        // "p=8" or "p=4" counts in mode 0 but not in mode 1, while "p=10" and "p=12" count in any
        // mode.
        const bool atBottom = snap
            && (*snap == bottomCentre || *snap == bottom
                || ((*snap == bottomLeft || *snap == bottomRight) && mode == 0));
        if (atBottom) {
            // The name is added whether or not the property is set, so callers must look it up
            // themselves. The order is that of the map's text keys: panel-10 comes before panel-2.
            panels.append(base + QStringLiteral("/autohide-behavior"));
        }
    }
    return panels;
}

std::optional<QVariant> XfceDockPreferences::read(const QString &key)
{
    if (key != autohideKey) {
        return std::nullopt;
    }
    const std::optional<QVariantMap> properties = m_channel.properties(QStringLiteral("/panels"));
    if (!properties) {
        return std::nullopt;
    }
    const QStringList panels = bottomPanels(*properties);
    // The first panel answers for all of them. If its behaviour isn't set, there is no value to
    // report.
    if (panels.isEmpty() || !properties->contains(panels.constFirst())) {
        return std::nullopt;
    }
    // Only 2 reads as true; a panel set to 1 reads as false, just as 0 does.
    return QVariant(properties->value(panels.constFirst()).toUInt() == always);
}

void XfceDockPreferences::write(const QString &key, const std::optional<QVariant> &value)
{
    // A later value for the same key replaces the earlier one. Nothing reaches xfconf until
    // synchronize().
    m_pending.insert(key, value);
}

bool XfceDockPreferences::synchronize()
{
    // Both maps are emptied before anything can fail, so a caller that gets false must stage its
    // values again before another try.
    const QMap<QString, std::optional<QVariant>> pending = std::exchange(m_pending, {});
    const QMap<QString, std::optional<QVariant>> putBack = std::exchange(m_putBack, {});
    QMap<QString, std::optional<QVariant>> changes;
    if (pending.contains(autohideKey)) {
        QStringList targets;
        // Targets from a record are used even if the panels have moved since; without them the
        // panels now at the bottom are looked up.
        if (m_targets) {
            targets = *m_targets;
        } else {
            const std::optional<QVariantMap> properties = m_channel.properties(QStringLiteral("/panels"));
            if (!properties) {
                return false;
            }
            targets = bottomPanels(*properties);
        }
        // value() returns a temporary, whose life this reference extends to the end of the block.
        const std::optional<QVariant> &value = pending.value(autohideKey);
        for (const QString &target : targets) {
            // A removed key becomes an empty optional, which the loop below turns into a reset.
            changes.insert(target,
                           value ? std::optional(QVariant(value->toBool() ? always : never)) : std::nullopt);
        }
    }
    // Inserted last, so for a property named by both, the recorded value wins over the pending
    // one.
    for (auto it = putBack.cbegin(); it != putBack.cend(); ++it) {
        changes.insert(it.key(), it.value());
    }
    if (changes.isEmpty()) {
        return true;
    }
    const std::optional<QVariantMap> before = m_channel.properties(QStringLiteral("/panels"));
    if (!before) {
        return false;
    }
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        // What already holds its value is left alone: a channel the administrator locked then
        // still takes back the values it never lost.
        if (it.value() ? holdsValue(*before, it.key(), *it.value()) : !before->contains(it.key())) {
            continue;
        }
        // Changes go out in key order, and the first one refused ends the pass with the earlier
        // ones already made.
        if (!(it.value() ? m_channel.set(it.key(), *it.value()) : m_channel.reset(it.key()))) {
            return false;
        }
    }
    // Success from set() isn't taken as proof; the values are read again and compared with their
    // types.
    const std::optional<QVariantMap> after = m_channel.properties(QStringLiteral("/panels"));
    if (!after) {
        return false;
    }
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        // A reset brings back the system's default, if there is one, which is not ours to check.
        if (it.value() && !holdsValue(*after, it.key(), *it.value())) {
            qCWarning(lcHandover) << "Xfce panel setting" << it.key() << "did not keep its new value";
            return false;
        }
    }
    return true;
}

std::optional<QJsonObject> XfceDockPreferences::nativeValues()
{
    const std::optional<QVariantMap> properties = m_channel.properties(QStringLiteral("/panels"));
    if (!properties) {
        return std::nullopt;
    }
    const QStringList panels = bottomPanels(*properties);
    QJsonObject recorded;
    for (const QString &panel : panels) {
        if (!properties->contains(panel)) {
            // Null marks a property that wasn't set, which putBack() turns into a reset.
            recorded.insert(panel, QJsonValue::Null);
            continue;
        }
        const std::optional<QJsonObject> entry = typed(properties->value(panel));
        if (!entry) {
            return std::nullopt;
        }
        recorded.insert(panel, *entry);
    }
    // Set only once every value could be recorded, so a failed snapshot leaves the earlier targets
    // in place.
    m_targets = panels;
    return QJsonObject { { channelMember, QLatin1String(channelName) }, { propertiesMember, recorded } };
}

bool XfceDockPreferences::putBack(const QJsonObject &values)
{
    const QJsonValue properties = values.value(propertiesMember);
    if (values.size() != 2 || values.value(channelMember) != QJsonValue(QLatin1String(channelName))
        || !properties.isObject()) {
        return false;
    }
    // Collected apart from the members, so one bad entry refuses the whole record and leaves
    // m_putBack and m_targets as they were.
    QMap<QString, std::optional<QVariant>> staged;
    const QJsonObject entries = properties.toObject();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (!behaviourProperty().match(it.key()).hasMatch()) {
            return false;
        }
        if (it.value().isNull()) {
            staged.insert(it.key(), std::nullopt);
            continue;
        }
        const std::optional<QVariant> value = untyped(it.value());
        if (!value) {
            return false;
        }
        staged.insert(it.key(), *value);
    }
    m_putBack = staged;
    // Includes the properties staged for a reset, so a later "autohide" change reaches these
    // panels too.
    m_targets = staged.keys();
    return true;
}
