#pragma once

#include "platform/gsettings/GSettingsKeys.h"

#include <future>

struct _GSettings;
struct _GSettingsSchema;

// One schema's keys read and written through GIO's GSettings.
class GioSettingsKeys : public GSettingsKeys
{
public:
    ~GioSettingsKeys() override;
    GioSettingsKeys(const GioSettingsKeys &) = delete;
    GioSettingsKeys &operator=(const GioSettingsKeys &) = delete;

    // Nothing when no schema of that id is installed, or it is relocatable.
    static std::unique_ptr<GSettingsKeys> open(const QString &schemaId);
    static bool isInstalled(const QString &schemaId);

    QString schemaId() const override { return m_schemaId; }
    bool has(const QString &key) const override;
    std::optional<QString> userValue(const QString &key) const override;
    QString value(const QString &key) const override;
    std::optional<double> maximum(const QString &key) const override;
    bool accepts(const QString &key, const QString &text) const override;
    bool holds(const QString &key, const std::optional<QString> &text) const override;
    bool set(const QString &key, const QString &text) override;
    bool reset(const QString &key) override;
    bool sync() override;
    bool flushing() const override;

private:
    GioSettingsKeys(QString schemaId, _GSettingsSchema *schema);

    QString m_schemaId;
    _GSettingsSchema *m_schema;
    _GSettings *m_settings;
    // The last hand-over to the store, ready once the store took it.
    std::shared_future<void> m_flush;
};
