#pragma once

#include "services/updates/Updater.h"

#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class Clock;
class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QTemporaryDir;
class ScheduledWork;

// The program's own updater: checks the signed feed once a day (or when asked), offers the
// best update, downloads it, verifies and unpacks it beside the installation on a thread of its
// own and swaps the two folders, then starts the new build. Its settings live in an owner-only
// file.
class FeedUpdater : public Updater
{
    Q_OBJECT

public:
    struct Setup
    {
        // The owner-only settings file ("updates.json" in the data folder).
        QString settingsFile;
        // The installation folder the update replaces.
        QString bundle;
        Clock *clock = nullptr;
        QNetworkAccessManager *network = nullptr;
        // Starts the installation's program once it has been replaced (or put back).
        std::function<void()> relaunch;
    };

    static constexpr std::chrono::hours checkInterval { 24 };
    static constexpr std::chrono::hours firstCheckDelay { 1 };
    // The least wait before a check, also one that is overdue. After a check that failed the
    // next waits twice this long, and twice as long again after each further failure, up to
    // `longestRetry`: two minutes, four, eight...
    static constexpr std::chrono::minutes leastWait { 1 };
    static constexpr std::chrono::hours longestRetry { 1 };
    static constexpr std::chrono::seconds transferTimeout { 60 };
    // The archive's own allowance, beyond the feed's.
    static constexpr std::chrono::minutes archiveTimeout { 15 };

    explicit FeedUpdater(Setup setup, QObject *parent = nullptr);
    // Stops an installation under way and waits for its thread.
    ~FeedUpdater() override;

    void setDelegate(UpdaterDelegate *delegate) override { m_delegate = delegate; }
    bool start() override;
    bool canCheck() const override { return m_started && !m_busy; }
    bool automaticChecks() const override { return m_automaticChecks; }
    bool automaticDownloads() const override { return m_automaticDownloads; }
    QDateTime lastChecked() const override { return m_lastChecked; }
    void setAutomaticChecks(bool on) override;
    void setAutomaticDownloads(bool on) override;
    void checkForUpdates() override;

    // The offered update's answers: install it now, or leave it for the next check.
    void installUpdate();
    void postpone();

Q_SIGNALS:
    // A newer build can be installed.
    void updateFound(const QString &shortVersion);
    // A check the user asked for found nothing newer.
    void upToDate();
    // An installation moves on: what it does now and how far it is, from 0 to 1, or -1 while
    // that is not known.
    void installing(const QString &step, double done);
    // A check or an installation went wrong; the sentence says what to do.
    void failed(const QString &sentence);

private:
    struct Fetch;
    // How a transfer ended.
    enum class Outcome
    {
        received,
        unreachable,
        // The server answered, but with an error status.
        refused,
        redirected,
        tooLarge,
        // Less or more than the exact length, or not all of it could be written.
        incomplete,
    };
    struct Fetched
    {
        QByteArray body;
        Outcome outcome = Outcome::unreachable;
    };

    static QNetworkRequest request(const QUrl &url);
    // Takes what arrives on `reply` into `transfer` (or `sink`), refusing the answer once it
    // passes `largest`, and tells `received` how much came.
    static void follow(QNetworkReply *reply, const std::shared_ptr<Fetch> &transfer, qint64 largest, QFile *sink,
                       const std::function<void(qint64 received)> &received);
    static void take(QNetworkReply &reply, Fetch &transfer, qint64 largest, QFile *sink);
    // How a finished transfer ended; `exactLength`, when positive, is the length it must have.
    static Outcome outcome(QNetworkReply &reply, Fetch &transfer, qint64 largest, QFile *sink, qint64 exactLength);
    // What the user reads when the feed could not be read.
    static QString feedFailure(Outcome outcome);
    QCoro::Task<> check(bool userInitiated);
    QCoro::Task<> install(UpdateItem item);
    // The feed or its signature, on the main thread.
    QCoro::Task<Fetched> fetch(QUrl url, qint64 largest);
    // On the updater's thread: the archive into `path`, through a network access of its own, so
    // that neither its bytes nor their writing pass through the main thread.
    static Outcome download(const UpdateItem &item, const QString &path,
                            const std::function<void(qint64 received)> &received, const std::atomic<bool> &stop);
    // Hands the old installation and what is left of an update to the updater's thread to remove.
    void discard(std::shared_ptr<QTemporaryDir> staging);
    // Ends an installation that went wrong with its sentence.
    void giveUp(std::shared_ptr<QTemporaryDir> staging, const QString &sentence);

    void setBusy(bool busy);
    void schedule();
    void load();
    void save() const;

    Setup m_setup;
    UpdaterDelegate *m_delegate = nullptr;
    bool m_started = false;
    bool m_busy = false;
    bool m_automaticChecks = true;
    bool m_automaticDownloads = false;
    QDateTime m_lastChecked;
    // Checks that failed in a row, which space out the next ones.
    int m_failures = 0;
    std::optional<UpdateItem> m_offer;
    std::unique_ptr<ScheduledWork> m_nextCheck;
    // Verifying and unpacking take seconds for a large update and removing an installation
    // takes a while: they run here, never on the main thread nor in a pool others share.
    QThreadPool m_worker;
    std::atomic<bool> m_stop { false };
};
