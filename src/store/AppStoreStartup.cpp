/*
 * Brings a ready store to life: start() connects services and platform sources to it, runs the
 * first loads and begins a heartbeat that arms itself again. Service callbacks hold a guarded
 * pointer to the store, and platform signals go through later(), except the one before sleep,
 * which must finish its work at once. The clipboard history leaves the configuration early in
 * start(), and credentials without a widget are removed at the end.
 */
#include "clipboard/ClipboardStore.h"
#include "media/MediaService.h"
#include "media/MediaSource.h"
#include "platform/CalendarBackend.h"
#include "platform/Clock.h"
#include "platform/Pasteboard.h"
#include "platform/RunningAppsSource.h"
#include "platform/SleepMonitor.h"
#include "routines/NativeProductivity.h"
#include "services/connection/Keychain.h"
#include "store/AppStore.h"
#include "system/SystemMetrics.h"
#include "windows/WindowReservationJournal.h"
#include "windows/WindowService.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <chrono>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Build settings: the data folder's name, and a folder that replaces the data folder for the
// configuration file (empty when none).
const char *const dataDirectoryName = HALVORN_DATA_DIRECTORY_NAME;
const char *const phaseDataDirectory = HALVORN_PHASE_DATA_DIRECTORY;

constexpr auto heartbeatInterval = 1s;

// Runs `work` on the main thread after the current work item, unless the store is gone.
void later(AppStore *store, std::function<void(AppStore &)> work)
{
    // The store is the timer's context object, so Qt drops the pending call when the store is
    // destroyed. That is why capturing the plain pointer is enough.
    QTimer::singleShot(0, store, [store, work = std::move(work)] { work(*store); });
}

} // namespace

QString AppStore::defaultStorageDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
        + QString::fromUtf8(dataDirectoryName);
}

QString AppStore::defaultStorageFile()
{
    const QString phase = QString::fromUtf8(phaseDataDirectory);
    const QString folder = phase.isEmpty() ? defaultStorageDirectory() : phase;
    return QDir(folder).filePath(QStringLiteral("config.json"));
}

