/*
 * Runs the Codex tool once and turns its answer into a RemoteValue or an exception. read() starts
 * a detached thread that calls exchange(), which checks the path, launches the child, sends the
 * first request and polls until a result, a failure, a cancellation or the deadline ends the loop.
 * Each full line goes to handle(), which sends the second request once the first is answered and
 * hands back the result of the second. Cancelling threads touch the mutex, the flag it guards and
 * the eventfd; the exchange itself stays on one thread.
 */
#include "services/usage/CodexRPCRead.h"

#include "model/common/DomainError.h"
#include "services/connection/Cancellation.h"
#include "services/usage/CodexChild.h"
#include "services/usage/CodexExecutable.h"
#include "services/usage/CodexUsageData.h"

#include <QDateTime>
#include <QDir>
#include <QFuture>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <qcoro/qcorofuture.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

// The longest single wait in poll. Without an eventfd a cancellation is still noticed after about
// this time, because the loop looks at the flag before each wait.
constexpr std::chrono::milliseconds rpcPollPeriod { 100 };

// Whole seconds are cut off, not rounded: 25000 ms reads 25 and 1500 ms reads 1. The exchange uses
// this sentence too when the tool closes its output or exits without an answer.
DomainError rpcTimedOut(std::chrono::milliseconds timeout)
{
    return DomainError::invalid(
        QStringLiteral("Codex did not return usage within ")
        + QString::number(std::chrono::duration_cast<std::chrono::seconds>(timeout).count())
        + QStringLiteral(" seconds. Check your CLI installation and sign-in."));
}

DomainError rpcInterrupted()
{
    return DomainError::invalid(QStringLiteral("The Codex usage connection was interrupted."));
}

// Compact JSON holds no raw line break, since those in strings are escaped, so the newline added
// here marks the end of the message.
QByteArray rpcLine(const QJsonObject &message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

// SIGPIPE blocked on this thread while it talks to the child: writing to a child that has gone
// fails with EPIPE instead of ending the dock. A SIGPIPE raised meanwhile is taken before the
// old mask comes back.
class RpcPipeSignalBlock
{
public:
    // Must be built and destroyed on the thread that writes: pthread_sigmask changes the calling
    // thread's mask and no other.
    RpcPipeSignalBlock()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
    }
    ~RpcPipeSignalBlock()
    {
        // A SIGPIPE that was already blocked before is the outer code's to handle and stays
        // pending. Otherwise it has to be taken while still blocked, as restoring the mask first
        // would deliver it.
        if (sigismember(&m_previous, SIGPIPE) == 0) {
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                // A zero wait: if the signal is gone by now, the call returns instead of blocking.
                const timespec none {};
                sigtimedwait(&m_pipe, nullptr, &none);
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }

private:
    sigset_t m_pipe;
    sigset_t m_previous;
};

// A request the tool could not be given, in words: most often it has already gone.
DomainError rpcWriteFailed(int error)
{
    if (error == EPIPE) {
        return DomainError::invalid(QStringLiteral(
            "The Codex tool stopped before it took the request. Check your CLI installation and sign-in."));
    }
    return DomainError::invalid(QStringLiteral("The request could not be sent to the Codex tool."));
}

// Sends all the bytes or throws. A write may take just a part: of 100 bytes with a first count of
// 60, the next call starts at offset 60. An interrupted call is repeated from the same offset.
void rpcWrite(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (count >= 0) {
            written += count;
        } else if (errno != EINTR) {
            throw rpcWriteFailed(errno);
        }
    }
}

} // namespace

CodexRPCRead::CodexRPCRead()
    : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

CodexRPCRead::~CodexRPCRead()
{
    if (m_wake >= 0) {
        ::close(m_wake);
    }
}

void CodexRPCRead::cancel()
{
    const std::lock_guard<std::mutex> locked(m_lock);
    // A repeated cancel returns here, so the eventfd is written at most once. Nothing reads it
    // back, which keeps it readable for any later poll.
    if (m_cancelled) {
        return;
    }
    m_cancelled = true;
    if (m_wake >= 0) {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    }
}

