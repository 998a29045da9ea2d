#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class Cancellation;
class Clock;
class QProcess;
class ScheduledWork;

// The dock's end of the web helper, the program beside the dock that hosts the web engine so that
// the dock never maps it. The helper is started when a request comes and leaves by itself when it
// has been idle; requests and answers are JSON lines on its standard streams. Its error output,
// which may name pages of the user's session, is dropped. Main thread only.
class WebHelperClient : public QObject
{
    Q_OBJECT

public:
    WebHelperClient(Clock &clock, QString program, QStringList arguments, QObject *parent = nullptr);
    // Lets the helper leave by itself (it closes its session's files), and stops it if it lingers.
    // Requests still waiting are answered {"outcome": "stopped"}.
    ~WebHelperClient() override;

    // Asks the helper to do `what` and waits at most `limit` for the answer. The helper's answer
    // has an "outcome"; this adds {"outcome": "unavailable"} when the helper cannot be started and
    // {"outcome": "stopped"} when it ended or was stopped for not answering in time. Throws
    // TaskCancelled once `cancellation` is cancelled.
    // `fields` go with the request beside what it asks.
    QCoro::Task<QJsonObject> request(QString what, std::chrono::milliseconds limit,
                                     std::shared_ptr<Cancellation> cancellation = {},
                                     QJsonObject fields = {});

    // The running helper's process id; 0 when none runs.
    qint64 processId() const;

    // How long after the end of a helper the next one may start, when the helpers before it
    // ended `unanswered` times in a row without answering anything: at once after one that
    // answered, then one second, doubling up to 16 seconds (well within a request's limit), so
    // a helper that cannot run is not started again and again.
    static std::chrono::milliseconds restartDelay(int unanswered);

Q_SIGNALS:
    // The helper process ended, by itself or stopped.
    void helperEnded();

private:
    struct Waiting
    {
        QString what;
        QJsonObject fields;
        std::shared_ptr<QPromise<QJsonObject>> answer;
    };

    void start();
    // Starts the helper now, or once the delay after the last one's end has passed.
    void startWhenAllowed();
    void send(qint64 id);
    void readAnswers();
    void ended();
    void failWaiting(const QString &outcome);
    void settle(qint64 id, const QJsonObject &answer);

    Clock &m_clock;
    QString m_program;
    QStringList m_arguments;
    QProcess *m_process = nullptr;
    // The requests without an answer yet, by id.
    QHash<qint64, Waiting> m_waiting;
    qint64 m_lastRequest = 0;
    // The helper said it leaves: it reads nothing more, and what still waits goes to the next one.
    bool m_retiring = false;
    // Whether the running helper has answered a request yet.
    bool m_answered = false;
    // Helpers that ended in a row without answering anything.
    int m_unanswered = 0;
    // When the last helper ended, on the monotonic time: the delay before the next is a wait that
    // setting the wall clock must not lengthen or cut.
    std::optional<std::chrono::steady_clock::time_point> m_lastEnd;
    // The start waiting for its delay.
    std::unique_ptr<ScheduledWork> m_pendingStart;
};
