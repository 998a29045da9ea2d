#include "services/audio/ApplicationAudio.h"

#include "model/common/AtomicFile.h"
#include "platform/ProcessExitWatch.h"
#include "platform/SoundServer.h"
#include "platform/audio/IdleSoundServer.h"
#include "platform/audio/SoundServerModule.h"
#include "platform/system/ProcStatLine.h"
#include "services/ServicesLog.h"
#include "services/audio/AppAudioRoute.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QPointer<ApplicationAudio> sharedController;

QString heldMessage()
{
    return u"The sound server did not release a route. Original playback restoration is not confirmed. "
           u"Try Restore All Playback."_s;
}

// The step and what went wrong in words; the server's error number tells the user nothing.
QString failedMessage(const QString &label, int error)
{
    const QString why = error == SoundServer::timedOut ? u"the sound server did not answer in time"_s
        : error == SoundServer::connectionLost         ? u"the connection to the sound server ended"_s
                                                       : u"the sound server refused the change"_s;
    return label + u" failed: "_s + why + u". Check that the sound server is running."_s;
}

// The record without its volumes: what must be on stable storage before a change.
QByteArray streamsOf(QList<AppVolumeRecovery::App> apps)
{
    for (AppVolumeRecovery::App &app : apps) {
        app.volume.reset();
    }
    return AppVolumeRecovery::encode(apps);
}

} // namespace

QString ApplicationAudio::serverMissingMessage()
{
    return u"App Volume needs a PulseAudio or PipeWire sound server."_s;
}

QString ApplicationAudio::reconnectingMessage()
{
    return u"App Volume lost the sound server and is reconnecting to it."_s;
}

QString ApplicationAudio::unavailableMessage() const
{
    // Another of the program's connections may have met the server before this one first tried.
    return m_serverWasReady || SoundServerModule::reachedInThisRun() ? reconnectingMessage()
                                                                     : serverMissingMessage();
}

QString ApplicationAudio::invalidRecoveryMessage()
{
    return u"App volume recovery data is invalid."_s;
}

QString ApplicationAudio::limitMessage()
{
    return u"Up to eight apps can be controlled together. Stop a route before adding another."_s;
}

QString ApplicationAudio::routingChangedMessage()
{
    return u"Audio routing changed. Affected apps were restored; reconnect to adjust their volume."_s;
}

ApplicationAudio::ApplicationAudio(std::shared_ptr<SoundServer> server, const QString &recoveryFile,
                                   qint32 ownPid, const QString &procRoot, QObject *parent)
    : QObject(parent)
    , m_server(std::move(server))
    , m_recoveryFile(recoveryFile)
    , m_ownPid(ownPid)
    , m_procRoot(procRoot)
{
    AppVolumeRecovery::Reading reading = AppVolumeRecovery::read(m_recoveryFile);
    if (reading.valid) {
        m_recovery = std::move(reading.apps);
        m_written = AppVolumeRecovery::encode(m_recovery);
        m_writtenStreams = streamsOf(m_recovery);
    } else {
        // Left as it is: a file of ours never looks like that, so it says nothing to act on.
        qCWarning(lcMedia) << "The app volume recovery file is unreadable:" << m_recoveryFile;
        m_error = invalidRecoveryMessage();
    }
    m_serverWasReady = m_server->state() == SoundServer::State::ready;
    connect(m_server.get(), &SoundServer::stateChanged, this, &ApplicationAudio::serverStateChanged);
    connect(m_server.get(), &SoundServer::streamsChanged, this, &ApplicationAudio::serverStreamsChanged);
    QMetaObject::invokeMethod(this, &ApplicationAudio::recover, Qt::QueuedConnection);
}

ApplicationAudio::~ApplicationAudio()
{
    if (m_watchers > 0) {
        m_server->keepConnected(false);
    }
    // The last user's release ends the connection, which answers every write still due; this
    // object hears none of them (the record keeps what was not given back).
    std::shared_ptr<SoundServer> server = std::move(m_server);
    server.reset();
}