bool CodexRPCRead::isCancelled() const
{
    const std::lock_guard<std::mutex> locked(m_lock);
    return m_cancelled;
}

QJsonValue CodexRPCRead::run(const QString &path, std::chrono::milliseconds timeout)
{
    // The child is owned out here because exchange() leaves it running when it returns; read()
    // uses the same split to end the child in two steps.
    CodexChild child;
    return exchange(path, timeout, child);
}

QJsonValue CodexRPCRead::exchange(const QString &path, std::chrono::milliseconds timeout, CodexChild &child)
{
    if (const std::optional<QString> refusal = CodexExecutable::problem(path)) {
        throw DomainError::invalid(*refusal);
    }
    if (isCancelled()) {
        throw TaskCancelled {};
    }
    const RpcPipeSignalBlock pipeSignal;
    // Without this reset a second exchange on the same reader would not send the follow-up request
    // and would wait until its deadline.
    m_followed = false;
    child.launch(path,
                 { QStringLiteral("app-server"), QStringLiteral("--listen"), QStringLiteral("stdio://") },
                 QDir::tempPath());
    const QJsonObject client { { QStringLiteral("name"), QStringLiteral("halvorn_usage") },
                               { QStringLiteral("title"), QStringLiteral("Halvorn Usage") },
                               { QStringLiteral("version"), QStringLiteral("0.2.0") } };
    rpcWrite(
        child.input(),
        rpcLine({ { QStringLiteral("id"), 1 },
                  { QStringLiteral("method"), QStringLiteral("initialize") },
                  { QStringLiteral("params"), QJsonObject { { QStringLiteral("clientInfo"), client } } } }));

    using Steady = std::chrono::steady_clock;
    // The time-out starts after the launch and the first write. The clock is steady, so a change
    // of the system time does not move the deadline.
    const Steady::time_point deadline = Steady::now() + timeout;
    if (Steady::now() >= deadline) {
        throw rpcTimedOut(timeout);
    }
    QByteArray pending;
    char buffer[chunkSize];
    for (;;) {
        if (isCancelled()) {
            throw TaskCancelled {};
        }
        // Rounded up, so that 0.4 ms left waits 1 ms instead of spinning on waits of 0. The clamp
        // then turns 250 ms left into 100, and a deadline already passed into 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Steady::now());
        const int wait = int(std::clamp(left, std::chrono::milliseconds(0), rpcPollPeriod).count());
        // poll skips entries with a negative descriptor, so a missing eventfd needs no case of its
        // own.
        pollfd watched[]
            = { { child.output(), POLLIN, 0 }, { child.pidfd(), POLLIN, 0 }, { m_wake, POLLIN, 0 } };
        const int ready = ::poll(watched, 3, wait);
        if (ready < 0 && errno != EINTR) {
            throw rpcInterrupted();
        }
        // Output is looked at before the exit of the child: a tool that answers and quits can
        // raise both, and its last lines must be read first. A hang-up counts as readable because
        // data may still be buffered; the end shows as a read of 0.
        if (ready > 0 && (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const ssize_t count = ::read(child.output(), buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                throw rpcTimedOut(timeout);
            }
            pending.append(buffer, count);
            // Measured before the lines are split off, so complete lines in the newest chunk count
            // towards the limit too.
            if (pending.size() > pendingLimit) {
                throw DomainError::invalid(QStringLiteral("The Codex response exceeded the size limit."));
            }
            // One chunk may hold several lines or end inside one; the unfinished rest stays in
            // `pending` for the next read.
            for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 1);
                if (std::optional<QJsonValue> result = handle(line, child)) {
                    return *result;
                }
            }
        } else if (ready > 0 && watched[1].revents != 0) {
            // Gone, and nothing of it is left to read.
            throw rpcTimedOut(timeout);
        }
        if (Steady::now() >= deadline) {
            throw rpcTimedOut(timeout);
        }
    }
}

