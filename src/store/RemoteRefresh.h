#pragma once

#include "model/configuration/DockWidget.h"
#include "services/connection/RemoteValue.h"
#include "store/RemoteLoaders.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <QUuid>
#include <chrono>
#include <memory>
#include <optional>

class Clock;
class Keychain;
class PerplexityUsage;
class ServiceThread;
class WeatherLocation;

// The remote values of connected widgets: one cancellable refresh job per widget, a generation
// per refresh so that only the newest answer is published, and the retry time a rate limit
// sets. Main thread only; the program's own readers run on a service thread.
class RemoteRefresh : public QObject
{
    Q_OBJECT

public:
    RemoteRefresh(Clock &clock, RemoteLoaders loaders, QObject *parent = nullptr);
    ~RemoteRefresh() override;

    const QHash<QUuid, RemoteValue> &values() const { return m_values; }
    // The retry time a rate limit set, as the service's answer gave it.
    std::optional<QDateTime> retryAt(const QUuid &widget) const;

    // Starts a new refresh of the widget unless its retry time lies ahead: the previous job is
    // cancelled, and a loading value that keeps only the old figure text is shown meanwhile. The
    // wait for the retry time runs on the monotonic time from the answer, so setting the wall
    // clock back does not hold the widget for as long.
    void refresh(const DockWidget &widget, bool fahrenheit);
    // Refreshes each of the widgets that shows remote data and has a source set.
    void refreshAll(const QList<DockWidget> &widgets, bool fahrenheit);
    // The widget's settings changed: its running job and its rate-limit wait no longer count.
    // The value stays until the next refresh.
    void reset(const QUuid &widget);
    // The widget is gone: as reset, and its value goes too.
    void forget(const QUuid &widget);
    // Every job is cancelled and every value dropped (a new configuration was imported).
    void clear();
    // Marks every job cancelled; each drops its answer when its loader returns.
    void cancelAll();

    // Where the connected widgets' credentials are read; none reads without credentials.
    void setKeychain(Keychain *keychain) { m_keychain = keychain; }
    // Where the Perplexity session keeps its web profile; set before its first read.
    void setWebProfileFolder(const QString &folder) { m_webProfileFolder = folder; }

    // Created on first use.
    WeatherLocation &weatherLocation();
    PerplexityUsage &perplexity();

    // Where the program's own readers run, and the requests panels make whose answers can be
    // large; started on first use.
    ServiceThread &serviceThread();

    // Shows a value at once, without a job: refreshes end here, and the library's previews put
    // their sample readings in place with it.
    void publish(const QUuid &widget, RemoteValue value);

Q_SIGNALS:
    void remoteChanged(const QUuid &widget);

private:
    struct Job;
    struct Retry
    {
        // As the answer gave it.
        QDateTime at;
        // The monotonic time the wait ends at.
        std::chrono::steady_clock::time_point due;
    };
    struct Start
    {
        DockWidget widget;
        QUuid generation;
        bool fahrenheit = false;
        std::shared_ptr<Job> job;
    };

    // Starts the next few waiting jobs and comes back for the rest in a later pass of the event
    // loop, so a refresh of many widgets never holds the main thread for long.
    void startWaiting();
    QCoro::Task<> run(DockWidget widget, QUuid generation, bool fahrenheit, std::shared_ptr<Job> job);
    QCoro::Task<RemoteValue> load(DockWidget widget, bool fahrenheit, std::shared_ptr<Job> job);

    Clock &m_clock;
    RemoteLoaders m_loaders;
    QString m_webProfileFolder;
    Keychain *m_keychain = nullptr;
    QHash<QUuid, RemoteValue> m_values;
    QHash<QUuid, std::shared_ptr<Job>> m_jobs;
    QHash<QUuid, QUuid> m_generations;
    QHash<QUuid, Retry> m_retryAt;
    QList<Start> m_waiting;
    QTimer m_starter;
    std::unique_ptr<WeatherLocation> m_weatherLocation;
    std::unique_ptr<PerplexityUsage> m_perplexity;
    // Last: stopped first, before the keychain its readings use can go.
    std::unique_ptr<ServiceThread> m_serviceThread;
};
