#pragma once

#include "platform/AccessibilityPreference.h"

#include <QDBusConnection>
#include <QHash>
#include <QVariant>

class PortalSettings;

// The desktop's accessibility settings through the XDG desktop portal's settings, followed
// while the program runs. Motion is reduced when GNOME's animations are off
// (org.gnome.desktop.interface enable-animations), when KDE's animation speed is zero
// (org.kde.kdeglobals.KDE AnimationDurationFactor) or when the portal's own reduced-motion key
// asks for it. Contrast is increased when the portal's contrast key asks for more or GNOME's
// high-contrast switch is on. No desktop has a switch of its own for less transparency: its
// high-contrast mode is how it asks for plain, solid surfaces, so that reduces transparency too.
// Everything is off until the portal answers, and for good without one.
class AccessibilityPortal : public AccessibilityPreference
{
    Q_OBJECT

public:
    explicit AccessibilityPortal(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                                 QObject *parent = nullptr);

    AccessibilitySettings settings() const override { return m_settings; }

    // The settings that the portal's values give, keyed "group key" ("org.gnome.desktop.interface
    // enable-animations"); keys that are absent or of an unexpected type count as not asking.
    static AccessibilitySettings fromPortalValues(const QHash<QString, QVariant> &values);

private:
    PortalSettings *m_portal;
    QHash<QString, QVariant> m_values;
    AccessibilitySettings m_settings;
};
