#include "services/connection/OAuthLoopback.h"

#include "model/common/DomainError.h"
#include "platform/Clock.h"
#include "services/connection/Cancellation.h"
#include "services/connection/OAuthContract.h"

#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;

// One browser connection: what it sent so far and its time limit.
struct OAuthLoopback::Connection
{
    QByteArray buffer;
    std::unique_ptr<ScheduledWork> limit;
    bool peerFinished = false;
    bool done = false;
};

OAuthLoopback::OAuthLoopback(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

OAuthLoopback::~OAuthLoopback()
{
    stop(std::make_exception_ptr(TaskCancelled {}));
}

bool OAuthLoopback::isListening() const
{
    return m_server && m_server->isListening();
}

QUrl OAuthLoopback::start(quint16 port, const QString &state)
{
    stop(std::make_exception_ptr(TaskCancelled {}));
    m_completed = false;
    m_expectedState = state;
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &OAuthLoopback::accept);
    connect(m_server, &QTcpServer::acceptError, this, &OAuthLoopback::acceptFailed);
    // The IPv4 loopback address only: nothing outside this computer can reach the listener.
    if (!m_server->listen(QHostAddress(QHostAddress::LocalHost), port)) {
        throw DomainError::invalid(u"The local sign-in port is unavailable. Close the other connection or "
                                   u"choose a different port."_s);
    }
    m_port = m_server->serverPort();
    return QUrl(u"http://127.0.0.1:"_s + QString::number(m_port) + u"/callback"_s);
}

QCoro::Task<QString> OAuthLoopback::code()
{
    if (m_pending) {
        const Outcome pending = *std::exchange(m_pending, std::nullopt);
        if (pending.error) {
            std::rethrow_exception(pending.error);
        }
        co_return pending.code;
    }
    if (m_completed || m_waiting) {
        throw TaskCancelled {};
    }
    const auto waiter = std::make_shared<OAuthLoopbackWaiter>();
    m_waiting = waiter;
    m_timeout = m_clock.schedule(waitLimit, [this] {
        stop(std::make_exception_ptr(
            DomainError::invalid(u"Sign-in timed out. Connect again when you\u2019re ready."_s)));
    });
    auto settled = qCoro(waiter.get(), &OAuthLoopbackWaiter::settled);
    co_await settled;
    if (waiter->outcome->error) {
        std::rethrow_exception(waiter->outcome->error);
    }
    co_return waiter->outcome->code;
}

void OAuthLoopback::stop(std::exception_ptr error)
{
    m_pending.reset();
    m_completed = true;
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    m_timeout.reset();
    m_acceptResume.reset();
    if (const std::shared_ptr<OAuthLoopbackWaiter> waiter = std::exchange(m_waiting, nullptr)) {
        waiter->settle({ {}, error });
    }
}