ApplicationAudio &ApplicationAudio::shared(const QString &folder)
{
    if (!sharedController) {
        sharedController = new ApplicationAudio(SoundServerModule::shared(SoundServer::Mirror::streams),
                                                QDir(folder).filePath(QString::fromLatin1(AppVolumeRecovery::fileName)),
                                                qint32(::getpid()), u"/proc"_s, QCoreApplication::instance());
    }
    return *sharedController;
}

ApplicationAudio &ApplicationAudio::idle()
{
    static QPointer<ApplicationAudio> controller;
    if (!controller) {
        controller = new ApplicationAudio(std::make_shared<IdleSoundServer>(), QString(), qint32(::getpid()),
                                          u"/proc"_s, QCoreApplication::instance());
    }
    return *controller;
}

ApplicationAudio *ApplicationAudio::existing()
{
    return sharedController;
}

bool ApplicationAudio::hasServer() const
{
    return m_server->state() != SoundServer::State::failed;
}

bool ApplicationAudio::isMuted(quint32 id) const
{
    return m_volumes.value(id, 1.0) == 0 || m_mutedElsewhere.contains(id);
}

void ApplicationAudio::watch()
{
    if (m_watchers++ == 0) {
        m_server->keepConnected(true);
    }
}

void ApplicationAudio::unwatch()
{
    if (m_watchers > 0 && --m_watchers == 0) {
        m_server->keepConnected(false);
    }
}

void ApplicationAudio::serverStateChanged()
{
    m_serverWasReady = m_serverWasReady || m_server->state() == SoundServer::State::ready;
    validate();
    dropEarlierRuns();
    recover();
    // A list asked for while the server was still being reached is read once it is there.
    if (m_listed && m_server->state() == SoundServer::State::ready) {
        list();
    }
    Q_EMIT serverChanged();
}

void ApplicationAudio::dropEarlierRuns()
{
    if (m_server->state() != SoundServer::State::ready) {
        return;
    }
    // Routes held or being given back on a run of the server that ended: their streams ended
    // with it, so nothing is left to give back.
    const quint32 cookie = m_server->cookie();
    const auto earlier = [cookie](const std::unique_ptr<AppAudioRoute> &route) { return route->cookie() != cookie; };
    if (m_quarantined.remove_if(earlier) == 0) {
        return;
    }
    persist();
    if (m_quarantined.empty() && !m_restoringAll) {
        setError(routingChangedMessage());
    }
}

void ApplicationAudio::setError(const QString &error)
{
    if (error != m_error) {
        m_error = error;
        Q_EMIT errorChanged();
    }
}

void ApplicationAudio::refresh(const QList<RunningApp> &running)
{
    m_server->reconnect();
    m_listed = true;
    m_names.clear();
    for (const RunningApp &app : running) {
        if (app.pid > 0 && !app.name.isEmpty()) {
            m_names.insert(app.pid, app.name);
        }
    }
    list();
}

void ApplicationAudio::list()
{
    QList<AudioProcessEntry> entries = AudioProcessEntry::playing(m_server->streams(), m_ownPid, m_names);
    // A controlled app stays listed while it is silent.
    for (const auto &[id, route] : m_routes) {
        const bool listed = std::any_of(entries.cbegin(), entries.cend(),
                                        [id = id](const AudioProcessEntry &entry) { return entry.id == id; });
        if (!listed) {
            entries.append(route->process());
        }
    }
    AudioProcessEntry::sortByName(entries);
    if (entries != m_processes) {
        m_processes = std::move(entries);
        Q_EMIT processesChanged();
    }
}

void ApplicationAudio::start(const AudioProcessEntry &process)
{
    if (m_routes.contains(process.id)) {
        return;
    }
    if (!m_quarantined.empty()) {
        setError(u"The sound server has not released an earlier route. Restore playback before enabling "
                 u"another app."_s);
        return;
    }
    if (qsizetype(m_routes.size()) >= routeLimit) {
        setError(limitMessage());
        return;
    }
    if (m_server->state() != SoundServer::State::ready) {
        setError(unavailableMessage());
        return;
    }
    auto route = std::make_unique<AppAudioRoute>(process, *m_server, m_procRoot);
    // An earlier route of the app may still be giving its levels back: those are the originals.
    for (const auto &earlier : m_restoring) {
        if (earlier->process().id == process.id) {
            route->inherit(*earlier);
        }
    }
    route->follow(m_server->streams());
    if (ProcessExitWatch *exit = route->exitWatch()) {
        connect(exit, &ProcessExitWatch::exited, this, &ApplicationAudio::validate, Qt::QueuedConnection);
    }
    m_routes.emplace(process.id, std::move(route));
    m_volumes.insert(process.id, 1.0);
    setError(QString());
    Q_EMIT routesChanged();
}

