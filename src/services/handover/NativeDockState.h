#pragma once

#include "model/dock/DockLayout.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

class DockPreferenceAccess;

// The hand-over of the desktop dock's auto-hide. Before the first change the two keys are
// recorded durably in "native-dock-recovery.plist", and beside it, in
// "desktop-dock-recovery.json", the desktop dock they went to with its own values as they were;
// both are put back when a layout that does not need the hand-over is chosen, on shutdown, on
// request, and by the next instance for the same folder after a crash, through the desktop dock
// that was recorded.
class NativeDockState
{
public:
    // Replays a recovery file found in `directory` at once. Never throws: problems end up in
    // recoveryError(), which blocks apply().
    NativeDockState(const QString &directory, DockPreferenceAccess &preferences);
    NativeDockState(const NativeDockState &) = delete;
    NativeDockState &operator=(const NativeDockState &) = delete;

    // The recovery file's path, and that of the desktop dock's record beside it.
    QString url() const { return m_url; }
    QString desktopUrl() const { return m_desktopUrl; }
    // The desktop dock the hand-over reaches; the layer of our own where none runs.
    DockPreferenceAccess &preferences() const { return m_preferences; }
    // The two keys as they were before the first change ("__absent__" for an unset key).
    const std::optional<QVariantMap> &original() const { return m_original; }
    // The layout last applied successfully.
    std::optional<DockLayout> current() const { return m_current; }
    // The desktop's settings service left a change unanswered, and what it was given may still
    // land: what the desktop dock holds is no longer known, so the next apply() is made in full,
    // also of the current layout.
    void forgetConfirmation() { m_confirmed = false; }
    const std::optional<QString> &recoveryError() const { return m_recoveryError; }

    // Brings the desktop dock into the state the layout needs. Throws DomainError or the file's
    // IoError.
    void apply(DockLayout layout);
    // Puts the recorded values back and deletes the recovery files. Succeeds without a word when
    // nothing is held, but throws the recovery error when a recovery file could not be replayed,
    // so success always means the saved values are back. Throws DomainError when the values are
    // not back, and IoError when they are but the file could not be deleted.
    void restore();
    // Renames a recovery file that held nothing replayable (and the record beside it) to a name
    // no other file has, so it no longer blocks later launches. A valid file is kept for a later
    // replay. True when renamed.
    bool setAsideInvalidFile();

    // Removes both keys without looking at any recovery file; the synchronize result.
    static bool resetToSystemDefaults(DockPreferenceAccess &preferences);

private:
    // The desktop dock a snapshot went through and its own values then.
    struct Recorded
    {
        QString backend;
        QJsonObject values;
    };

    void takeSnapshot();
    // The record beside a valid recovery file; nothing when it is unusable, with the reason in
    // recoveryError.
    std::optional<Recorded> readRecorded();

    QString m_url;
    QString m_desktopUrl;
    DockPreferenceAccess &m_preferences;
    std::optional<QVariantMap> m_original;
    std::optional<Recorded> m_recorded;
    std::optional<DockLayout> m_current;
    bool m_confirmed = true;
    std::optional<QString> m_recoveryError;
};
