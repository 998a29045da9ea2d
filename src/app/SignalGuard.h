#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a signal on the main thread: the handler only writes to
// a pipe, and a socket notifier announces the signal from the event loop. Once a guard has been
// made, these signals never end the process abruptly again: what arrives after the guard is gone
// (while the program takes itself down) is ignored, since the shutdown it asks for is under way.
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
