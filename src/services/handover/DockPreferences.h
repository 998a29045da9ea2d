#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>

// The desktop dock's auto-hide, seen as the two preferences "autohide" and "autohide-delay".
// Everything the hand-over does to the desktop's own dock goes through this seam; each desktop
// has its own implementation, which maps the two keys onto what its dock offers.
class DockPreferenceAccess
{
public:
    virtual ~DockPreferenceAccess() = default;

    // The two keys, always handled in this order.
    static inline const QString autohideKey = QStringLiteral("autohide");
    static inline const QString delayKey = QStringLiteral("autohide-delay");

    // Which desktop dock these preferences reach, recorded with a snapshot so that a replay goes
    // through the same one: "gnome", "plasma", "xfce", or "file" for the layer of our own.
    virtual QString backend() const = 0;

    // The key's current value (a property-list value), nothing when it is not set.
    virtual std::optional<QVariant> read(const QString &key) = 0;
    // Sets the key; nothing removes it. Takes effect with synchronize().
    virtual void write(const QString &key, const std::optional<QVariant> &value) = 0;
    // Writes the pending changes out and reads them back; false when either failed.
    virtual bool synchronize() = 0;
    // Makes the dock take up its preferences, where it does not do so by itself.
    virtual void restart() = 0;
    // Whether the desktop's dock runs now, so that resetting its settings reaches one.
    virtual bool dockRuns() { return true; }
    // The settings service left the last call unanswered (it hangs, or is stopped) and has
    // answered none since: a change that failed then can be made once it answers.
    virtual bool unanswered() const { return false; }

    // The desktop's own values that writing the keys changes, exactly as they are now, for
    // putting them back later; empty when the two keys say it all. Nothing when they cannot be
    // read.
    virtual std::optional<QJsonObject> nativeValues() { return QJsonObject(); }
    // Stages values nativeValues() returned, for the next synchronize() to write back. False,
    // staging nothing, when they are not of the form this backend records.
    virtual bool putBack(const QJsonObject &values) { return values.isEmpty(); }
    // The preferences of the desktop dock `backend` names, for a snapshot taken through it; this
    // object for its own name, nothing for a desktop dock this one cannot reach.
    virtual DockPreferenceAccess *recorded(const QString &backend)
    {
        return backend == this->backend() ? this : nullptr;
    }
};

// Where no desktop dock runs, the two keys are a layer of our own: a binary property list
// "desktop-dock.plist" in a folder the caller names. Nothing reads it but the hand-over itself,
// so there is nothing to restart. A layer an older build kept under its earlier name is taken
// over the first time the layer is used.
class DockPreferences : public DockPreferenceAccess
{
public:
    explicit DockPreferences(QString folder);

    static constexpr const char *backendName = "file";

    // Where the program keeps that layer: its folder in the user's configuration location.
    static QString defaultFolder();

    QString filePath() const;

    QString backend() const override { return QLatin1String(backendName); }
    std::optional<QVariant> read(const QString &key) override;
    void write(const QString &key, const std::optional<QVariant> &value) override;
    // Keys that are not pending keep their values on disk. A file that is there but cannot be
    // read as a dictionary is never overwritten: synchronizing fails instead.
    bool synchronize() override;
    void restart() override { }

private:
    QString m_folder;
    QMap<QString, std::optional<QVariant>> m_pending;
};
