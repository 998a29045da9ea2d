/*
 * Keeps the main thread's copy of the app list that a watcher works out on another thread, and
 * emits changed() when apps come or go. Each new list arrives as a queued signal and replaces the
 * copy, and a posted call then announces a burst once. Losing the shared connection empties the
 * copy, and m_connected is not set again afterwards.
 */
#include "platform/x11/X11RunningApps.h"

#include "platform/PlatformLog.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11RunningAppsWatcher.h"
#include "platform/x11/X11WatchThread.h"

#include <algorithm>

using namespace Qt::StringLiterals;

X11RunningApps::X11RunningApps(X11Connection &x, QStringList entryFolders, QString procRoot, QObject *parent)
    : RunningAppsSource(parent)
    , m_x(x)
{
    if (!m_x.ewmh()) {
        qCInfo(lcX11) << "no EWMH on the X server: running apps are not listed";
        return;
    }
    m_connected = true;
    auto *watcher = new X11RunningAppsWatcher(std::move(entryFolders), std::move(procRoot));
    connect(watcher, &X11RunningAppsWatcher::listed, this, [this](const QList<RunningApp> &apps) {
        // A list queued before the connection was lost can still arrive after it and would refill
        // the cleared copy.
        if (!m_connected) {
            return;
        }
        // Another name or icon is taken without a word: only apps that come or go are told.
        const bool cameOrWent
            = !std::equal(apps.cbegin(), apps.cend(), m_apps.cbegin(), m_apps.cend(),
                          [](const RunningApp &a, const RunningApp &b) { return a.pid == b.pid; });
        m_apps = apps;
        // Lists taken together are announced once, after them.
        if (cameOrWent && !m_announcing) {
            m_announcing = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Reset before the signal, so a list taken while slots run can post another
                    // announcement.
                    m_announcing = false;
                    if (m_connected) {
                        Q_EMIT changed();
                    }
                },
                Qt::QueuedConnection);
        }
    });
    // Made after the connect above, so the thread cannot deliver a first list that nobody hears.
    m_watch = std::make_unique<X11WatchThread>(m_x.display(), u"running apps"_s, watcher,
                                               [watcher](X11Connection &own) { watcher->start(own); });
    // The server went away: every app it listed is gone with it.
    connect(&m_x, &X11Connection::lost, this, [this] {
        if (m_connected) {
            m_connected = false;
            m_apps.clear();
            Q_EMIT changed();
        }
    });
}

// Defined here because the header only declares X11WatchThread, which unique_ptr must see whole to
// delete.
X11RunningApps::~X11RunningApps() = default;

bool X11RunningApps::isConnected() const
{
    return m_connected;
}

QList<RunningApp> X11RunningApps::list()
{
    return m_connected && m_x.isConnected() ? m_apps : QList<RunningApp>();
}

std::optional<QDateTime> X11RunningApps::launchDate(const QString &procRoot, qint32 pid)
{
    return X11RunningAppsWatcher::launchDate(procRoot, pid);
}
