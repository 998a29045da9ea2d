#pragma once

#include "model/configuration/DockConfiguration.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class Clock;
class ScheduledWork;

// config.json: reading it at start (keeping a byte copy aside when it cannot be used), writing
// it, and pacing the writes after changes. Main thread only.
class ConfigurationFile : public QObject
{
    Q_OBJECT

public:
    // What start-up found.
    struct Loaded
    {
        DockConfiguration configuration;
        // A configuration is in place that may be written back.
        bool ready = false;
        // The configuration is the one read from the file.
        bool fromFile = false;
        // The sentence to publish, when start-up has one.
        std::optional<QString> error;
    };

    ConfigurationFile(QString path, Clock &clock, QObject *parent = nullptr);
    ~ConfigurationFile() override;

    const QString &path() const { return m_path; }

    // Reads and validates the file. A missing file gives the defaults; an unusable one gives
    // the defaults too, after its bytes were copied aside as config-recovery-<seconds>.json
    // (never over an earlier copy). When that copy cannot be written the result is not ready,
    // so nothing ever overwrites the file.
    Loaded load() const;

    // Removes what writes interrupted by a crash left beside the configuration file; returns
    // how many went.
    int removeLeftovers() const;

    // Writes the configuration now; a failure is returned as the sentence to publish.
    std::optional<QString> save(const DockConfiguration &configuration);

    // Asks for a write after a change: 0.25 s after a change of what the docks look like,
    // otherwise 0.25 s but no sooner than 10 s after the last write. A later call replaces a
    // waiting one.
    void schedule(bool layoutChanged);
    void cancel();

Q_SIGNALS:
    // The scheduled time has come.
    void saveDue();

private:
    QString m_path;
    Clock &m_clock;
    QDateTime m_lastSave;
    std::unique_ptr<ScheduledWork> m_pending;
};
