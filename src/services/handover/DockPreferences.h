#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// The current user's preferences of the system Dock's domain "com.apple.dock". Everything the
// hand-over does to the system Dock goes through this seam.
class DockPreferenceAccess
{
public:
    virtual ~DockPreferenceAccess() = default;

    // The key's current value (a property-list value), nothing when it is not set.
    virtual std::optional<QVariant> read(const QString &key) = 0;
    // Sets the key; nothing removes it. Takes effect on disk with synchronize().
    virtual void write(const QString &key, const std::optional<QVariant> &value) = 0;
    // Writes the pending changes out; false when that failed.
    virtual bool synchronize() = 0;
    // Makes the Dock read its preferences again.
    virtual void restart() = 0;
};

// Linux has no system Dock, so its preferences domain is a layer of our own: a binary property
// list "com.apple.dock.plist" in a folder the caller names, and restarting the Dock runs a hook
// that does nothing unless one is given.
class DockPreferences : public DockPreferenceAccess
{
public:
    using RestartHook = std::function<void()>;

    explicit DockPreferences(QString folder, RestartHook restartHook = {});

    // Where the program keeps the system Dock's preferences domain: its folder in the user's
    // configuration location.
    static QString defaultFolder();

    QString filePath() const;

    std::optional<QVariant> read(const QString &key) override;
    void write(const QString &key, const std::optional<QVariant> &value) override;
    // Keys that are not pending keep their values on disk. A file that is there but cannot be
    // read as a dictionary is never overwritten: synchronizing fails instead.
    bool synchronize() override;
    void restart() override;

private:
    QString m_folder;
    RestartHook m_restartHook;
    QMap<QString, std::optional<QVariant>> m_pending;
};