void ApplicationAudio::setVolume(quint32 id, double volume)
{
    const auto found = m_routes.find(id);
    if (!std::isfinite(volume) || found == m_routes.end()) {
        return;
    }
    volume = std::clamp(volume, 0.0, 1.0);
    AppAudioRoute &route = *found->second;
    if (!route.isChanged()) {
        // Written down before the first change, so a crash cannot keep the app at this level.
        route.setChanged(true);
        if (!persist()) {
            route.setChanged(false);
            return;
        }
    }
    m_pendingWrites += route.apply(*m_server, volume, this, [this](quint32 stream, int error) {
        --m_pendingWrites;
        if (!m_server) {
            return;
        }
        const auto &streams = m_server->streams();
        const bool gone = std::none_of(streams.cbegin(), streams.cend(),
                                       [stream](const SoundStream &s) { return s.index == stream; });
        if (error != 0 && !gone) {
            setError(failedMessage(u"Set app volume"_s, error));
        }
    });
    m_volumes.insert(id, volume);
    // The app's streams that start later take their levels from this volume, also after a crash.
    persist();
    Q_EMIT volumeChanged(id);
}

void ApplicationAudio::toggleMute(quint32 id)
{
    const auto found = m_volumes.constFind(id);
    if (found == m_volumes.constEnd()) {
        return;
    }
    if (m_mutedElsewhere.contains(id)) {
        // Muted in another mixer: its switch goes off, and the volume stays as it is.
        const AudioProcessEntry process = m_routes.at(id)->process();
        QList<quint32> muted;
        for (const SoundStream &stream : m_server->streams()) {
            if (process.owns(stream) && stream.muted) {
                muted.append(stream.index);
            }
        }
        for (const quint32 stream : std::as_const(muted)) {
            ++m_pendingWrites;
            m_server->setMute(stream, false, this, [this](int error) {
                --m_pendingWrites;
                if (error != 0 && error != SoundServer::noEntity) {
                    setError(failedMessage(u"Unmute app"_s, error));
                }
            });
        }
        if (*found > 0) {
            return;
        }
    }
    if (*found > 0) {
        m_unmuted.insert(id, *found);
        setVolume(id, 0);
    } else {
        setVolume(id, m_unmuted.value(id, 1.0));
    }
}

void ApplicationAudio::stop(quint32 id)
{
    const auto found = m_routes.find(id);
    if (found == m_routes.end()) {
        return;
    }
    std::unique_ptr<AppAudioRoute> route = std::move(found->second);
    m_routes.erase(found);
    m_volumes.remove(id);
    m_unmuted.remove(id);
    m_mutedElsewhere.remove(id);
    Q_EMIT routesChanged();
    restoreRoute(std::move(route));
}

void ApplicationAudio::restoreRoute(std::unique_ptr<AppAudioRoute> route)
{
    AppAudioRoute *raw = route.get();
    m_restoring.push_back(std::move(route));
    if (!raw->isChanged()) {
        // Nothing was ever written: the streams play as their apps left them.
        routeRestored(raw, true);
        return;
    }
    raw->restore(*m_server, this, [this, raw](bool released) { routeRestored(raw, released); });
}

void ApplicationAudio::routeRestored(AppAudioRoute *route, bool released)
{
    if (!m_server) {
        return;
    }
    const auto found = std::find_if(m_restoring.begin(), m_restoring.end(),
                                    [route](const auto &restoring) { return restoring.get() == route; });
    if (found == m_restoring.end()) {
        return;
    }
    std::unique_ptr<AppAudioRoute> done = std::move(*found);
    m_restoring.erase(found);
    if (!released) {
        m_quarantined.push_back(std::move(done));
        if (!m_restoringAll) {
            setError(heldMessage());
        }
    }
    persist();
    m_restoreAll.remove(route);
    if (m_restoringAll && m_restoreAll.isEmpty()) {
        finishRestoreAll();
    }
}

