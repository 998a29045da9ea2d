/*
 * Runs a poll-driven line server on a Unix socket. Each pass of serveOnce drops expired
 * connections, polls the listener, the wake pipe and the clients, reads from those that are ready
 * and then accepts newcomers; readFrom cuts the input into lines, and answer replies and calls the
 * handlers. The connection list has no lock, so once start has launched the thread, the list
 * belongs to it until the destructor has joined it.
 */
#include "app/InstanceServer.h"

#include "app/AppLog.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

const QByteArray identityRequest = QByteArrayLiteral("identity");
const QByteArray activateRequest = QByteArrayLiteral("activate");
// "open " and the file's absolute path in UTF-8 and Base64, so any name fits on one line.
const QByteArray openRequest = QByteArrayLiteral("open ");
const QByteArray quitRequest = QByteArrayLiteral("quit");
const QByteArray okAnswer = QByteArrayLiteral("ok\n");
const QByteArray endingAnswer = QByteArrayLiteral("ending\n");

// Out of descriptors, the listener is left alone this long instead of spinning on it.
constexpr auto acceptPause = 1s;

// The credentials come from the kernel, not from anything the client sends; a failed lookup counts
// as another user.
bool isPeerThisUser(int descriptor)
{
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
        && credentials.uid == ::geteuid();
}

// Answers are a few hundred bytes and the client waits for them: one that cannot take them at
// once is not a copy of this program.
bool sendAll(int descriptor, const QByteArray &bytes)
{
    // A partial send counts as a failure too. MSG_NOSIGNAL turns a vanished client into an error
    // instead of a SIGPIPE, which by default ends the process.
    return ::send(descriptor, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT)
        == bytes.size();
}

// Merges the caller's wait and the nearest deadline into poll's timeout, where -1 means no limit:
// no wait with 5000 left gives 5000, a wait of 200 gives 200, and neither gives -1.
int pollTimeout(std::optional<std::chrono::milliseconds> wait, qint64 untilDeadline)
{
    qint64 timeout = wait ? std::max<qint64>(0, wait->count()) : -1;
    if (untilDeadline >= 0) {
        timeout = timeout < 0 ? untilDeadline : std::min(timeout, untilDeadline);
    }
    return int(std::min<qint64>(timeout, std::numeric_limits<int>::max()));
}

} // namespace

InstanceServer::InstanceServer(int listener, Clock &clock, Handlers handlers, Limits limits)
    : m_listener(listener)
    , m_clock(clock)
    , m_handlers(std::move(handlers))
    , m_limits(limits)
{
    ::fcntl(m_listener, F_SETFL, ::fcntl(m_listener, F_GETFL) | O_NONBLOCK);
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Poll skips negative descriptors, so process() still works without the pipe, while
        // start() refuses.
        m_wake[0] = m_wake[1] = -1;
    }
}

InstanceServer::~InstanceServer()
{
    // The flag is set before the byte is written, so the woken thread sees it and leaves its loop.
    // The descriptors are closed after the join, when nothing polls them any more.
    if (m_thread.joinable()) {
        m_stopping = true;
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &byte, 1);
        m_thread.join();
    }
    for (const Connection &connection : m_connections) {
        ::close(connection.descriptor);
    }
    for (const int descriptor : { m_listener, m_wake[0], m_wake[1] }) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }
}

void InstanceServer::start()
{
    if (m_wake[0] < 0) {
        // Without a way to stop it, the thread could not be joined.
        qCWarning(lcApp) << "Halvorn cannot answer later copies: no pipe to stop its server";
        return;
    }
    m_thread = std::thread([this] { run(); });
}

void InstanceServer::process(std::chrono::milliseconds wait)
{
    serveOnce(wait);
}

void InstanceServer::run()
{
    while (!m_stopping) {
        serveOnce(std::nullopt);
    }
}

