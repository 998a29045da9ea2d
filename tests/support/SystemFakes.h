#pragma once

#include "model/common/DomainError.h"
#include "platform/AccessorySensors.h"
#include "platform/Backlight.h"
#include "platform/BluetoothRadio.h"
#include "platform/DesktopPictureSetter.h"
#include "platform/KeyboardGrab.h"
#include "platform/SystemPower.h"
#include "platform/SystemSettings.h"
#include "platform/WifiRadio.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

// In-memory stand-ins for the facilities of the system controls: each records what it is asked
// and answers as the test sets it up.

// Wi-Fi that answers after a turn of the event loop, so that a change is seen under way.
class FakeWifi : public WifiRadio
{
public:
    std::optional<bool> power = true;
    QString network = QStringLiteral("Home");
    QString refusal;
    int changes = 0;

    QCoro::Task<Reading> read() override
    {
        // The radio may go while the answer is on its way, as a real one can.
        const std::weak_ptr<int> alive = m_alive;
        QTimer pause;
        pause.start(1);
        co_await pause;
        if (alive.expired()) {
            co_return Reading {};
        }
        co_return Reading { power, network };
    }
    QCoro::Task<> setPower(bool on) override
    {
        ++changes;
        const std::weak_ptr<int> alive = m_alive;
        QTimer pause;
        pause.start(1);
        co_await pause;
        if (alive.expired()) {
            co_return;
        }
        if (!power) {
            throw DomainError(QStringLiteral("No Wi-Fi interface is available."));
        }
        if (!refusal.isEmpty()) {
            throw DomainError(refusal);
        }
        power = on;
    }

private:
    // Gone with the radio; an answer still on its way then touches nothing.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

class FakeBluetooth : public BluetoothRadio
{
public:
    bool started = false;
    State current = State::poweredOn;
    QList<std::optional<QString>> devices;
    bool settable = true;
    // Whether a power change is followed by the adapter.
    bool obeys = true;
    QList<bool> requests;

    void start() override
    {
        started = true;
        Q_EMIT changed();
    }
    bool isStarted() const override { return started; }
    State state() const override { return current; }
    QList<std::optional<QString>> connectedDevices() const override { return devices; }
    bool canSetPower() const override { return settable; }
    QCoro::Task<> reload() override
    {
        Q_EMIT changed();
        co_return;
    }
    void setPower(bool on) override
    {
        requests.append(on);
        if (obeys) {
            current = on ? State::poweredOn : State::poweredOff;
        }
    }
};

// A backlight whose answers the test gives when it likes: each write waits for answer().
class FakeBacklight : public QObject, public Backlight
{
    Q_OBJECT

public:
    std::optional<Level> level = Level { QStringLiteral("intel_backlight"), 0.5 };
    QList<double> writes;

    std::optional<Level> read() const override { return level; }
    QCoro::Task<bool> write(QString, double brightness) override
    {
        writes.append(brightness);
        const bool accepted = co_await qCoro(this, &FakeBacklight::answered);
        co_return accepted;
    }
    // Answers the write under way and lets its caller go on.
    void answer(bool accepted)
    {
        if (accepted && level) {
            level->brightness = writes.last();
        }
        Q_EMIT answered(accepted);
        QCoreApplication::sendPostedEvents();
    }

Q_SIGNALS:
    void answered(bool accepted);
};

class FakePower : public SystemPower
{
public:
    int suspends = 0;
    // What the next request is told; empty takes it.
    QString refusal;
    QCoro::Task<QString> suspend() override
    {
        ++suspends;
        // A copy: GCC 12 moves from a member named in co_return, which would empty it.
        QString answer = refusal;
        co_return answer;
    }
};

// Readings handed out as the test sets them.
class FakeSensors : public AccessorySensors
{
public:
    QList<AccessoryBattery> readings;
    int reads = 0;

    QCoro::Task<QList<AccessoryBattery>> batteries() override
    {
        ++reads;
        QList<AccessoryBattery> sorted = readings;
        AccessoryBattery::sort(sorted);
        co_return sorted;
    }
};

// A keyboard that can be refused and that presses Escape when told to.
class FakeGrab : public KeyboardGrab
{
public:
    bool refuse = false;
    bool held = false;
    int grabs = 0;

    bool grab() override
    {
        if (refuse) {
            return false;
        }
        ++grabs;
        held = true;
        return true;
    }
    void release() override { held = false; }
    bool isHeld() const override { return held; }
    void pressEscape() { Q_EMIT escapePressed(); }
};

// Records what it was asked to set; refuses when told to, or refuses single displays as a
// desktop with one picture for all does.
class RecordingSetter : public DesktopPictureSetter
{
public:
    struct Call
    {
        QString path;
        QString output;
    };

    bool eachDisplay = true;
    QString refusal;
    QList<Call> calls;

    bool setsEachDisplay() const override { return eachDisplay; }
    QCoro::Task<> set(QString path, QString output) override
    {
        if (!eachDisplay && !output.isEmpty()) {
            throw DomainError(
                QStringLiteral("This desktop shows one picture on every display. Choose All displays."));
        }
        if (!refusal.isEmpty()) {
            throw DomainError(refusal);
        }
        calls.append({ path, output });
        co_return;
    }
};

// Remembers which settings pages were asked for.
class RecordingSettings : public SystemSettings
{
public:
    QList<Page> opened;
    // No settings program of a known desktop: every page is asked for, none opens.
    bool missing = false;
    bool open(Page page) override
    {
        opened.append(page);
        return !missing;
    }
};