std::optional<QJsonValue> CodexRPCRead::handle(const QByteArray &line, CodexChild &child)
{
    // Log text, blank lines and the tool's own notifications are no answers.
    QJsonParseError parsed {};
    const QJsonDocument document = QJsonDocument::fromJson(line, &parsed);
    if (parsed.error != QJsonParseError::NoError || !document.isObject() || document.object().isEmpty()) {
        return std::nullopt;
    }
    const QJsonObject message = document.object();
    const QJsonValue idValue = message.value(QLatin1String("id"));
    // A usable id is a JSON number without a fraction: 2 passes, while the string "2", 1.5 and a
    // missing id make the line be ignored.
    const double id = idValue.toDouble(std::nan(""));
    if (!idValue.isDouble() || !std::isfinite(id) || id != std::floor(id)) {
        return std::nullopt;
    }
    // Comes before the ids are told apart, so an error under any whole id ends the read.
    if (message.contains(QLatin1String("error"))) {
        throw DomainError::invalid(QStringLiteral(
            "Codex could not read usage. Sign in to Codex with your ChatGPT account, then reconnect."));
    }
    // Tests for the member and not its value, so a null result still counts as the answer.
    if (id == 2 && message.contains(QLatin1String("result"))) {
        return message.value(QLatin1String("result"));
    }
    // The flag keeps a repeated answer to request 1 from sending request 2 again. The notification
    // has no id and is not waited for, so both lines go out together.
    if (id == 1 && !m_followed) {
        rpcWrite(child.input(),
                 rpcLine({ { QStringLiteral("method"), QStringLiteral("initialized") },
                           { QStringLiteral("params"), QJsonObject() } })
                     + rpcLine({ { QStringLiteral("id"), 2 },
                                 { QStringLiteral("method"), QStringLiteral("account/rateLimits/read") } }));
        m_followed = true;
    }
    return std::nullopt;
}

QCoro::Task<RemoteValue> CodexRPCRead::read(QString path, std::shared_ptr<Cancellation> cancellation)
{
    // Shared by the thread and the cancellation's callback, so neither depends on how long the
    // other lives.
    const auto reader = std::make_shared<CodexRPCRead>();
    // Lives on the waiting thread; the cancellation is told on whichever thread cancels.
    QObject listening;
    if (cancellation) {
        QObject::connect(
            cancellation.get(), &Cancellation::cancelled, &listening, [reader] { reader->cancel(); },
            Qt::DirectConnection);
        // Checked after connecting: the other order would miss a cancellation that falls between
        // the check and the connection. If both report it, the second cancel() does nothing.
        if (cancellation->isCancelled()) {
            reader->cancel();
        }
    }
    QPromise<RemoteValue> promise;
    const QFuture<RemoteValue> future = promise.future();
    promise.start();
    // The thread owns everything it uses and ends on its own: within the time-out, or at once
    // when cancelled, plus the child's second to terminate.
    std::thread([reader, path, promise = std::move(promise)]() mutable {
        CodexChild child;
        try {
            const QJsonValue result = reader->exchange(path, readTimeout, child);
            // The tool has answered: it is told to end before the answer is decoded and passed on.
            child.terminate();
            promise.addResult(CodexUsageData::value(result, QDateTime::currentDateTimeUtc()));
        } catch (...) {
            // Reached by a failed exchange and also by a failed decoding, where the child has
            // already been told to end.
            child.terminate();
            promise.setException(std::current_exception());
        }
        promise.finish();
        // The caller has its answer once the tool was asked to end; what ignores that is killed
        // after its second, and reaped, here.
        child.stop();
    }).detach();
    // An exception stored by the thread is thrown again here. `listening` lives until the
    // coroutine ends, which also drops the connection.
    const RemoteValue value = co_await future;
    co_return value;
}
