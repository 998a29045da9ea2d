#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a call on the main thread: the handler only writes to a
// pipe, and a socket notifier runs the callback from the event loop.
class SignalGuard : public QObject
{
    Q_OBJECT

public:
    explicit SignalGuard(std::function<void(int signal)> onSignal, QObject *parent = nullptr);
    ~SignalGuard() override;

private:
    void readSignal();

    std::function<void(int)> m_onSignal;
    QSocketNotifier *m_notifier = nullptr;
};