void InstanceServer::serveOnce(std::optional<std::chrono::milliseconds> wait)
{
    closeExpired();
    const auto now = m_clock.monotonic();
    // Rounded up: a poll that ends a little before the deadline would only spin once more.
    const auto until = [now](std::chrono::steady_clock::time_point deadline) {
        // A deadline 0.4 ms away gives 1, one already passed gives 0.
        return std::max<qint64>(0, std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
    };
    const bool listening = !m_acceptPausedUntil || *m_acceptPausedUntil <= now;
    // While accepting is paused, the end of the pause counts as a deadline, so poll wakes in time
    // to take up the listener again.
    qint64 untilDeadline = listening ? -1 : until(*m_acceptPausedUntil);
    for (const Connection &connection : m_connections) {
        const qint64 left = until(connection.deadline);
        untilDeadline = untilDeadline < 0 ? left : std::min(untilDeadline, left);
    }

    std::vector<pollfd> watched;
    std::vector<std::list<Connection>::iterator> polled;
    // Entry 0 is the listener and entry 1 the wake pipe, so connection i sits at i + 2. A
    // descriptor of -1 keeps a paused listener out of the poll.
    watched.push_back({ listening ? m_listener : -1, POLLIN, 0 });
    watched.push_back({ m_wake[0], POLLIN, 0 });
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        watched.push_back({ it->descriptor, POLLIN, 0 });
        polled.push_back(it);
    }
    if (::poll(watched.data(), nfds_t(watched.size()), pollTimeout(wait, untilDeadline)) < 0) {
        return;
    }
    // Erasing from a list leaves the other iterators valid. Accepting must come after this loop,
    // since it may drop the oldest connection and leave its iterator dangling.
    for (std::size_t index = 0; index < polled.size(); ++index) {
        if (watched[index + 2].revents != 0 && !readFrom(*polled[index])) {
            ::close(polled[index]->descriptor);
            m_connections.erase(polled[index]);
        }
    }
    if (watched[0].revents != 0) {
        acceptAll();
    }
    // Checked again after the reads, so a line that arrived during the wait has already renewed
    // its deadline.
    closeExpired();
}

void InstanceServer::acceptAll()
{
    // Takes waiting clients until accept fails; on the non-blocking listener an empty queue ends
    // the loop with EAGAIN.
    for (;;) {
        const int descriptor = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                m_acceptPausedUntil = m_clock.monotonic() + acceptPause;
            }
            return;
        }
        if (!isPeerThisUser(descriptor)) {
            ::close(descriptor);
            continue;
        }
        // The newcomer takes the place of the connection held longest: connections that never
        // send a line cannot keep a later copy from asking.
        if (connectionCount() >= m_limits.connections) {
            if (m_connections.empty()) {
                ::close(descriptor);
                continue;
            }
            ::close(m_connections.front().descriptor);
            m_connections.pop_front();
        }
        // Appending keeps the list in order of arrival, so its front is the connection held
        // longest.
        m_connections.push_back(Connection { descriptor, {}, m_clock.monotonic() + m_limits.idle });
    }
}

bool InstanceServer::readFrom(Connection &connection)
{
    char buffer[maxLine + 1];
    // Between calls at most maxLine bytes are pending, so there is room for at least one: with
    // 4000 pending, up to 97 more are read.
    const qsizetype room = maxLine + 1 - connection.pending.size();
    const ssize_t count = ::recv(connection.descriptor, buffer, size_t(room), MSG_DONTWAIT);
    if (count < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
    connection.pending.append(buffer, qsizetype(count));
    qsizetype end = 0;
    // One read may carry several requests or part of one: of "identity\nqu" the first line is
    // answered and "qu" waits for its rest.
    while ((end = connection.pending.indexOf('\n')) >= 0) {
        const QByteArray line = connection.pending.left(end).trimmed();
        connection.pending.remove(0, end + 1);
        if (!answer(connection, line)) {
            return false;
        }
        // Bytes without a line break do not renew the deadline.
        connection.deadline = m_clock.monotonic() + m_limits.idle;
    }
    // A client that went away, or one whose line is longer than any request.
    return count > 0 && connection.pending.size() <= maxLine;
}

bool InstanceServer::answer(Connection &connection, const QByteArray &line)
{
    if (line == identityRequest) {
        return sendAll(connection.descriptor, m_handlers.identity() + '\n');
    }
    Request request = Request::quit;
    QString path;
    if (line == activateRequest) {
        request = Request::activate;
    } else if (line.startsWith(openRequest)) {
        const auto decoded = QByteArray::fromBase64Encoding(line.mid(openRequest.size()),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        path = QString::fromUtf8(decoded.decoded);
        // Bad Base64 or an empty path closes the connection without an answer.
        if (!decoded || path.isEmpty()) {
            return false;
        }
        request = Request::open;
    } else if (line != quitRequest) {
        return false;
    }
    // A quit still gets "ok" while this copy is ending.
    if (request != Request::quit && m_handlers.ending && m_handlers.ending()) {
        return sendAll(connection.descriptor, endingAnswer);
    }
    // When the answer cannot be sent, the request is dropped and its handler does not run.
    if (!sendAll(connection.descriptor, okAnswer)) {
        return false;
    }
    m_handlers.requested(request, path);
    return true;
}

void InstanceServer::closeExpired()
{
    const auto now = m_clock.monotonic();
    std::erase_if(m_connections, [&now](const Connection &connection) {
        // A deadline equal to now has expired, matching the wait of 0 that serveOnce computes for
        // it.
        if (connection.deadline > now) {
            return false;
        }
        ::close(connection.descriptor);
        return true;
    });
}
