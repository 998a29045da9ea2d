/*
 * Drives the listener that receives a browser's OAuth redirect on the loopback address, using real
 * TCP connections inside the test process. The usual path is that start() opens a port and fixes
 * the expected state, code() gives a task for the result, and a client then sends raw HTTP text
 * whose answer is compared. The helpers turn a task's result or exception into one string, so that
 * success, failure and cancellation can be compared alike. Time limits are reached by advancing a
 * ManualClock, while the short waits in real time let the event loop move packets. Listener and
 * test share that loop, so the listener gets on only while a test runs events.
 */
#include "services/connection/OAuthLoopback.h"

#include "model/common/DomainError.h"
#include "services/connection/Cancellation.h"
#include "support/ManualClock.h"

#include <QAbstractEventDispatcher>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using OAuthLoopbackPieces = QList<QByteArray>;

namespace {

// The code, "!" and the sentence of a failure, or "cancelled".
QCoro::Task<QString> oauthLoopbackOutcome(QCoro::Task<QString> waiting)
{
    // The task is taken by value, so it lives in this coroutine's frame until the wait ends. QCoro
    // tasks start running as soon as they are called, so calling this function already begins the
    // wait, even when the result is collected much later.
    try {
        // The await rethrows whatever ended the wait, so it has to stand inside the try for the
        // handlers to see it.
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
    // A QTcpSocket driven by qWaitFor and qWait keeps the event loop turning for both ends; a
    // blocking read here would hold up the listener too.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000)) {
        // The texts returned on failure are neither empty nor start with "HTTP/1.1", so the
        // caller's check fails and shows which step went wrong.
        return "not connected";
    }
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { received += socket.readAll(); });
    for (const QByteArray &piece : pieces) {
        // "<close>" is a marker and is not sent. The shutdown goes straight to the descriptor to
        // end the sending half alone, so an answer could still be received.
        if (piece == "<close>") {
            // The browser stops sending but still reads.
            ::shutdown(int(socket.socketDescriptor()), SHUT_WR);
            continue;
        }
        // The piece is copied because replace() changes its object in place. PORT has to stand
        // whole within one piece: split over two, it would go out unreplaced.
        socket.write(QByteArray(piece).replace("PORT", QByteArray::number(port)));
        socket.flush();
        // The pause lets the listener read each piece by itself. Without it, several pieces could
        // arrive as one and the rows about split requests would test nothing.
        QTest::qWait(30);
    }
    // Closing is the listener's duty: one that answers but keeps the connection ends here after 5
    // seconds as "still open".
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000)) {
        return "still open";
    }
    received += socket.readAll();
    return received;
}

// A connection that the listener may or may not take yet: a plain socket, so the test's event
// loop plays no part in it.
int oauthLoopbackConnect(quint16 port)
{
    // connect() finishes once the kernel has queued the connection in the listener's backlog,
    // without an accept. The caller owns the returned descriptor and must close it; on -1 nothing
    // is left open.
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (client < 0 || ::connect(client, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        if (client >= 0) {
            ::close(client);
        }
        return -1;
    }
    return client;
}

// The text keeps PORT as a placeholder. oauthLoopbackExchange() fills it in; a caller that sends
// the text itself has to replace it first.
QByteArray oauthLoopbackRedirect(const QByteArray &target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nUser-Agent: test\r\n\r\n";
}

} // namespace