void ApplicationAudio::stop()
{
    m_restoringAll = true;
    QList<AppAudioRoute *> routes;
    for (const auto &[id, route] : m_routes) {
        routes.append(route.get());
    }
    for (auto &route : m_quarantined) {
        routes.append(route.get());
    }
    for (AppAudioRoute *route : std::as_const(routes)) {
        m_restoreAll.insert(route);
    }
    QList<quint32> ids;
    for (const auto &[id, route] : m_routes) {
        ids.append(id);
    }
    for (const quint32 id : std::as_const(ids)) {
        stop(id);
    }
    std::list<std::unique_ptr<AppAudioRoute>> held = std::move(m_quarantined);
    m_quarantined.clear();
    for (auto &route : held) {
        restoreRoute(std::move(route));
    }
    if (m_restoringAll && m_restoreAll.isEmpty()) {
        finishRestoreAll();
    }
}

void ApplicationAudio::finishRestoreAll()
{
    m_restoringAll = false;
    setError(m_quarantined.empty() ? QString()
                                   : u"The sound server still holds an audio route. Restart Halvorn before trying "
                                     u"again; restoration could not be confirmed."_s);
}

void ApplicationAudio::finish()
{
    stop();
    const QDeadlineTimer deadline(1100);
    QEventLoop loop;
    QTimer wake;
    wake.setSingleShot(true);
    connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
    while ((m_pendingWrites > 0 || !m_restoring.empty()) && !deadline.hasExpired()) {
        wake.start(int(std::max<qint64>(deadline.remainingTime(), 1)));
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    }
}

void ApplicationAudio::validate()
{
    QList<quint32> invalid;
    for (const auto &[id, route] : m_routes) {
        if (!route->isValid(*m_server)) {
            invalid.append(id);
        }
    }
    if (invalid.isEmpty()) {
        return;
    }
    for (const quint32 id : std::as_const(invalid)) {
        stop(id);
    }
    if (m_quarantined.empty()) {
        setError(routingChangedMessage());
    }
}

void ApplicationAudio::serverStreamsChanged()
{
    // A copy: the writes below may change the server's own list.
    const QList<SoundStream> streams = m_server->streams();
    for (const auto &[id, route] : m_routes) {
        // What another mixer set shows as the app's volume.
        if (route->followOutside(streams)) {
            route->rememberOriginals(*m_server, this);
            m_volumes.insert(id, route->volume());
            persist();
            Q_EMIT volumeChanged(id);
        }
        const bool muted = route->isMutedElsewhere(streams);
        if (muted != m_mutedElsewhere.contains(id)) {
            if (muted) {
                m_mutedElsewhere.insert(id);
            } else {
                m_mutedElsewhere.remove(id);
            }
            Q_EMIT volumeChanged(id);
        }
        // A new stream of a controlled app plays at the app's volume at once.
        const QList<quint32> added = route->follow(streams);
        if (added.isEmpty() || !route->isChanged()) {
            continue;
        }
        if (!persist()) {
            continue;
        }
        m_pendingWrites += route->apply(*m_server, route->volume(), this,
                                        [this](quint32, int) { --m_pendingWrites; }, added);
    }
}

void ApplicationAudio::recover()
{
    if (m_recovering || m_recovery.isEmpty() || m_server->state() != SoundServer::State::ready) {
        return;
    }
    m_recovering = true;
    // The mirror may lag the server by a moment; the record is settled on what the server has.
    m_server->sync(this, [this](bool ok) {
        if (!m_server) {
            return;
        }
        if (!ok) {
            m_recovering = false;
            return;
        }
        giveBackRecorded();
    });
}

