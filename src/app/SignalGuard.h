#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a signal on the main thread: the handler only writes to
// a pipe, and a socket notifier announces the signal from the event loop.
class SignalGuard : public QObject
{
    Q_OBJECT

public:
    explicit SignalGuard(QObject *parent = nullptr);
    ~SignalGuard() override;

Q_SIGNALS:
    void received(int signal);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
