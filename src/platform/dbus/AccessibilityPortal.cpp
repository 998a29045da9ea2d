/*
 * Turns five desktop settings into three accessibility switches. PortalSettings reports values one
 * at a time; the constructor's handler keeps the latest of each in a hash and works out the whole
 * result again from that hash. The result replaces the stored one, and changed() is emitted, when
 * it differs. Values pass through three small parsers that give nothing for a missing or
 * unexpected value, so such a key asks for nothing.
 */
#include "platform/dbus/AccessibilityPortal.h"

#include "platform/dbus/PortalSettings.h"

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const PortalSettings::Key gnomeAnimations { u"org.gnome.desktop.interface"_s, u"enable-animations"_s };
const PortalSettings::Key kdeAnimationSpeed { u"org.kde.kdeglobals.KDE"_s, u"AnimationDurationFactor"_s };
const PortalSettings::Key reducedMotion { u"org.freedesktop.appearance"_s, u"reduced-motion"_s };
const PortalSettings::Key contrast { u"org.freedesktop.appearance"_s, u"contrast"_s };
const PortalSettings::Key gnomeHighContrast { u"org.gnome.desktop.a11y.interface"_s, u"high-contrast"_s };

QString name(const QString &group, const QString &key)
{
    // The handler stores values under this text and fromPortalValues looks them up by it, so both
    // must build it here.
    return group + u' ' + key;
}

QString name(const PortalSettings::Key &key)
{
    return name(key.group, key.key);
}

// A switch as the desktops send it: a boolean, or its text in KDE's files.
std::optional<bool> flag(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        if (text == "true"_L1) {
            return true;
        }
        if (text == "false"_L1) {
            return false;
        }
    }
    return std::nullopt;
}

// A whole number the portal's own keys hold.
std::optional<uint> choice(const QVariant &value)
{
    if (value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::Int) {
        return value.toUInt();
    }
    return std::nullopt;
}

// A number, or its text in KDE's files (always with a full stop, whatever the locale).
std::optional<double> number(const QVariant &value)
{
    bool ok = false;
    double result = 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
        result = value.toDouble(&ok);
        break;
    case QMetaType::QString:
        result = value.toString().trimmed().toDouble(&ok);
        break;
    default:
        break;
    }
    // Text such as "nan" or "inf" parses as a number, so success alone is not enough. For other
    // types ok is still false and the result is empty.
    if (!ok || !std::isfinite(result)) {
        return std::nullopt;
    }
    return result;
}

} // namespace

AccessibilityPortal::AccessibilityPortal(const QDBusConnection &bus, QObject *parent)
    : AccessibilityPreference(parent)
    , m_portal(new PortalSettings(
          bus, { gnomeAnimations, kdeAnimationSpeed, reducedMotion, contrast, gnomeHighContrast }, this))
{
    connect(m_portal, &PortalSettings::valueChanged, this,
            [this](const QString &group, const QString &key, const QVariant &value) {
                // The result depends on several keys together: if one stops asking for less motion
                // while another still does, motion stays reduced and no signal goes out.
                m_values.insert(name(group, key), value);
                const AccessibilitySettings settings = fromPortalValues(m_values);
                if (settings == m_settings) {
                    return;
                }
                // Stored before the signal, so a slot that calls settings() sees the new values.
                m_settings = settings;
                Q_EMIT changed();
            });
}

AccessibilitySettings AccessibilityPortal::fromPortalValues(const QHash<QString, QVariant> &values)
{
    const std::optional<bool> animations = flag(values.value(name(gnomeAnimations)));
    const std::optional<double> speed = number(values.value(name(kdeAnimationSpeed)));
    const std::optional<uint> motion = choice(values.value(name(reducedMotion)));
    const std::optional<uint> more = choice(values.value(name(contrast)));
    const std::optional<bool> highContrast = flag(values.value(name(gnomeHighContrast)));

    // An empty optional equals neither false nor 1, so absent keys leave these switches off. It
    // does order below every number, which is why speed is tested for a value before it is
    // compared with 0. A factor of "0" reduces motion; "0.5" does not.
    AccessibilitySettings settings;
    // 1 is the portal's "reduced" and "higher" (0 states no preference).
    settings.reduceMotion = animations == false || (speed && *speed <= 0) || motion == 1u;
    settings.increaseContrast = more == 1u || highContrast == true;
    settings.reduceTransparency = settings.increaseContrast;
    return settings;
}