void ApplicationAudio::giveBackRecorded()
{
    struct Progress
    {
        int left = 0;
        bool complete = true;
    };
    auto progress = std::make_shared<Progress>();
    const auto finished = [this, progress] {
        m_recovering = false;
        if (progress->complete) {
            m_recovery.clear();
            persist();
        }
    };
    // What the server remembers for an app's next run may be a level of ours, saved when a
    // stream changed after the crash, also of an app that has quit since and on a later run of
    // the server: where it still is, the app's own goes back.
    for (const AppVolumeRecovery::App &app : std::as_const(m_recovery)) {
        for (const AppVolumeRecovery::Stream &recorded : app.streams) {
            if (!app.volume || recorded.memory.isEmpty()) {
                continue;
            }
            ++progress->left;
            m_server->putBackOwnVolume(recorded.memory, AppAudioRoute::scaled(recorded.volume, *app.volume),
                                       recorded.volume, this, [this, progress, finished] {
                                           if (m_server && --progress->left == 0) {
                                               finished();
                                           }
                                       });
        }
    }
    // Only streams that the same run of the app plays on the same run of the server, and only
    // while they play at a level of ours: those recorded, still at the level the record's volume
    // made of theirs (another mixer's level since is the user's), and those that started since
    // at such a level. A record from before the volume was kept cannot tell, and gives back all.
    for (const AppVolumeRecovery::App &app : std::as_const(m_recovery)) {
        if (app.cookie != m_server->cookie() || ProcStatLine::startTicks(m_procRoot, app.pid) != app.start) {
            continue;
        }
        QList<AppAudioRoute::Echo> echoes;
        if (app.volume) {
            for (const AppVolumeRecovery::Stream &recorded : app.streams) {
                echoes.append({ AppAudioRoute::scaled(recorded.volume, *app.volume), recorded.volume });
            }
        }
        const QList<SoundStream> streams = m_server->streams();
        for (const SoundStream &stream : streams) {
            if (stream.pid != app.pid) {
                continue;
            }
            const auto recorded = std::find_if(app.streams.cbegin(), app.streams.cend(),
                                               [&stream](const auto &entry) { return entry.index == stream.index; });
            const std::optional<QList<quint32>> original = recorded != app.streams.cend()
                ? std::optional(recorded->volume)
                : AppAudioRoute::originalOf(stream.volume, echoes);
            if (!original || (recorded == app.streams.cend() && *original == stream.volume)) {
                continue;
            }
            if (recorded != app.streams.cend() && app.volume
                && stream.volume != AppAudioRoute::scaled(recorded->volume, *app.volume)) {
                continue;
            }
            ++progress->left;
            m_server->setVolume(stream.index, *original, this, [this, progress, finished](int error) {
                if (!m_server) {
                    return;
                }
                // A stream that went meanwhile needs nothing back; an unanswered write keeps the
                // record for the next connection.
                if (error == SoundServer::timedOut || error == SoundServer::connectionLost) {
                    progress->complete = false;
                }
                if (--progress->left == 0) {
                    finished();
                }
            });
        }
    }
    if (progress->left == 0) {
        finished();
    }
}

QList<AppVolumeRecovery::App> ApplicationAudio::recordedApps() const
{
    QList<AppVolumeRecovery::App> apps = m_recovery;
    const auto add = [&apps](const AppAudioRoute &route) {
        if (route.isChanged()) {
            apps.append(route.record());
        }
    };
    for (const auto &[id, route] : m_routes) {
        add(*route);
    }
    for (const auto &route : m_restoring) {
        add(*route);
    }
    for (const auto &route : m_quarantined) {
        add(*route);
    }
    return apps;
}

bool ApplicationAudio::persist()
{
    const QList<AppVolumeRecovery::App> apps = recordedApps();
    const QByteArray bytes = AppVolumeRecovery::encode(apps);
    if (bytes == m_written) {
        return true;
    }
    // The streams and their originals reach stable storage before any change is made. A new
    // volume alone need not: a crash of this program leaves it in the system's cache, and one
    // of the machine ends the sound server's run, and with it every level to give back.
    const QByteArray streams = streamsOf(apps);
    const AtomicFile::Sync sync = streams == m_writtenStreams ? AtomicFile::Sync::none : AtomicFile::Sync::durable;
    try {
        AtomicFile::write(m_recoveryFile, bytes, sync);
        m_written = bytes;
        m_writtenStreams = streams;
        return true;
    } catch (const DomainError &error) {
        qCWarning(lcMedia) << "The app volume recovery file could not be written:" << error.message();
        setError(u"App volume could not save its recovery data. Check that the data folder can be written."_s);
        return false;
    }
}
