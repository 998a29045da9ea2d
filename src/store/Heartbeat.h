#pragma once

#include <QObject>
#include <memory>

class Clock;
class ScheduledWork;

// The store's one-second beat. It falls on whole seconds, where a shown seconds hand redraws
// too, so both share one wake-up. Main thread only.
class Heartbeat : public QObject
{
    Q_OBJECT

public:
    explicit Heartbeat(Clock &clock, QObject *parent = nullptr);
    ~Heartbeat() override;

    // Arms the next beat; each beat arms the one after it before it is announced.
    void start();
    void stop();

Q_SIGNALS:
    void beat();

private:
    Clock &m_clock;
    std::unique_ptr<ScheduledWork> m_next;
};
