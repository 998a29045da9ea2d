#pragma once

#include "services/handover/DockPreferences.h"

#include <QMap>
#include <memory>

class GSettingsKeys;

// GNOME Shell's dock (Dash to Dock, and Ubuntu Dock, which shares its settings) through
// GSettings. "autohide" true unfixes the dock, turns its auto-hide on and intellihide off, so it
// leaves the bottom edge to Halvorn; "autohide-delay" becomes its show delay in seconds, as
// long as its schema allows. Removing the keys resets those settings to their defaults. The
// dock follows its settings at once, so there is nothing to restart.
class GnomeDockPreferences : public DockPreferenceAccess
{
public:
    static constexpr const char *backendName = "gnome";
    static constexpr const char *dashToDockSchema = "org.gnome.shell.extensions.dash-to-dock";

    // When the schema is not installed every read finds nothing and every write fails.
    explicit GnomeDockPreferences(const QString &schemaId = QLatin1String(dashToDockSchema));
    ~GnomeDockPreferences() override;

    bool isInstalled() const { return m_keys != nullptr; }

    QString backend() const override { return QLatin1String(backendName); }
    std::optional<QVariant> read(const QString &key) override;
    void write(const QString &key, const std::optional<QVariant> &value) override;
    bool synchronize() override;
    void restart() override { }
    // dconf has not yet taken the changes last given to it.
    bool unanswered() const override;
    // {"schema": id, "keys": {"dock-fixed": "false", "show-delay": null, ...}}: the user's value
    // of each setting as GVariant text, null where it has its default.
    std::optional<QJsonObject> nativeValues() override;
    bool putBack(const QJsonObject &values) override;

private:
    // The settings this reaches that the schema has.
    QStringList settings() const;

    QString m_schemaId;
    std::unique_ptr<GSettingsKeys> m_keys;
    QMap<QString, std::optional<QVariant>> m_pending;
    // Settings to write exactly, by name; nothing resets one.
    QMap<QString, std::optional<QString>> m_putBack;
};
