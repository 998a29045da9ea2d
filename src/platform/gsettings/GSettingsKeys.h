#pragma once

#include <QString>
#include <future>
#include <memory>
#include <optional>

struct _GSettings;
struct _GSettingsSchema;

// The keys of one installed GSettings schema of the desktop (through GIO, on whatever backend
// the session uses: dconf on a desktop). Values travel as GVariant text, which keeps their exact
// type and value. Main thread only.
class GSettingsKeys
{
public:
    ~GSettingsKeys();
    GSettingsKeys(const GSettingsKeys &) = delete;
    GSettingsKeys &operator=(const GSettingsKeys &) = delete;

    // Nothing when no schema of that id is installed (GIO would abort the process on it).
    static std::unique_ptr<GSettingsKeys> open(const QString &schemaId);
    static bool isInstalled(const QString &schemaId);

    QString schemaId() const { return m_schemaId; }
    bool has(const QString &key) const;
    // The value the user set, as GVariant text; nothing while the key has its default.
    std::optional<QString> userValue(const QString &key) const;
    // The value in effect, the default included, as GVariant text.
    QString value(const QString &key) const;
    // The largest value the schema allows a number key, nothing when it sets no range.
    std::optional<double> maximum(const QString &key) const;

    // Whether the text is a value of the key's type within its range.
    bool accepts(const QString &key, const QString &text) const;
    // Whether the user's value is the one in the text, or with nothing, whether the key has its
    // default.
    bool holds(const QString &key, const std::optional<QString> &text) const;

    // Sets the key from GVariant text of its type; false when the text is not such a value, lies
    // outside the key's range or the key is locked.
    bool set(const QString &key, const QString &text);
    // Back to the default: the user's value is removed. False when the key is locked.
    bool reset(const QString &key);
    // Waits until every change is handed to the backend's store, but never long: false when the
    // store has not taken them within a second (they are still on their way), or has not taken
    // those of the last call yet.
    bool sync();

private:
    GSettingsKeys(QString schemaId, _GSettingsSchema *schema);

    QString m_schemaId;
    _GSettingsSchema *m_schema;
    _GSettings *m_settings;
    // The last hand-over to the store, ready once the store took it.
    std::shared_future<void> m_flush;
};