void AppStore::start()
{
    if (!m_ready) {
        return;
    }
    if (m_environment.platformReads) {
        refreshApps();
        m_system->sample();
    }
    // A diagnostic store stops after its first readings: it gets no journal, callbacks, heartbeat
    // or signal connections, and it migrates and deletes nothing.
    if (m_environment.diagnostic) {
        return;
    }

    migrateClipboardHistory();

    const QString folder = QFileInfo(m_environment.storageFile).absolutePath();
    // The journal lies beside the configuration file and is set first, so that the restore below
    // runs with it in place.
    m_windows->setJournal(std::make_unique<WindowReservationJournal>(
        QDir(folder).filePath(QStringLiteral("window-recovery.json"))));
    m_windows->restoreReservations();

    const QPointer<AppStore> guard(this);
    m_media->setOnConnectionChange([guard](std::optional<MediaSource> source) {
        if (!guard) {
            return;
        }
        DockConfiguration c = guard->config();
        // A report without a source clears the remembered player, so the next start does not
        // reconnect it.
        c.rememberedMediaSource = source ? std::optional(toString(*source)) : std::nullopt;
        guard->setConfig(std::move(c));
    });
    m_productivity->setOnConnect([guard](const QString &key) {
        if (!guard) {
            return;
        }
        DockConfiguration c = guard->config();
        // A configuration that has no list yet counts as one with an empty list.
        QStringList connections = c.nativeConnections.value_or(QStringList {});
        // A key already listed ends here, which avoids both a repeat and a needless configuration
        // change.
        if (connections.contains(key)) {
            return;
        }
        connections.append(key);
        c.nativeConnections = connections;
        guard->setConfig(std::move(c));
    });

    // Reconnect the player the user last connected, while a now-playing widget is shown.
    if (m_config.rememberedMediaSource && m_activeFamilies.contains(QStringLiteral("music"))) {
        // A stored name that matches no known source is skipped, and nothing is reconnected.
        if (const auto source = mediaSourceFromString(*m_config.rememberedMediaSource)) {
            m_media->disconnect(false);
            m_media->setSource(*source);
            m_media->setConnected(true);
            if (const auto &callback = m_media->onConnectionChange()) {
                // Hands the source to the callback set above, which writes it to the configuration
                // again as the remembered player.
                callback(*source);
            }
            m_media->refresh();
        }
    }

    refreshNativeProductivity();

    if (m_environment.pasteboard) {
        m_pasteboardCount = m_environment.pasteboard->changeCount();
    }

    scheduleHeartbeat();

    if (CalendarBackend *calendar = m_environment.calendar) {
        connect(calendar, &CalendarBackend::changed, this, [this] {
            // Deferred so that the reloads do not run inside the backend's own signal.
            later(this, [](AppStore &store) {
                store.loadCalendar();
                store.loadReminders();
            });
        });
    }
    if (SleepMonitor *sleep = m_environment.sleep) {
        // Runs inside the signal: the monitor lets the machine sleep once this returns.
        connect(sleep, &SleepMonitor::willSleep, this, [this] {
            // Written directly and not through later(), because a deferred call might run only
            // after the machine has slept.
            cancelPendingSave();
            save();
        });
        connect(sleep, &SleepMonitor::didWake, this, [this] {
            // Reservations are restored before the heartbeat and the remote loads run, all outside
            // the monitor's signal.
            later(this, [](AppStore &store) {
                store.windows().restoreReservations();
                store.heartbeat();
                store.refreshAll();
            });
        });
    }
    if (RunningAppsSource *apps = m_environment.runningApps) {
        connect(apps, &RunningAppsSource::changed, this,
                [this] { later(this, [](AppStore &store) { store.refreshApps(); }); });
    }

    loadCalendar();
    loadReminders();
    refreshAll();

    // Only the application's own store removes credentials, and only when the configuration
    // it read is the user's: a start on defaults must not delete the credentials of widgets
    // that an unreadable file still names.
    if (m_environment.primary && m_loadedFromFile) {
        // Ids from every profile are gathered, not just the active one. A widget left out of this
        // set would count as an orphan and lose its credentials.
        QSet<QUuid> widgets;
        for (const DockProfile &profile : std::as_const(m_config.profiles)) {
            for (const DockWidget &widget : profile.widgets) {
                widgets.insert(widget.id);
            }
        }
        try {
            m_keychain->removeOrphans(widgets);
        } catch (const std::exception &) {
            // Tried again at the next start.
        }
    }
}

// Arms a single beat. The callback arms the next one before it calls heartbeat(), so a
// stopHeartbeat() made during that work ends the chain and is not undone by a later re-arm.
void AppStore::scheduleHeartbeat()
{
    const QPointer<AppStore> guard(this);
    m_timer = m_clock.schedule(heartbeatInterval, [guard] {
        if (!guard) {
            return;
        }
        guard->scheduleHeartbeat();
        guard->heartbeat();
    });
}

void AppStore::stopHeartbeat()
{
    m_timer.reset();
}

void AppStore::refreshApps()
{
    if (!m_environment.runningApps) {
        return;
    }
    const qint32 ownPid = static_cast<qint32>(::getpid());
    const QString ownIdentifier = QCoreApplication::applicationName();
    QList<RunningApp> apps;
    for (const RunningApp &app : m_environment.runningApps->list()) {
        // Leaves out this process by pid, and other processes of the same application by
        // identifier. With an empty application name the second test is off, since it would drop
        // apps that have no identifier.
        if (app.pid != ownPid && (ownIdentifier.isEmpty() || app.bundleIdentifier != ownIdentifier)) {
            apps.append(app);
        }
    }
    apply(m_appOrder.ordered(apps, [](const RunningApp &app) { return app.pid; }));
}

// Moves the clipboard history out of the configuration into the clipboard store. The
// configuration's copy is cleared only after migrate returns without throwing, so a failure shows
// an error, keeps the entries and lets the next start try again.
void AppStore::migrateClipboardHistory()
{
    if (m_config.clipboard.isEmpty()) {
        return;
    }
    try {
        m_clipboard->migrate(m_config.clipboard);
    } catch (const std::exception &failure) {
        setError(QString::fromUtf8(failure.what()));
        return;
    }
    DockConfiguration c = m_config;
    c.clipboard.clear();
    setConfig(std::move(c));
}
