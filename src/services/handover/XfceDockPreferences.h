#pragma once

#include "platform/dbus/XfconfChannel.h"
#include "services/handover/DockPreferences.h"

#include <QMap>
#include <QStringList>

// The Xfce panels along the bottom edge, through xfconf's "xfce4-panel" channel. "autohide"
// true sets their auto-hide behaviour to "always" (2), false to "never" (0); removing it resets
// the behaviour. Xfce's panels have no show delay of their own, so "autohide-delay" changes
// nothing: an always-hidden panel comes up only when the pointer reaches it. The panel follows
// its settings at once, so there is nothing to restart.
class XfceDockPreferences : public DockPreferenceAccess
{
public:
    static constexpr const char *backendName = "xfce";
    static constexpr const char *channelName = "xfce4-panel";
    // The name a running panel owns on the session bus.
    static inline const QString panelService = QStringLiteral("org.xfce.Panel");

    explicit XfceDockPreferences(const QDBusConnection &bus = QDBusConnection::sessionBus());

    QString backend() const override { return QLatin1String(backendName); }
    std::optional<QVariant> read(const QString &key) override;
    void write(const QString &key, const std::optional<QVariant> &value) override;
    bool synchronize() override;
    void restart() override { }
    // A panel owns its name on the bus.
    bool dockRuns() override;
    bool unanswered() const override { return m_channel.unanswered(); }
    // {"channel": "xfce4-panel", "properties": {"/panels/panel-2/autohide-behavior":
    // {"type": "u", "value": "1"}, ...}}: each bottom panel's behaviour with its D-Bus type, null
    // where it is not set.
    std::optional<QJsonObject> nativeValues() override;
    bool putBack(const QJsonObject &values) override;

    // The auto-hide properties of the panels along the bottom edge, from the channel's
    // properties below "/panels".
    static QStringList bottomPanels(const QVariantMap &properties);

private:
    QDBusConnection m_bus;
    XfconfChannel m_channel;
    QMap<QString, std::optional<QVariant>> m_pending;
    // The panels the last snapshot or put-back named: later changes reach only those.
    std::optional<QStringList> m_targets;
    QMap<QString, std::optional<QVariant>> m_putBack;
};
