/*
 * Takes this program out of the source's list, orders the rest and announces it through changed()
 * when the sequence of processes differs. refresh() hands its list to apply(), which parks it in
 * m_waiting during a hold; release() and releaseIfDue() send it through apply() again. No timer
 * runs here, so a parked list appears only when one of these calls comes after the hold.
 */
#include "store/RunningAppsFeed.h"

#include "model/configuration/WidgetOption.h"
#include "platform/Clock.h"
#include "platform/RunningAppsSource.h"
#include "services/usage/PerplexityUsage.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>
#include <algorithm>
#include <unistd.h>

RunningAppsFeed::RunningAppsFeed(RunningAppsSource *source, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_source(source)
    , m_clock(clock)
{
}

std::chrono::steady_clock::time_point RunningAppsFeed::now() const
{
    return m_frozenAt.value_or(m_clock.monotonic());
}

void RunningAppsFeed::setFrozen(bool frozen)
{
    // Only a change acts: repeating setFrozen(true) keeps the first instant instead of moving the
    // stopped time forward.
    if (frozen != m_frozenAt.has_value()) {
        m_frozenAt = frozen ? std::optional(m_clock.monotonic()) : std::nullopt;
    }
}

void RunningAppsFeed::refresh()
{
    if (!m_source) {
        return;
    }
    const qint32 ownPid = static_cast<qint32>(::getpid());
    const QString ownEntry = QGuiApplication::desktopFileName();
    const QString ownProgram = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Another copy is known by this program's desktop entry, or by its program file where its
    // windows match no entry (none is installed).
    const auto isThisProgram = [&](const RunningApp &app) {
        if (app.pid == ownPid) {
            return true;
        }
        // A known entry decides alone; the program file is compared only when there is none.
        if (!app.bundleIdentifier.isEmpty()) {
            return !ownEntry.isEmpty() && app.bundleIdentifier == ownEntry;
        }
        const QString program = QFileInfo(app.executable).fileName();
        return !program.isEmpty() && (program == ownProgram || PerplexityUsage::isHelperProgram(program));
    };
    QList<RunningApp> apps;
    for (const RunningApp &app : m_source->list()) {
        if (!isThisProgram(app)) {
            apps.append(app);
        }
    }
    apply(m_order.ordered(apps, [](const RunningApp &app) { return app.pid; }));
}

void RunningAppsFeed::apply(const QList<RunningApp> &apps)
{
    // A hold set at 10.0 s ends at 11.5 s: a list arriving at 11.0 s waits, one at exactly 11.5 s
    // is applied.
    if (m_heldUntil && now() < *m_heldUntil) {
        // Replaces a list already waiting, so only the newest is shown after the hold.
        m_waiting = apps;
        return;
    }
    m_waiting.reset();
    const bool sameProcesses
        = std::equal(apps.cbegin(), apps.cend(), m_apps.cbegin(), m_apps.cend(),
                     [](const RunningApp &a, const RunningApp &b) { return a.pid == b.pid; });
    // m_apps keeps its old entries here, so other changed details of an app show only once the
    // pids or their order change.
    if (sameProcesses) {
        return;
    }
    m_apps = apps;
    Q_EMIT changed();
}

void RunningAppsFeed::hold()
{
    m_heldUntil = now() + holdTime;
}

void RunningAppsFeed::release()
{
    // Must come before apply(), which would otherwise park the list again while the hold lasts.
    m_heldUntil.reset();
    if (m_waiting) {
        // apply() clears the waiting list, so it gets a copy.
        const QList<RunningApp> waiting = *m_waiting;
        apply(waiting);
    }
}

void RunningAppsFeed::releaseIfDue()
{
    if (m_waiting && (!m_heldUntil || now() >= *m_heldUntil)) {
        release();
    }
}

QList<RunningApp> RunningAppsFeed::unpinned(const QList<DockWidget> &widgets) const
{
    // The empty path pins nothing: an app without a desktop entry is always shown.
    QSet<QString> pinnedPaths;
    for (const DockWidget &widget : widgets) {
        pinnedPaths.insert(widget.options.value(WidgetOption::path));
        const QStringList paths = widget.options.value(WidgetOption::paths).split(QLatin1Char('\n'));
        for (const QString &path : paths) {
            pinnedPaths.insert(path);
        }
    }
    // Splitting an empty option yields one empty string, so most widgets would add it.
    pinnedPaths.remove(QString());
    QList<RunningApp> unpinned;
    std::copy_if(m_apps.cbegin(), m_apps.cend(), std::back_inserter(unpinned),
                 [&](const RunningApp &app) { return !pinnedPaths.contains(app.bundlePath); });
    return unpinned;
}
