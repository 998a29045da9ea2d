#pragma once

#include "model/configuration/DockConfiguration.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class Clock;
class ScheduledWork;

// config.json: reading it at start (keeping a byte copy aside when it cannot be used), writing
// it, and pacing the writes after changes. Used from the main thread; the writes themselves run
// on a thread of their own, so that a slow or hung disk never holds the caller.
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

    // Hands the configuration to the writer now and returns. Writes happen one at a time in the
    // order they were asked for; one still waiting when a later comes is dropped for it, so an
    // earlier configuration never lands over a later one. A failure comes back as saveFailed.
    void save(const DockConfiguration &configuration);

    // Waits a bounded while for the writes asked for so far, and tells their failures; false
    // when the disk did not answer in time. The file then still holds a whole configuration, the
    // last one written, and later calls no longer wait until the disk has answered.
    bool finish();

    // Asks for a write after a change: 0.25 s after a change of what the docks look like,
    // otherwise 0.25 s but no sooner than 10 s after the last write. A later call replaces a
    // waiting one.
    void schedule(bool layoutChanged);
    void cancel();

Q_SIGNALS:
    // The scheduled time has come.
    void saveDue();
    // A write failed; the sentence to publish.
    void saveFailed(const QString &sentence);

private:
    struct Writer;

    // Emits saveFailed for each write that failed since the last call.
    void reportFailures();
    bool waitForWrites();

    QString m_path;
    Clock &m_clock;
    std::chrono::steady_clock::time_point m_lastSave;
    std::unique_ptr<ScheduledWork> m_pending;
    std::shared_ptr<Writer> m_writer;
    // A wait for the writer ran out: the disk hangs, and nothing waits for it again until it answers.
    bool m_hung = false;
};
