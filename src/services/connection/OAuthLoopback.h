#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class Clock;
class OAuthLoopbackWaiter;
class QTcpServer;
class QTcpSocket;
class ScheduledWork;

// The one-shot HTTP listener on 127.0.0.1 that receives the browser's redirect after a sign-in.
// It answers every request with a short plain-text page, hands the first accepted code to the
// waiting caller and then stops listening; a declined redirect, the time limit or stop() end it
// too. Any local program can connect, so it holds a bounded number of connections (later ones
// are closed as they come) and stops accepting for a while when the process runs out of
// descriptors. One object serves one sign-in attempt. Main thread only.
class OAuthLoopback : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype largestRequest = 16'384;
    static constexpr qint64 largestRead = 8'192;
    static constexpr std::chrono::seconds connectionLimit { 5 };
    static constexpr std::chrono::seconds waitLimit { 180 };
    // Connections held at once; a browser needs one or two.
    static constexpr int mostConnections = 32;
    // Out of descriptors, the listener is left alone this long instead of spinning on it.
    static constexpr std::chrono::seconds acceptPause { 1 };

    // `clock` times each connection and the wait for the redirect.
    explicit OAuthLoopback(Clock &clock, QObject *parent = nullptr);
    ~OAuthLoopback() override;

    // Listens on 127.0.0.1 at the port (0: any free one) for a redirect carrying `state`, ending
    // any earlier run of this object first, and returns the redirect address
    // "http://127.0.0.1:<port>/callback". Throws DomainError when the port is taken.
    QUrl start(quint16 port, const QString &state);
    // The authorization code of the redirect, once one is accepted; a redirect that came before
    // is returned at once. Throws OAuthDeclined, the time-out's DomainError, the error of a
    // stop(), or TaskCancelled when the run has already ended or another caller waits.
    QCoro::Task<QString> code();
    // Ends the run: the listener closes and a waiting caller fails with `error`. Harmless at any
    // time.
    void stop(std::exception_ptr error);

    quint16 port() const { return m_port; }
    bool isListening() const;

    // How a run ended for its caller: the code, or the error to throw.
    struct Outcome
    {
        QString code;
        std::exception_ptr error;
    };

private:
    struct Connection;

    void accept();
    void acceptFailed();
    void receive(QTcpSocket *socket);
    void reply(QTcpSocket *socket, bool ok);
    void close(QTcpSocket *socket);
    void handle(QTcpSocket *socket, const QString &text);

    Clock &m_clock;
    QTcpServer *m_server = nullptr;
    std::shared_ptr<OAuthLoopbackWaiter> m_waiting;
    std::unique_ptr<ScheduledWork> m_timeout;
    std::unique_ptr<ScheduledWork> m_acceptResume;
    QString m_expectedState;
    quint16 m_port = 0;
    std::optional<Outcome> m_pending;
    bool m_completed = false;
    QHash<QTcpSocket *, std::shared_ptr<Connection>> m_connections;
};

// A caller suspended in OAuthLoopback::code(): resumed by `settled` once `outcome` is set.
class OAuthLoopbackWaiter : public QObject
{
    Q_OBJECT

public:
    std::optional<OAuthLoopback::Outcome> outcome;

    void settle(OAuthLoopback::Outcome result)
    {
        outcome = std::move(result);
        Q_EMIT settled();
    }

Q_SIGNALS:
    void settled();
};
