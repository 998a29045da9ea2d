#pragma once

#include "services/updates/UpdateFeed.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QUrl>
#include <optional>

// What an updater asks of the program that runs it.
class UpdaterDelegate
{
public:
    virtual ~UpdaterDelegate() = default;

    // The feed to check and the key its feed and updates are signed with; none stops checking.
    virtual std::optional<QUrl> feedAddress() const = 0;
    virtual QByteArray publicKey() const = 0;
    // The running build: nothing at or below it is installed.
    virtual qint64 currentBuild() const = 0;
    // Which of the offered items to install, or none.
    virtual std::optional<qsizetype> bestItem(const QList<UpdateItem> &items) const = 0;
    // An update is about to replace the installation: the store and the docks stop now.
    virtual void willInstall() = 0;
};

// Checks a feed for a newer build, offers it, and replaces the installation with it. Its state
// is announced through the change signals, from any thread; whoever mirrors it hands each value
// to the main thread.
class Updater : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void setDelegate(UpdaterDelegate *delegate) = 0;
    // Begins checking on its schedule; false when it cannot run.
    virtual bool start() = 0;

    virtual bool canCheck() const = 0;
    virtual bool automaticChecks() const = 0;
    virtual bool automaticDownloads() const = 0;
    // When the feed was last checked; null when never.
    virtual QDateTime lastChecked() const = 0;
    virtual void setAutomaticChecks(bool on) = 0;
    virtual void setAutomaticDownloads(bool on) = 0;
    // A check the user asked for: its outcome is shown even when nothing is new.
    virtual void checkForUpdates() = 0;

Q_SIGNALS:
    void canCheckChanged(bool canCheck);
    void automaticChecksChanged(bool on);
    void automaticDownloadsChanged(bool on);
    void lastCheckedChanged(const QDateTime &when);
};
