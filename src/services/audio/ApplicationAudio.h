#pragma once

#include "platform/RunningApp.h"
#include "services/audio/AppVolumeRecovery.h"
#include "services/audio/AudioProcessEntry.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <list>
#include <memory>

class AppAudioRoute;
class SoundServer;

// Per-app volume as the rest of the program sees it: the apps that play sound, a route for each
// app the user controls (up to eight), each one's volume and mute, and every app given back
// its own levels on demand, at quit and, through the recovery file, after a crash. A route whose
// levels the server would not take back is held: it blocks new routes until a full restore
// gives them back. Routes follow the server's events and their processes' ends, and show what
// other mixers set on the apps' streams; nothing polls. Main thread only.
class ApplicationAudio : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype routeLimit = 8;

    // `recoveryFile` is read now; apps it names get their levels back once the server is there.
    // The process `ownPid` (this program) is never listed.
    ApplicationAudio(std::shared_ptr<SoundServer> server, const QString &recoveryFile, qint32 ownPid,
                     const QString &procRoot = QStringLiteral("/proc"), QObject *parent = nullptr);
    ~ApplicationAudio() override;

    // The process's one controller, made on first use over the shared sound server connection,
    // with its recovery file in `folder` (the first call's folder counts).
    static ApplicationAudio &shared(const QString &folder);
    // A controller over a sound server that answers with no app playing and keeps no record, for
    // offscreen renders and previews, which show the controls as a session with its server has
    // them; made on first use.
    static ApplicationAudio &idle();
    // The shared controller when it was made; null otherwise.
    static ApplicationAudio *existing();

    // The apps to show, sorted by name.
    const QList<AudioProcessEntry> &processes() const { return m_processes; }
    // The volume of every controlled app, by entry id.
    const QMap<quint32, double> &volumes() const { return m_volumes; }
    // Whether a controlled app is silent: at volume 0, or with every stream muted by another
    // mixer.
    bool isMuted(quint32 id) const;
    // The latest message for the user; empty when there is none.
    const QString &error() const { return m_error; }
    // False while no sound server answers.
    bool hasServer() const;
    // Writes sent and not yet answered.
    int pendingWrites() const { return m_pendingWrites; }

    // A panel that shows the apps holds the connection while it is shown: a lost one is then
    // tried again by itself. Counted: each watch() needs its unwatch().
    void watch();
    void unwatch();

    // Lists the apps that play now (named from `running`, the desktop's apps) and the
    // controlled ones, also silent; connects again when the server was gone.
    void refresh(const QList<RunningApp> &running = {});
    // Takes the app under control at its present levels, changing nothing.
    void start(const AudioProcessEntry &process);
    // Clamps to 0...1; not-a-number, infinity or an app without a route change nothing.
    void setVolume(quint32 id, double volume);
    // Mutes an app, or gives it back the volume it had when muted (1.0 when none); an app muted
    // by another mixer has its streams' own mute switched off.
    void toggleMute(quint32 id);
    // Gives one app back its levels.
    void stop(quint32 id);
    // Gives every app back its levels and retries the held routes.
    void stop();
    // stop(), then waits for the server's answers, about a second at most: for quitting.
    void finish();

    // Why there are no controls: no sound server answered in this run, or the one that did went
    // away and is being tried again.
    QString unavailableMessage() const;
    static QString serverMissingMessage();
    static QString reconnectingMessage();
    static QString invalidRecoveryMessage();
    static QString limitMessage();
    static QString routingChangedMessage();

Q_SIGNALS:
    void processesChanged();
    // An app came under control or left it.
    void routesChanged();
    // A controlled app's volume changed.
    void volumeChanged(quint32 id);
    void errorChanged();
    // The server came or went.
    void serverChanged();

private:
    void list();
    void setError(const QString &error);
    void serverStreamsChanged();
    void serverStateChanged();
    void validate();
    void dropEarlierRuns();
    void restoreRoute(std::unique_ptr<AppAudioRoute> route);
    void routeRestored(AppAudioRoute *route, bool released);
    void finishRestoreAll();
    void recover();
    void giveBackRecorded();
    QList<AppVolumeRecovery::App> recordedApps() const;
    bool persist();
    void written(int error);

    std::shared_ptr<SoundServer> m_server;
    QString m_recoveryFile;
    qint32 m_ownPid;
    QString m_procRoot;
    // The desktop's names of the last listing, by pid; whether anyone asked for a list yet.
    QHash<qint32, QString> m_names;
    bool m_listed = false;
    // A sound server answered at some time in this run: its absence now is an outage.
    bool m_serverWasReady = false;
    QList<AudioProcessEntry> m_processes;
    QMap<quint32, double> m_volumes;
    QString m_error;
    std::map<quint32, std::unique_ptr<AppAudioRoute>> m_routes;
    // Routes whose levels are being given back.
    std::list<std::unique_ptr<AppAudioRoute>> m_restoring;
    std::list<std::unique_ptr<AppAudioRoute>> m_quarantined;
    QMap<quint32, double> m_unmuted;
    // Controlled apps whose streams another mixer muted, as last shown.
    QSet<quint32> m_mutedElsewhere;
    int m_watchers = 0;
    // Apps of the recovery file still to be given back.
    QList<AppVolumeRecovery::App> m_recovery;
    bool m_recovering = false;
    // The routes a full restore waits for.
    QSet<AppAudioRoute *> m_restoreAll;
    bool m_restoringAll = false;
    // The record last written, and the same without the volumes: when only those change, the
    // record need not reach stable storage before the next change.
    QByteArray m_written;
    QByteArray m_writtenStreams;
    int m_pendingWrites = 0;
};
