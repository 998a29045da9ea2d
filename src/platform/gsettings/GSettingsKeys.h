#pragma once

#include <QString>
#include <memory>
#include <optional>

// The keys of one installed GSettings schema of the desktop (through GIO, on whatever backend
// the session uses: dconf on a desktop). Values travel as GVariant text, which keeps their exact
// type and value. GIO is held by the gsettings module, loaded with the first schema asked for, so
// a dock on a desktop that keeps no dock settings there never maps it. Main thread only.
class GSettingsKeys
{
public:
    virtual ~GSettingsKeys() = default;

    // Nothing when no schema of that id is installed (GIO would abort the process on it) or the
    // module cannot be loaded.
    static std::unique_ptr<GSettingsKeys> open(const QString &schemaId);
    static bool isInstalled(const QString &schemaId);

    virtual QString schemaId() const = 0;
    virtual bool has(const QString &key) const = 0;
    // The value the user set, as GVariant text; nothing while the key has its default.
    virtual std::optional<QString> userValue(const QString &key) const = 0;
    // The value in effect, the default included, as GVariant text.
    virtual QString value(const QString &key) const = 0;
    // The largest value the schema allows a number key, nothing when it sets no range.
    virtual std::optional<double> maximum(const QString &key) const = 0;

    // Whether the text is a value of the key's type within its range.
    virtual bool accepts(const QString &key, const QString &text) const = 0;
    // Whether the user's value is the one in the text, or with nothing, whether the key has its
    // default.
    virtual bool holds(const QString &key, const std::optional<QString> &text) const = 0;

    // Sets the key from GVariant text of its type; false when the text is not such a value, lies
    // outside the key's range or the key is locked.
    virtual bool set(const QString &key, const QString &text) = 0;
    // Back to the default: the user's value is removed. False when the key is locked.
    virtual bool reset(const QString &key) = 0;
    // Waits until every change is handed to the backend's store, but never long: false when the
    // store has not taken them within five seconds (they are still on their way), or has not
    // taken those of the last call yet.
    virtual bool sync() = 0;
    // The store has not yet taken the changes a sync() gave up waiting for: it hangs, or is
    // stopped.
    virtual bool flushing() const = 0;
};
