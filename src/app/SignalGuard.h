#pragma once

#include <QObject>
#include <atomic>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a signal on the main thread: the handler only writes to
// a pipe, and a socket notifier announces the signal from the event loop. Once a guard has been
// made, these signals never end the process abruptly again: what arrives after the guard is gone
// (while the program takes itself down) is ignored, since the shutdown it asks for is under way.
class SignalGuard : public QObject
{
    Q_OBJECT

public:
    // `raised`, when given, is set by the handler itself, before the main thread hears of the
    // signal, however busy it is: what the rest of the program must know at once (that this copy
    // is quitting) is known from the moment the signal arrives. It outlives the guard.
    explicit SignalGuard(std::atomic<bool> *raised = nullptr, QObject *parent = nullptr);
    ~SignalGuard() override;

Q_SIGNALS:
    void received(int signal);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
