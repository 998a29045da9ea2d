/*
 * Runs a helper process on demand and turns its line-based JSON exchange into awaitable requests.
 * A request is stored in m_waiting under a fresh id, written once the process runs, and ended by
 * settle(), whether through an answer, its time limit, a cancellation or the end of the process;
 * the awaiting coroutine then resumes. After a process ends, the number in a row that answered
 * nothing sets how long the next start is held back, and requests that reached a leaving helper
 * carry over to its successor.
 */
#include "services/usage/WebHelperClient.h"

#include "platform/Clock.h"
#include "services/ServicesLog.h"
#include "services/connection/Cancellation.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QProcess>
#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace {

// A read's answer holds at most 1 MiB of UTF-16 text, escaped in JSON: far below this.
constexpr qint64 webHelperLineLimit = 16 * 1024 * 1024;
// Leaving, the helper writes its session's files; that takes a moment, not more.
constexpr int webHelperLeaveWait = 3000;

QJsonObject webHelperOutcome(const QString &outcome)
{
    return QJsonObject { { u"outcome"_s, outcome } };
}

} // namespace

WebHelperClient::WebHelperClient(Clock &clock, QString program, QStringList arguments, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_program(std::move(program))
    , m_arguments(std::move(arguments))
{
}

WebHelperClient::~WebHelperClient()
{
    failWaiting(u"stopped"_s);
    if (!m_process) {
        return;
    }
    // Without this, the finished signal raised during the wait would run ended() on a client being
    // destroyed. Closing the write channel is what the helper sees as end of input.
    m_process->disconnect(this);
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(webHelperLeaveWait)) {
        m_process->kill();
        m_process->waitForFinished();
    }
}

qint64 WebHelperClient::processId() const
{
    return m_process ? m_process->processId() : 0;
}

QCoro::Task<QJsonObject> WebHelperClient::request(QString what, std::chrono::milliseconds limit,
                                                  std::shared_ptr<Cancellation> cancellation,
                                                  QJsonObject fields)
{
    if (cancellation) {
        cancellation->check();
    }
    const qint64 id = ++m_lastRequest;
    auto promise = std::make_shared<QPromise<QJsonObject>>();
    promise->start();
    const QFuture<QJsonObject> answer = promise->future();
    // Stored before the start, because start() can fail at once and settles only what is in the
    // map; the future is then already finished when awaited.
    m_waiting.insert(id, Waiting { what, std::move(fields), promise });
    if (!m_process) {
        startWhenAllowed();
    } else {
        send(id);
    }
    const QPointer<WebHelperClient> guard(this);
    // The limit runs from the request, so it also covers a delayed start. After the kill, ended()
    // deals with the other requests; this one is settled here without waiting for that.
    const std::unique_ptr<ScheduledWork> overdue = m_clock.schedule(limit, [guard, id] {
        if (guard && guard->m_waiting.contains(id)) {
            qCWarning(lcConnection) << "The web helper did not answer in time; it is stopped";
            if (guard->m_process) {
                guard->m_process->kill();
            }
            guard->settle(id, webHelperOutcome(u"stopped"_s));
        }
    });
    QMetaObject::Connection onCancel;
    if (cancellation) {
        onCancel = connect(cancellation.get(), &Cancellation::cancelled, this,
                           [this, id] { settle(id, webHelperOutcome(u"cancelled"_s)); });
    }
    const QJsonObject answered = co_await answer;
    // Only locals are used from here on: the destructor settles requests too, so the client may be
    // gone by now.
    QObject::disconnect(onCancel);
    // A cancelled request leaves by exception, even if an answer arrived first.
    if (cancellation) {
        cancellation->check();
    }
    co_return answered;
}

std::chrono::milliseconds WebHelperClient::restartDelay(int unanswered)
{
    using namespace std::chrono_literals;
    if (unanswered <= 0) {
        return 0ms;
    }
    // Three unanswered helpers give a shift of 2 and so 4 seconds; from five on the shift stays at
    // 4, which holds the delay at 16 seconds.
    return 1000ms * (qint64(1) << std::min(unanswered - 1, 4));
}