// The tests share no state: each creates its own clock and listener, and the ports are picked by
// the system, so none depends on a fixed number being free.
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
        // The cuts fall inside the code, inside a header name and before the blank line, so a
        // listener that parsed any single packet alone would fail.
        QTest::newRow("split packets")
            << OAuthLoopbackPieces { "GET /callback?state=S&co", "de=abc HTTP/1.1\r\nHo",
                                     "st: 127.0.0.1:PORT\r\n", "\r\n" }
            << "200"_ba << u"abc"_s;
        // Header names ignore case, and the tab before the value and the space after it are not
        // part of it.
        QTest::newRow("host name in capitals") << OAuthLoopbackPieces {
            "GET /callback?state=S&code=abc HTTP/1.1\r\nHOST:\t127.0.0.1:PORT \r\n\r\n"
        } << "200"_ba << u"abc"_s;
        // The first packet stays below 16384 bytes with its 9000 of filler; the second adds 8000
        // and passes the limit. The valid Host at the end must not rescue the request.
        QTest::newRow("over 16 KiB of headers")
            << OAuthLoopbackPieces { "GET /callback?state=S&code=abc HTTP/1.1\r\nX: " + QByteArray(9000, 'a'),
                                     QByteArray(8000, 'a') + "\r\nHost: 127.0.0.1:PORT\r\n\r\n" }
            << QByteArray() << u"waiting"_s;
        QTest::newRow("peer closes early")
            << OAuthLoopbackPieces { "GET /callback?state=S&code=abc HTTP/1.1\r\n", "<close>" }
            << QByteArray() << u"waiting"_s;
        // The headers are complete, yet no answer is expected: the text ends in the first byte of
        // a two-byte UTF-8 character, and the peer closes before the second one.
        QTest::newRow("a character cut short after the headers")
            << OAuthLoopbackPieces { oauthLoopbackRedirect(good) + "\xC3", "<close>" } << QByteArray()
            << u"waiting"_s;
        QTest::newRow("a character completed in the next packet")
            << OAuthLoopbackPieces { oauthLoopbackRedirect(good) + "\xC3", "\xA9" } << "200"_ba << u"abc"_s;
        // The Host must match the address and port of the redirect literally, so a name that leads
        // to the same machine is refused as well.
        QTest::newRow("host by name") << OAuthLoopbackPieces {
            "GET /callback?state=S&code=abc HTTP/1.1\r\nHost: localhost:PORT\r\n\r\n"
        } << "400"_ba << u"waiting"_s;
        QTest::newRow("host without port")
            << OAuthLoopbackPieces { "GET /callback?state=S&code=abc HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" }
            << "400"_ba << u"waiting"_s;
        QTest::newRow("no host") << OAuthLoopbackPieces { "GET /callback?state=S&code=abc HTTP/1.1\r\n\r\n" }
                                 << "400"_ba << u"waiting"_s;
        // The blank line ends the headers, so a Host line behind it counts as body and the request
        // is treated as having none.
        QTest::newRow("host only after the headers") << OAuthLoopbackPieces {
            "GET /callback?state=S&code=abc HTTP/1.1\r\nX: y\r\n\r\nHost: 127.0.0.1:PORT\r\n"
        } << "400"_ba << u"waiting"_s;
        QTest::newRow("a second host") << OAuthLoopbackPieces {
            "GET /callback?state=S&code=abc HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nhost: example.com\r\n\r\n"
        } << "400"_ba << u"waiting"_s;
        // Even two equal Host lines are refused: the rule is exactly one, not merely no
        // contradiction.
        QTest::newRow("the same host twice") << OAuthLoopbackPieces {
            "GET /callback?state=S&code=abc HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nHost: 127.0.0.1:PORT\r\n\r\n"
        } << "400"_ba << u"waiting"_s;
        QTest::newRow("post") << OAuthLoopbackPieces { "POST /callback?state=S&code=abc HTTP/1.1\r\nHost: "
                                                       "127.0.0.1:PORT\r\nContent-Length: 0\r\n\r\n" }
                              << "400"_ba << u"waiting"_s;
        QTest::newRow("head") << OAuthLoopbackPieces { "HEAD /callback?state=S&code=abc HTTP/1.1\r\nHost: "
                                                       "127.0.0.1:PORT\r\n\r\n" }
                              << "400"_ba << u"waiting"_s;
        QTest::newRow("site icon") << OAuthLoopbackPieces { oauthLoopbackRedirect("/favicon.ico") }
                                   << "400"_ba << u"waiting"_s;
        // A foreign state is answered with 400 but does not end the wait, so a tab left over from
        // an earlier attempt cannot spoil the current one.
        QTest::newRow("earlier attempt's state")
            << OAuthLoopbackPieces { oauthLoopbackRedirect("/callback?state=OLD&code=abc") } << "400"_ba
            << u"waiting"_s;
        // The one row where a 400 also ends the sign-in: the state matches, so the error is taken
        // as the answer to this attempt.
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
        // Port 0 lets the system choose, so the redirect address can only be checked against what
        // port() reports afterwards.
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
            // A result is handed out once. Asking again finds neither a listener nor a stored code
            // and is cancelled instead of waiting without end.
            QCOMPARE(QCoro::waitFor(oauthLoopbackOutcome(loopback.code())), u"cancelled"_s);
            return;
        }
        // The sign-in goes on: the right redirect still completes it.
        QVERIFY(loopback.isListening());
        // Here the waiter exists before the redirect arrives, the opposite order to the branch
        // above, so both ways of meeting are covered.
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
        // The whole answer is compared byte for byte, so a changed sentence needs a new
        // Content-Length too: 72 here and 63 for the accepted page.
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
        // A refused connection proves that the port is closed; a listener that accepted and then
        // hung up would give a different error.
        QCOMPARE(late.error(), QAbstractSocket::ConnectionRefusedError);
    }

    void busyPortIsReported()
    {
        // The holder occupies a port chosen by the system, which makes the conflict certain
        // without a fixed number.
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
        // The port is read before close(), because a QTcpServer that no longer listens reports 0.
        const quint16 port = holder.serverPort();
        holder.close();
        // The same object is started again, so a failed start() must leave it usable.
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
        // The listener has to accept the connection before the clock moves, or its 5 seconds would
        // be counted from a later time.
        QTest::qWait(50);
        // One millisecond short of the limit the connection must still be open; the next
        // millisecond closes it. This pins the limit from both sides.
        clock.advance(OAuthLoopback::connectionLimit - 1ms);
        QTest::qWait(50);
        QCOMPARE(idle.state(), QAbstractSocket::ConnectedState);
        clock.advance(1ms);
        QVERIFY(QTest::qWaitFor([&] { return idle.state() == QAbstractSocket::UnconnectedState; }, 5000));
        QCOMPARE(idle.readAll(), QByteArray());

        // The wait for the redirect runs from code(), not from start().
        clock.advance(OAuthLoopback::waitLimit);
        // A full waitLimit has already passed since start(), so a wait counted from there would be
        // over before this call.
        QCoro::Task<QString> waiting = oauthLoopbackOutcome(loopback.code());
        clock.advance(OAuthLoopback::waitLimit - 1ms);
        QVERIFY(loopback.isListening());
        clock.advance(1ms);
        QCOMPARE(QCoro::waitFor(std::move(waiting)),
                 u"!Sign-in timed out. Connect again when you\u2019re ready."_s);
        QVERIFY(!loopback.isListening());
    }

    // Local programs can open connections without end: the listener holds a few, closes the
    // rest as they come, and the browser's redirect gets through once the idle ones time out.
    void aConnectionFloodIsCapped()
    {
        ManualClock clock;
        OAuthLoopback loopback(clock);
        loopback.start(0, u"S"_s);
        std::vector<int> clients;
        // The guard also runs when a failed check leaves the test early. It is declared after the
        // vector, so the vector still exists when it runs.
        const auto closeAll = qScopeGuard([&clients] {
            for (const int client : clients) {
                ::close(client);
            }
        });
        constexpr int flood = 300;
        for (int i = 0; i < flood; ++i) {
            clients.push_back(oauthLoopbackConnect(loopback.port()));
            QVERIFY(clients.back() >= 0);
            // As fast as the listener takes them, so the backlog never refuses one.
            QCoreApplication::processEvents();
        }
        // recv() gives 0 only at the end of the stream and -1 while an open connection has nothing
        // to read. The end stays readable, so repeated counts give the same result for a closed
        // client.
        const auto closedByTheListener = [&clients] {
            int closed = 0;
            for (const int client : clients) {
                char byte = 0;
                closed += ::recv(client, &byte, 1, MSG_DONTWAIT) == 0 ? 1 : 0;
            }
            return closed;
        };
        // Of 300 connections, all but mostConnections must be closed although no time has passed
        // on the clock.
        QTRY_COMPARE(closedByTheListener(), flood - OAuthLoopback::mostConnections);
        clock.advance(OAuthLoopback::connectionLimit);
        QTRY_COMPARE(closedByTheListener(), flood);
        QCoro::Task<QString> waiting = oauthLoopbackOutcome(loopback.code());
        QVERIFY(oauthLoopbackExchange(loopback.port(), { oauthLoopbackRedirect("/callback?state=S&code=c") })
                    .startsWith("HTTP/1.1 200"));
        QCOMPARE(QCoro::waitFor(std::move(waiting)), u"c"_s);
    }

    // With every descriptor taken, a ready listener cannot be served: it is left alone for a
    // while instead of being tried again at once, and served again once descriptors are free.
    void runningOutOfDescriptorsPausesAccepting()
    {
        ManualClock clock;
        OAuthLoopback loopback(clock);
        loopback.start(0, u"S"_s);
        QCoro::Task<QString> waiting = oauthLoopbackOutcome(loopback.code());
        // Waiting in the backlog, not yet accepted.
        const int client = oauthLoopbackConnect(loopback.port());
        QVERIFY(client >= 0);
        const auto closeClient = qScopeGuard([client] { ::close(client); });
        const QByteArray request = oauthLoopbackRedirect("/callback?state=S&code=late")
                                       .replace("PORT", QByteArray::number(loopback.port()));
        // The request waits in the kernel's buffer along with the connection. No events run before
        // the descriptors are used up, so the listener meets the shortage on its first accept.
        QCOMPARE(::send(client, request.constData(), size_t(request.size()), MSG_NOSIGNAL), request.size());

        std::vector<int> taken;
        // Clearing the list makes a second call harmless. The guard calls this again at the end,
        // when the same numbers may already belong to other files.
        const auto release = [&taken] {
            for (const int descriptor : taken) {
                ::close(descriptor);
            }
            taken.clear();
        };
        const auto releaseAtEnd = qScopeGuard(release);
        rlimit limit {};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
        const rlimit original = limit;
        const auto restoreLimit = qScopeGuard([&original] { ::setrlimit(RLIMIT_NOFILE, &original); });
        // A low limit keeps the shortage quick to make.
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 4096);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &limit), 0);
        for (int descriptor; (descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
            taken.push_back(descriptor);
        }
        // EMFILE shows that the loop stopped at this process's own limit and not because of some
        // other failure of open().
        QCOMPARE(errno, EMFILE);

        int wakeups = 0;
        // aboutToBlock is emitted each time the loop is about to sleep. A listener that stays
        // ready and is retried at once would wake it without pause, far beyond 100 times in 300
        // ms.
        const QMetaObject::Connection counting
            = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                      [&wakeups] { ++wakeups; });
        QEventLoop idle;
        QTimer::singleShot(300ms, &idle, &QEventLoop::quit);
        idle.exec();
        disconnect(counting);
        QVERIFY2(wakeups < 100, qPrintable(QString::number(wakeups)));

        // The descriptors must be free before the pause ends, or the next accept would meet the
        // same shortage.
        release();
        clock.advance(OAuthLoopback::acceptPause);
        QTRY_VERIFY(waiting.isReady());
        QCOMPARE(QCoro::waitFor(std::move(waiting)), u"late"_s);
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
        // The second waiter is turned away at once, while the first keeps its place and later
        // receives "one".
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
        // The exception given to stop() is what the waiter receives, so the caller decides whether
        // the end reads as a failure or a cancellation.
        loopback.stop(std::make_exception_ptr(DomainError::invalid(u"Stopped."_s)));
        QCOMPARE(QCoro::waitFor(std::move(current)), u"!Stopped."_s);
    }
};

// The event loop needs an application object but no display, hence the main function without a
// GUI.
QTEST_GUILESS_MAIN(OAuthLoopbackTest)
#include "OAuthLoopbackTest.moc"
