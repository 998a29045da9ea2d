#pragma once

#include "model/common/BuildInfo.h"
#include "services/updates/UpdateConfiguration.h"
#include "services/updates/UpdateInstallability.h"
#include "services/updates/Updater.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>

// Decides whether the updater runs at all (sound update settings, an installation it can
// replace, no benchmark), mirrors its state for the views, answers its questions and announces
// the hand-over before an update replaces the program. Everything is decided once, at creation;
// moving the installation counts from the next launch.
class UpdateController : public QObject, private UpdaterDelegate
{
    Q_OBJECT

public:
    struct Setup
    {
        BuildInfo info;
        // The installation folder (the one holding bin/halvorn).
        QString bundle;
        // The updater to run when all is sound; may be null in a build that never updates.
        Updater *updater = nullptr;
        bool benchmarking = false;
        InstallLocationFacts location = InstallLocationFacts::system();
        // The running system's version, which offered updates are judged against.
        QString systemVersion;
    };

    explicit UpdateController(Setup setup, QObject *parent = nullptr);
    ~UpdateController() override;

    // A controller that never updates, for views shown without a running program.
    static UpdateController &inert();
    // The running program's controller, for the views; the inert one where none runs.
    static UpdateController &current();
    static void setCurrent(UpdateController *controller);

    bool canCheck() const { return m_canCheck; }
    bool automaticChecks() const { return m_automaticChecks; }
    bool automaticDownloads() const { return m_automaticDownloads; }
    const std::optional<QDateTime> &lastChecked() const { return m_lastChecked; }
    // Why updates are off: wrong update settings, an installation an update cannot replace, or
    // an updater that could not start. A build made without update settings, and a benchmark
    // run, have none: they simply never check.
    const std::optional<QString> &notice() const { return m_notice; }
    UpdateInstallability installability() const { return m_installability; }
    // The updater, only while this controller runs it; the settings' switches write to it.
    Updater *updater() const { return m_updater; }
    const std::optional<UpdateConfiguration> &configuration() const { return m_configuration; }
    qint64 currentBuild() const override { return m_currentBuild; }

    // The user asks to check now; nothing happens while a check cannot start.
    void check();

Q_SIGNALS:
    // One of the published values changed.
    void changed();
    // A new version is about to replace this one: the store and the docks must shut down now.
    void replacementPending();

private:
    std::optional<QUrl> feedAddress() const override;
    QByteArray publicKey() const override;
    std::optional<qsizetype> bestItem(const QList<UpdateItem> &items) const override;
    void willInstall() override;

    void mirror();
    template<typename T>
    void assign(T &field, const T &value);

    bool m_canCheck = false;
    bool m_automaticChecks = false;
    bool m_automaticDownloads = false;
    std::optional<QDateTime> m_lastChecked;
    std::optional<QString> m_notice;
    UpdateInstallability m_installability = UpdateInstallability::ready;
    Updater *m_updater = nullptr;
    std::optional<UpdateConfiguration> m_configuration;
    qint64 m_currentBuild = 0;
    QString m_systemVersion;
};
