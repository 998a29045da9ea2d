/*
 * Takes the color-scheme setting from PortalSettings, maps each reported value to dark or light,
 * and emits changed() only when the result differs from the scheme already held.
 */
#include "platform/dbus/ColorSchemePortal.h"

#include "platform/dbus/PortalSettings.h"

ColorSchemePortal::ColorSchemePortal(const QDBusConnection &bus, QObject *parent)
    : ColorSchemePreference(parent)
    , m_settings(new PortalSettings(
          bus, { { QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme") } }, this))
{
    connect(
        m_settings, &PortalSettings::valueChanged, this,
        [this](const QString &, const QString &, const QVariant &value) { apply(fromPortalValue(value)); });
}

ColorScheme ColorSchemePortal::fromPortalValue(const QVariant &value)
{
    bool ok = false;
    const uint number = value.toUInt(&ok);
    // A value that does not convert to a number gives light, and so does 2, which converts but is
    // not 1.
    return ok && number == 1 ? ColorScheme::dark : ColorScheme::light;
}

void ColorSchemePortal::apply(ColorScheme scheme)
{
    if (scheme == m_scheme) {
        return;
    }
    m_scheme = scheme;
    Q_EMIT changed();
}
