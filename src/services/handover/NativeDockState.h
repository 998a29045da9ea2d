#pragma once

#include "model/DockLayout.h"

#include <QString>
#include <QVariantMap>
#include <optional>

class DockPreferenceAccess;

// The hand-over of the system Dock's auto-hide preferences. Before the first change the two keys
// are recorded durably in "native-dock-recovery.plist"; they are put back when a layout that does
// not need the hand-over is chosen, on shutdown, on request, and by the next instance for the
// same folder after a crash.
class NativeDockState
{
public:
    // Replays a recovery file found in `directory` at once. Never throws: problems end up in
    // recoveryError(), which blocks apply().
    NativeDockState(const QString &directory, DockPreferenceAccess &preferences);
    NativeDockState(const NativeDockState &) = delete;
    NativeDockState &operator=(const NativeDockState &) = delete;

    // The recovery file's path.
    QString url() const { return m_url; }
    // The two keys as they were before the first change ("__absent__" for an unset key).
    const std::optional<QVariantMap> &original() const { return m_original; }
    // The layout last applied successfully.
    std::optional<DockLayout> current() const { return m_current; }
    const std::optional<QString> &recoveryError() const { return m_recoveryError; }

    // Brings the system Dock into the state the layout needs. Throws DomainError or the file's
    // IoError.
    void apply(DockLayout layout);
    // Puts the recorded keys back and deletes the recovery file. Succeeds without a word when
    // nothing is held, but throws the recovery error when a recovery file could not be replayed,
    // so success always means the saved values are back. Throws DomainError when the values are
    // not back, and IoError when they are but the file could not be deleted.
    void restore();
    // Renames a recovery file that held nothing replayable to a name no other file has, so it no
    // longer blocks later launches. A valid file is kept for a later replay. True when renamed.
    bool setAsideInvalidFile();

    // Removes both keys without looking at any recovery file; the synchronize result.
    static bool resetToSystemDefaults(DockPreferenceAccess &preferences);

private:
    void takeSnapshot();

    QString m_url;
    DockPreferenceAccess &m_preferences;
    std::optional<QVariantMap> m_original;
    std::optional<DockLayout> m_current;
    std::optional<QString> m_recoveryError;
};
