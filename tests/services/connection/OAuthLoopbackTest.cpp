#include "services/connection/OAuthLoopback.h"

#include "model/common/DomainError.h"
#include "services/connection/Cancellation.h"
#include "support/ManualClock.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <sys/socket.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using OAuthLoopbackPieces = QList<QByteArray>;

namespace {

// The code, "!" and the sentence of a failure, or "cancelled".
QCoro::Task<QString> oauthLoopbackOutcome(QCoro::Task<QString> waiting)
{
    try {
        co_return co_await waiting;
    } catch (const DomainError &error) {
        co_return u"!"_s + error.message();
    } catch (const TaskCancelled &) {
        co_return u"cancelled"_s;
    }
}

// Sends the pieces as a browser would, one packet each, and returns everything the listener
// answered before it closed the connection.
QByteArray oauthLoopbackExchange(quint16 port, const OAuthLoopbackPieces &pieces)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000)) {
        return "not connected";
    }
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { received += socket.readAll(); });
    for (const QByteArray &piece : pieces) {
        if (piece == "<close>") {
            // The browser stops sending but still reads.
            ::shutdown(int(socket.socketDescriptor()), SHUT_WR);
            continue;
        }
        socket.write(QByteArray(piece).replace("PORT", QByteArray::number(port)));
        socket.flush();
        QTest::qWait(30);
    }
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000)) {
        return "still open";
    }
    received += socket.readAll();
    return received;
}

QByteArray oauthLoopbackRedirect(const QByteArray &target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nUser-Agent: test\r\n\r\n";
}

} // namespace

class OAuthLoopbackTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersEachRequest_data()
    {
        QTest::addColumn<OAuthLoopbackPieces>("pieces");
        // "200", "400", or empty for a connection closed without an answer.
        QTest::addColumn<QByteArray>("status");
        // What code() gives afterwards: the code, a failure, or "waiting" when the sign-in goes on.
        QTest::addColumn<QString>("outcome");

        const QByteArray good = "/callback?state=S&code=abc";
        QTest::newRow("one packet") << OAuthLoopbackPieces { oauthLoopbackRedirect(good) } << "200"_ba
                                    << u"abc"_s;
        QTest::newRow("split packets")
            << OAuthLoopbackPieces { "GET /callback?state=S&co", "de=abc HTTP/1.1\r\nHo",
                                     "st: 127.0.0.1:PORT\r\n", "\r\n" }
            << "200"_ba << u"abc"_s;
        QTest::newRow("host name in capitals") << OAuthLoopbackPieces {
            "GET /callback?state=S&code=abc HTTP/1.1\r\nHOST:\t127.0.0.1:PORT \r\n\r\n"
        } << "200"_ba << u"abc"_s;
        QTest::newRow("over 16 KiB of headers")
            << OAuthLoopbackPieces { "GET /callback?state=S&code=abc HTTP/1.1\r\nX: " + QByteArray(9000, 'a'),
                                     QByteArray(8000, 'a') + "\r\nHost: 127.0.0.1:PORT\r\n\r\n" }
            << QByteArray() << u"waiting"_s;
        QTest::newRow("peer closes early")
            << OAuthLoopbackPieces { "GET /callback?state=S&code=abc HTTP/1.1\r\n", "<close>" }
            << QByteArray() << u"waiting"_s;
        QTest::newRow("host by name") << OAuthLoopbackPieces {
            "GET /callback?state=S&code=abc HTTP/1.1\r\nHost: localhost:PORT\r\n\r\n"
        } << "400"_ba << u"waiting"_s;
        QTest::newRow("host without port")
            << OAuthLoopbackPieces { "GET /callback?state=S&code=abc HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" }
            << "400"_ba << u"waiting"_s;
        QTest::newRow("no host") << OAuthLoopbackPieces { "GET /callback?state=S&code=abc HTTP/1.1\r\n\r\n" }
                                 << "400"_ba << u"waiting"_s;
        QTest::newRow("post") << OAuthLoopbackPieces { "POST /callback?state=S&code=abc HTTP/1.1\r\nHost: "
                                                       "127.0.0.1:PORT\r\nContent-Length: 0\r\n\r\n" }
                              << "400"_ba << u"waiting"_s;
        QTest::newRow("head") << OAuthLoopbackPieces { "HEAD /callback?state=S&code=abc HTTP/1.1\r\nHost: "
                                                       "127.0.0.1:PORT\r\n\r\n" }
                              << "400"_ba << u"waiting"_s;
        QTest::newRow("site icon") << OAuthLoopbackPieces { oauthLoopbackRedirect("/favicon.ico") }
                                   << "400"_ba << u"waiting"_s;
        QTest::newRow("earlier attempt's state")
            << OAuthLoopbackPieces { oauthLoopbackRedirect("/callback?state=OLD&code=abc") } << "400"_ba
            << u"waiting"_s;
        QTest::newRow("declined") << OAuthLoopbackPieces {
            oauthLoopbackRedirect("/callback?state=S&error=denied")
        } << "400"_ba << u"!Sign-in was declined or cancelled."_s;
    }
    void answersEachRequest()
    {
        QFETCH(OAuthLoopbackPieces, pieces);
        QFETCH(QByteArray, status);
        QFETCH(QString, outcome);
        ManualClock clock;
        OAuthLoopback loopback(clock);
        const QUrl redirect = loopback.start(0, u"S"_s);
        QCOMPARE(redirect.toString(), u"http://127.0.0.1:%1/callback"_s.arg(loopback.port()));
        QVERIFY(loopback.port() != 0);

        const QByteArray answer = oauthLoopbackExchange(loopback.port(), pieces);
        if (status.isEmpty()) {
            QCOMPARE(answer, QByteArray());
        } else {
            QVERIFY2(answer.startsWith(QByteArray("HTTP/1.1 " + status)), answer.constData());
        }
        if (outcome != u"waiting"_s) {
            // Held until asked for: a redirect before code() is handed over at once.
            QCOMPARE(QCoro::waitFor(oauthLoopbackOutcome(loopback.code())), outcome);
            QVERIFY(!loopback.isListening());
            QCOMPARE(QCoro::waitFor(oauthLoopbackOutcome(loopback.code())), u"cancelled"_s);
            return;
        }
        // The sign-in goes on: the right redirect still completes it.
        QVERIFY(loopback.isListening());
        QCoro::Task<QString> waiting = oauthLoopbackOutcome(loopback.code());
        QVERIFY(
            oauthLoopbackExchange(loopback.port(), { oauthLoopbackRedirect("/callback?state=S&code=xyz") })
                .startsWith("HTTP/1.1 200 OK"));
        QCOMPARE(QCoro::waitFor(std::move(waiting)), u"xyz"_s);
    }

    void answersWithExactPages()
    {
        ManualClock clock;
        OAuthLoopback loopback(clock);
        loopback.start(0, u"S"_s);
        const QByteArray refused
            = oauthLoopbackExchange(loopback.port(), { oauthLoopbackRedirect("/other") });
        QCOMPARE(refused,
                 "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\nCache-Control: "
                 "no-store\r\n"
                 "Content-Length: 72\r\nConnection: close\r\n\r\n"
                 "This sign-in callback was not accepted. Return to Halvorn and try again.");
        const QByteArray accepted
            = oauthLoopbackExchange(loopback.port(), { oauthLoopbackRedirect("/callback?state=S&code=c") });
        QCOMPARE(accepted,
                 "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nCache-Control: no-store\r\n"
                 "Content-Length: 63\r\nConnection: close\r\n\r\n"
                 "Sign-in received. You can close this tab and return to Halvorn.");
        // The listener is gone after the accepted redirect.
        QTcpSocket late;
        late.connectToHost(QHostAddress::LocalHost, loopback.port());
        QVERIFY(QTest::qWaitFor([&] { return late.state() == QAbstractSocket::UnconnectedState; }, 5000));
        QCOMPARE(late.error(), QAbstractSocket::ConnectionRefusedError);
    }

    void busyPortIsReported()
    {
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
        ManualClock clock;
        OAuthLoopback loopback(clock);
        QString failure;
        try {
            loopback.start(holder.serverPort(), u"S"_s);
        } catch (const DomainError &error) {
            failure = error.message();
        }
        QCOMPARE(
            failure,
            u"The local sign-in port is unavailable. Close the other connection or choose a different port."_s);
        const quint16 port = holder.serverPort();
        holder.close();
        QCOMPARE(loopback.start(port, u"S"_s).port(), int(port));
    }

    void timeLimitsEndTheWaitAndConnections()
    {
        ManualClock clock;
        OAuthLoopback loopback(clock);
        loopback.start(0, u"S"_s);

        // A connection that never finishes its request is closed after 5 seconds.
        QTcpSocket idle;
        idle.connectToHost(QHostAddress::LocalHost, loopback.port());
        QVERIFY(QTest::qWaitFor([&] { return idle.state() == QAbstractSocket::ConnectedState; }, 5000));
        idle.write("GET /callback?state=S");
        QTest::qWait(50);
        clock.advance(OAuthLoopback::connectionLimit - 1ms);
        QTest::qWait(50);
        QCOMPARE(idle.state(), QAbstractSocket::ConnectedState);
        clock.advance(1ms);
        QVERIFY(QTest::qWaitFor([&] { return idle.state() == QAbstractSocket::UnconnectedState; }, 5000));
        QCOMPARE(idle.readAll(), QByteArray());

        // The wait for the redirect runs from code(), not from start().
        clock.advance(OAuthLoopback::waitLimit);
        QCoro::Task<QString> waiting = oauthLoopbackOutcome(loopback.code());
        clock.advance(OAuthLoopback::waitLimit - 1ms);
        QVERIFY(loopback.isListening());
        clock.advance(1ms);
        QCOMPARE(QCoro::waitFor(std::move(waiting)),
                 u"!Sign-in timed out. Connect again when you\u2019re ready."_s);
        QVERIFY(!loopback.isListening());
    }

    void secondWaiterAndStopAreCancelled()
    {
        ManualClock clock;
        OAuthLoopback fresh(clock);
        // Stopping a new object, or twice, harms nothing.
        fresh.stop(std::make_exception_ptr(TaskCancelled {}));
        fresh.stop(std::make_exception_ptr(TaskCancelled {}));

        OAuthLoopback loopback(clock);
        loopback.start(0, u"S"_s);
        QCoro::Task<QString> first = oauthLoopbackOutcome(loopback.code());
        QCOMPARE(QCoro::waitFor(oauthLoopbackOutcome(loopback.code())), u"cancelled"_s);
        QVERIFY(
            oauthLoopbackExchange(loopback.port(), { oauthLoopbackRedirect("/callback?state=S&code=one") })
                .startsWith("HTTP/1.1 200"));
        QCOMPARE(QCoro::waitFor(std::move(first)), u"one"_s);

        // A new start ends the earlier wait and serves only the new run.
        loopback.start(0, u"T"_s);
        QCoro::Task<QString> abandoned = oauthLoopbackOutcome(loopback.code());
        loopback.start(0, u"U"_s);
        QCOMPARE(QCoro::waitFor(std::move(abandoned)), u"cancelled"_s);
        QCoro::Task<QString> current = oauthLoopbackOutcome(loopback.code());
        loopback.stop(std::make_exception_ptr(DomainError::invalid(u"Stopped."_s)));
        QCOMPARE(QCoro::waitFor(std::move(current)), u"!Stopped."_s);
    }
};

QTEST_GUILESS_MAIN(OAuthLoopbackTest)
#include "OAuthLoopbackTest.moc"
