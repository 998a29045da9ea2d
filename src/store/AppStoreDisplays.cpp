#include "model/JsonReader.h"
#include "store/AppStore.h"

#include <QSet>
#include <algorithm>

namespace {

// The list stays still this long after the pointer last moved over a dock.
constexpr qint64 runningAppsHoldMilliseconds = 1500;

QList<DockWidget> shownOnDock(QList<DockWidget> widgets, const DockConfiguration &configuration)
{
    if (!configuration.desktopOptions().showPinnedWindows) {
        widgets.removeIf(
            [](const DockWidget &widget) { return widget.kind == QLatin1String("pinnedWindow"); });
    }
    return widgets;
}

} // namespace

QList<DockWidget> AppStore::displayedWidgets() const
{
    return shownOnDock(widgets(), m_config);
}

QList<DockWidget> AppStore::displayedWidgets(const std::optional<QString> &display) const
{
    return shownOnDock(m_config.profiles.value(profileIndex(display)).widgets, m_config);
}

bool AppStore::isPinned(const QString &display) const
{
    // Any entry pins, also one that names no profile.
    return m_config.desktopOptions().displayProfiles.contains(display);
}

void AppStore::pinDisplay(const QString &display, const std::optional<QUuid> &profile)
{
    DockConfiguration configuration = m_config;
    DesktopOptions options = configuration.desktopOptions();
    if (profile) {
        options.displayProfiles.insert(display, JsonReader::uuidText(*profile));
    } else {
        options.displayProfiles.remove(display);
    }
    configuration.setDesktopOptions(options);
    setConfig(std::move(configuration));
    refreshAll();
}

QList<RunningApp> AppStore::unpinnedRunningApps() const
{
    // An absent option counts as the empty text, so an app without a desktop entry counts as
    // pinned as soon as the active profile holds any widget.
    QSet<QString> pinnedPaths;
    for (const DockWidget &widget : widgets()) {
        pinnedPaths.insert(widget.options.value(QStringLiteral("path")));
        const QStringList paths = widget.options.value(QStringLiteral("paths")).split(QLatin1Char('\n'));
        for (const QString &path : paths) {
            pinnedPaths.insert(path);
        }
    }
    QList<RunningApp> unpinned;
    std::copy_if(m_runningApps.cbegin(), m_runningApps.cend(), std::back_inserter(unpinned),
                 [&](const RunningApp &app) { return !pinnedPaths.contains(app.bundlePath); });
    return unpinned;
}

void AppStore::apply(const QList<RunningApp> &apps)
{
    // An invalid m_runningAppsHeldUntil stands for the distant past: no hold.
    if (m_runningAppsHeldUntil.isValid() && now() < m_runningAppsHeldUntil) {
        m_deferredApps = apps;
        return;
    }
    m_deferredApps.reset();

    // The same processes in the same order are no change, whatever else about them changed.
    const bool sameProcesses
        = std::equal(apps.cbegin(), apps.cend(), m_runningApps.cbegin(), m_runningApps.cend(),
                     [](const RunningApp &a, const RunningApp &b) { return a.pid == b.pid; });
    if (sameProcesses) {
        return;
    }
    m_runningApps = apps;
    Q_EMIT runningAppsChanged();
    if (m_config.liveApps && m_onLayoutChange) {
        m_onLayoutChange();
    }
}

void AppStore::holdRunningApps()
{
    m_runningAppsHeldUntil = now().addMSecs(runningAppsHoldMilliseconds);
}

void AppStore::releaseRunningApps()
{
    m_runningAppsHeldUntil = QDateTime();
    if (m_deferredApps) {
        // apply() clears the waiting list, so it gets a copy.
        const QList<RunningApp> waiting = *m_deferredApps;
        apply(waiting);
    }
}
