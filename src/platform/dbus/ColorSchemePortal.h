#pragma once

#include "platform/ColorSchemePreference.h"

#include <QDBusConnection>

class PortalSettings;

// The colour scheme the desktop asks for through the XDG desktop portal's settings
// (org.freedesktop.appearance color-scheme). Light until the portal answers, and for good when
// no portal answers or the desktop states no preference.
class ColorSchemePortal : public ColorSchemePreference
{
    Q_OBJECT

public:
    explicit ColorSchemePortal(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                               QObject *parent = nullptr);

    ColorScheme scheme() const override { return m_scheme; }

    // The scheme of a portal color-scheme value: 1 asks for dark; 0 (no preference), 2 (light)
    // and anything else give light.
    static ColorScheme fromPortalValue(const QVariant &value);

private:
    void apply(ColorScheme scheme);

    PortalSettings *m_settings;
    ColorScheme m_scheme = ColorScheme::light;
};