void WebHelperClient::startWhenAllowed()
{
    if (m_process || m_pendingStart) {
        return;
    }
    const std::chrono::milliseconds delay = restartDelay(m_unanswered);
    // With no earlier end the whole delay counts as passed. With a delay of 2000 ms and 500 ms
    // passed, the start is scheduled 1500 ms ahead.
    const std::chrono::milliseconds passed = m_lastEnd
        ? std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.monotonic() - *m_lastEnd)
        : delay;
    if (passed >= delay) {
        start();
        return;
    }
    m_pendingStart = m_clock.schedule(delay - passed, [this] {
        m_pendingStart.reset();
        // The requests may have timed out or been cancelled during the delay.
        if (!m_waiting.isEmpty()) {
            start();
        }
    });
}

void WebHelperClient::start()
{
    m_retiring = false;
    m_answered = false;
    if (!QFileInfo(m_program).isExecutable()) {
        qCWarning(lcConnection) << "The web helper is missing:" << m_program;
        failWaiting(u"unavailable"_s);
        return;
    }
    m_process = new QProcess(this);
    m_process->setProgram(m_program);
    m_process->setArguments(m_arguments);
    m_process->setStandardErrorFile(QProcess::nullDevice());
    connect(m_process, &QProcess::started, this, [this] {
        const QList<qint64> ids = m_waiting.keys();
        for (const qint64 id : ids) {
            send(id);
        }
    });
    connect(m_process, &QProcess::readyReadStandardOutput, this, &WebHelperClient::readAnswers);
    connect(m_process, &QProcess::finished, this, &WebHelperClient::ended);
    // A process that fails to start never emits finished, so ended() does not run and its cleanup
    // happens here; other errors are not handled in this slot.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            qCWarning(lcConnection) << "The web helper could not be started:" << m_process->errorString();
            m_process->deleteLater();
            m_process = nullptr;
            failWaiting(u"unavailable"_s);
        }
    });
    m_process->start();
}

void WebHelperClient::send(qint64 id)
{
    if (!m_process || m_process->state() != QProcess::Running || m_retiring) {
        // The helper that starts next is sent everything that waits.
        return;
    }
    const Waiting waiting = m_waiting.value(id);
    QJsonObject request = waiting.fields;
    request.insert(u"request"_s, id);
    request.insert(u"do"_s, waiting.what);
    m_process->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
}

void WebHelperClient::readAnswers()
{
    while (m_process && m_process->canReadLine()) {
        const QJsonDocument line = QJsonDocument::fromJson(m_process->readLine());
        const QJsonObject message = line.object();
        if (message.value(u"event"_s).toString() == u"idle"_s) {
            m_retiring = true;
            continue;
        }
        const QJsonValue id = message.value(u"request"_s);
        if (id.isDouble()) {
            m_answered = true;
            settle(id.toInteger(), message);
        }
    }
    if (m_process && m_process->bytesAvailable() > webHelperLineLimit) {
        qCWarning(lcConnection) << "The web helper sent an oversized answer; it is stopped";
        m_process->kill();
    }
}

void WebHelperClient::ended()
{
    // Output still buffered is read before the process is let go, as it may set m_answered and
    // m_retiring, which decide the steps below.
    readAnswers();
    m_process->deleteLater();
    m_process = nullptr;
    m_unanswered = m_answered ? 0 : m_unanswered + 1;
    m_lastEnd = m_clock.monotonic();
    if (m_retiring && !m_waiting.isEmpty()) {
        // Asked while the helper was already leaving: the next one answers.
        startWhenAllowed();
    } else {
        failWaiting(u"stopped"_s);
    }
    Q_EMIT helperEnded();
}

void WebHelperClient::failWaiting(const QString &outcome)
{
    const QList<qint64> ids = m_waiting.keys();
    for (const qint64 id : ids) {
        settle(id, webHelperOutcome(outcome));
    }
}

void WebHelperClient::settle(qint64 id, const QJsonObject &answer)
{
    // A request is settled once: a late answer, or a kill after a cancellation, finds no entry and
    // changes nothing.
    const auto found = m_waiting.constFind(id);
    if (found == m_waiting.cend()) {
        return;
    }
    const std::shared_ptr<QPromise<QJsonObject>> promise = found->answer;
    m_waiting.erase(found);
    // The waiting coroutine resumes from the event loop, never inside this call.
    promise->addResult(answer);
    promise->finish();
}
