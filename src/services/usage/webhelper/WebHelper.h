#pragma once

#include "services/usage/webhelper/PerplexitySession.h"

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <qcoro/qcorotask.h>

class HelperChannel;

// The helper's work: the dock's requests from the channel, one read at a time in the order they
// came, and the end of the helper once nothing has been asked of it for a while.
//
// Requests: {"request": id, "do": "read"} and {"request": id, "do": "showSignIn"}. Each is
// answered with its id: a read with the session's outcome, a sign-in with {"outcome": "shown"}.
// Before it leaves on its own the helper says {"event": "idle"} and reads nothing more; the dock
// sends what it still waits for to a new helper.
class WebHelper : public QObject
{
    Q_OBJECT

public:
    WebHelper(HelperChannel &channel, PerplexitySession &session, std::chrono::milliseconds idleTime,
              QObject *parent = nullptr);

    // Runs the helper with its command line: --origin <https origin> --profile <folder>
    // [--idle-seconds <n>]. Returns the process's exit code.
    static int run(int argc, char **argv, PerplexitySession::PagePreparation preparation = {});

Q_SIGNALS:
    // Nothing more will be done: the dock went away or the helper was idle.
    void finished();

private:
    void handle(const QJsonObject &request);
    QCoro::Task<> readQueued();
    void considerIdle();
    void leave();

    HelperChannel &m_channel;
    PerplexitySession &m_session;
    QTimer m_idle;
    QList<QJsonValue> m_reads;
    bool m_reading = false;
    bool m_leaving = false;
};