void OAuthLoopback::accept()
{
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (m_connections.size() >= mostConnections) {
            // A flood of local connections must not take the descriptors the rest of the
            // program needs; the browser's own arrives once the others are gone.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setParent(this);
        socket->setReadBufferSize(largestRead);
        auto connection = std::make_shared<Connection>();
        // Every connection ends within its limit, whatever its request is doing.
        connection->limit = m_clock.schedule(connectionLimit, [this, socket] { close(socket); });
        m_connections.insert(socket, connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { receive(socket); });
        connect(socket, &QTcpSocket::readChannelFinished, this, [this, socket, connection] {
            connection->peerFinished = true;
            receive(socket);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { close(socket); });
        receive(socket);
    }
}

void OAuthLoopback::acceptFailed()
{
    // Out of descriptors (or another failure that stays): the listener would be ready again at
    // once, so it is left alone a while and then tried again.
    if (!m_server) {
        return;
    }
    m_server->pauseAccepting();
    m_acceptResume = m_clock.schedule(acceptPause, [this] {
        if (m_server) {
            m_server->resumeAccepting();
            accept();
        }
    });
}

void OAuthLoopback::receive(QTcpSocket *socket)
{
    const std::shared_ptr<Connection> connection = m_connections.value(socket);
    if (!connection || connection->done) {
        return;
    }
    if (m_completed) {
        close(socket);
        return;
    }
    while (socket->bytesAvailable() > 0) {
        connection->buffer += socket->read(largestRead);
        if (connection->buffer.size() > largestRequest) {
            close(socket);
            return;
        }
    }
    // Stateless: a character cut short at the end is as invalid as a broken one in the middle,
    // so the request waits for the rest of it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(connection->buffer);
    if (decoder.hasError() || !text.contains("\r\n\r\n"_L1)) {
        if (connection->peerFinished) {
            close(socket);
        }
        return;
    }
    connection->done = true;
    handle(socket, text);
}

void OAuthLoopback::handle(QTcpSocket *socket, const QString &text)
{
    // The request line and the headers: what follows the blank line is no header, whatever it
    // looks like.
    const QStringList lines = text.left(text.indexOf("\r\n\r\n"_L1)).split("\r\n"_L1);
    const QStringList requestLine = lines.first().split(u' ', Qt::SkipEmptyParts);
    std::optional<QString> host;
    bool hostRepeated = false;
    for (const QString &line : lines.mid(1)) {
        if (line.startsWith("host:"_L1, Qt::CaseInsensitive)) {
            if (host) {
                // Two hosts leave it open which one the browser meant.
                hostRepeated = true;
                break;
            }
            host = line.mid(5);
            // Spaces of any kind and tabs, as a header value is padded.
            while (!host->isEmpty()
                   && (host->front().category() == QChar::Separator_Space || host->front() == u'\t')) {
                host->remove(0, 1);
            }
            while (!host->isEmpty()
                   && (host->back().category() == QChar::Separator_Space || host->back() == u'\t')) {
                host->chop(1);
            }
        }
    }
    if (requestLine.size() != 3 || requestLine.at(0) != "GET"_L1 || !host || hostRepeated
        || *host != u"127.0.0.1:"_s + QString::number(m_port)) {
        reply(socket, false);
        return;
    }
    QString code;
    try {
        code = OAuthContract::callback(requestLine.at(1), m_expectedState);
    } catch (const OAuthDeclined &declined) {
        const bool waited = bool(m_waiting);
        reply(socket, false);
        stop(std::make_exception_ptr(declined));
        if (!waited) {
            m_pending = Outcome { {}, std::make_exception_ptr(declined) };
        }
        return;
    } catch (const DomainError &) {
        // Not this sign-in's redirect: the browser gets the error page and the wait goes on.
        reply(socket, false);
        return;
    }
    m_completed = true;
    const std::shared_ptr<OAuthLoopbackWaiter> waiter = std::exchange(m_waiting, nullptr);
    if (!waiter) {
        m_pending = Outcome { code, nullptr };
    }
    m_timeout.reset();
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    reply(socket, true);
    if (waiter) {
        waiter->settle({ code, nullptr });
    }
}

void OAuthLoopback::reply(QTcpSocket *socket, bool ok)
{
    const QByteArray body = ok
        ? "Sign-in received. You can close this tab and return to Halvorn."_ba
        : "This sign-in callback was not accepted. Return to Halvorn and try again."_ba;
    const QByteArray answer = "HTTP/1.1 "_ba + (ok ? "200 OK"_ba : "400 Bad Request"_ba)
        + "\r\nContent-Type: text/plain; charset=utf-8\r\nCache-Control: no-store\r\nContent-Length: "_ba
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"_ba + body;
    socket->write(answer);
    // Closes once the answer is written.
    socket->disconnectFromHost();
}

void OAuthLoopback::close(QTcpSocket *socket)
{
    const std::shared_ptr<Connection> connection = m_connections.take(socket);
    if (!connection) {
        return;
    }
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
