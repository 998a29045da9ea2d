#pragma once

#include "services/updates/Updater.h"

#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class Clock;
class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryDir;
class ScheduledWork;

// The program's own updater: checks the signed feed once a day (or when asked), offers the
// best update, downloads and verifies it, unpacks it beside the installation and swaps the two
// folders, then starts the new build. Its settings live in an owner-only file.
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
    static constexpr std::chrono::seconds transferTimeout { 60 };
    // The archive's own allowance, beyond the feed's.
    static constexpr std::chrono::minutes archiveTimeout { 15 };

    explicit FeedUpdater(Setup setup, QObject *parent = nullptr);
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
    // A check or an installation went wrong; the sentence says what to do.
    void failed(const QString &sentence);

private:
    struct Fetch;

    // Takes what arrived, refusing the answer once it passes `largest`.
    static void take(QNetworkReply &reply, Fetch &transfer, qint64 largest, QFile *sink);
    QCoro::Task<> check(bool userInitiated);
    QCoro::Task<> install(UpdateItem item);
    QCoro::Task<std::optional<QByteArray>> fetch(QUrl url, qint64 largest, QFile *sink, qint64 exactLength);
    // Unpacks, hands over, swaps and relaunches; the sentence of what failed, or none.
    std::optional<QString> replace(const QString &archive, QTemporaryDir &staging, const UpdateItem &item);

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
    std::optional<UpdateItem> m_offer;
    std::unique_ptr<ScheduledWork> m_nextCheck;
};
