/*
 * Replaces the real updater with plain fields and counters, so nothing is checked or downloaded.
 * Tests set the fields to choose what the getters answer and read the counters to see what was
 * requested.
 */
#pragma once

#include "services/updates/Updater.h"

#include <QDateTime>

// An updater that only remembers what it was told and announces its values as a real one does.
class FakeUpdater : public Updater
{
public:
    bool startSucceeds = true;
    int starts = 0;
    int checks = 0;
    bool checking = true;
    bool automatic = true;
    bool downloads = false;
    QDateTime last;
    UpdaterDelegate *delegate = nullptr;

    void setDelegate(UpdaterDelegate *value) override { delegate = value; }
    bool start() override
    {
        ++starts;
        // Attempts are counted even when startSucceeds makes them fail.
        return startSucceeds;
    }
    bool canCheck() const override { return checking; }
    bool automaticChecks() const override { return automatic; }
    bool automaticDownloads() const override { return downloads; }
    QDateTime lastChecked() const override { return last; }
    void setAutomaticChecks(bool on) override
    {
        // Stored before the signal, so a slot that asks automaticChecks() sees the new value.
        // Setting the same value again also emits.
        automatic = on;
        Q_EMIT automaticChecksChanged(on);
    }
    void setAutomaticDownloads(bool on) override
    {
        downloads = on;
        Q_EMIT automaticDownloadsChanged(on);
    }
    // `last` and `checking` stay as they are; a test moves them itself.
    void checkForUpdates() override { ++checks; }
};
