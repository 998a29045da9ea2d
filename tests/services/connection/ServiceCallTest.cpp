/*
 * Sends single ServiceCall requests to a local HTTPS server and checks how each one ends: with
 * JSON, with the sentence for its failure, cancelled or not at all. Most tests set a handler,
 * build the call, wait for its finished signal and then read result(), which returns the JSON or
 * throws. The call's time limit runs on a ManualClock, so it passes only when a test advances it,
 * while the waits on signals use real time. The last tests hold answers back to check how many
 * connections one host gets and what becomes of calls waiting for a place.
 */
#include "services/connection/ServiceCall.h"

#include "model/common/DomainError.h"
#include "services/connection/Cancellation.h"
#include "services/connection/HostSlot.h"
#include "services/connection/RemoteAPI.h"
#include "services/connection/ServiceHTTPError.h"
#include "support/HttpsTestServer.h"
#include "support/ManualClock.h"

#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The sentence the call failed with; empty when it returned JSON.
QString failureOf(const ServiceCall &call)
{
    // Only DomainError is turned into its sentence. A cancelled call throws TaskCancelled, which
    // passes through here; outcomeOf() below handles that case as well.
    try {
        call.result();
    } catch (const DomainError &error) {
        return error.message();
    }
    return {};
}

// The sentence a JSON call fails with, or its answer's "ok" member. (Waiting on a task that
// throws would never return.)
QCoro::Task<QString> outcomeOf(QCoro::Task<QJsonValue> call)
{
    try {
        const QJsonValue answer = co_await call;
        co_return answer.toObject().value("ok").toString();
    } catch (const DomainError &error) {
        co_return error.message();
    }
}

ServiceRequest plainRequest(const QUrl &url)
{
    return HTTPContract::request(url, std::nullopt, std::nullopt, true, {});
}

// An answer that keeps the connection open for the next request.
QByteArray keptAnswer(const QByteArray &body)
{
    // The length tells the client where the answer ends, so the connection needn't be closed to
    // mark it and can carry another request.
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Holds the requests the server receives unanswered until released, then answers them and
// every later one at once.
struct HeldAnswers
{
    // QPointer, because a client may give up and its socket be deleted while its answer is still
    // held back.
    QList<QPointer<QSslSocket>> held;
    bool released = false;

    HttpsTestServer::Handler handler()
    {
        // The handler keeps the address of this object, so the object must stay where it is while
        // the server uses it; a copy would not see the held sockets.
        return [this](QSslSocket &socket, const HttpsTestServer::Request &) {
            if (released) {
                socket.write(keptAnswer(R"({"ok":"yes"})"));
            } else {
                held.append(&socket);
            }
        };
    }
    void release()
    {
        // Set before anything is written: each answer can let a waiting call through, and its
        // request must then be answered at once instead of being held.
        released = true;
        for (const QPointer<QSslSocket> &socket : std::as_const(held)) {
            if (socket) {
                socket->write(keptAnswer(R"({"ok":"yes"})"));
            }
        }
        held.clear();
    }
};

// What a finished call ended with: its "ok" member, its sentence, or "cancelled".
QString outcomeOf(const ServiceCall &call)
{
    try {
        return call.result().toObject().value("ok").toString();
    } catch (const DomainError &error) {
        return error.message();
    } catch (const TaskCancelled &) {
        return "cancelled";
    }
}

} // namespace

class ServiceCallTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.isListening()); }

    void sendsContractHeadersAndReadsJson()
    {
        m_server.setHandler([](QSslSocket &socket, const HttpsTestServer::Request &) {
            socket.write(HttpsTestServer::answer(200, R"({"rate":0.92})"));
        });
        // This clock is never advanced here, so the call's own time limit can't end it and only
        // the answer can.
        ManualClock clock;
        // The credential goes in as the bare "t0ken". The argument true puts "Bearer " in front of
        // it; jsonCallGoesThroughTheContract() passes false and its key is sent as it is.
        ServiceCall call(
            HTTPContract::request(m_server.url("/v2/rate/gbp/jpy"), "t0ken", std::nullopt, true, {}), clock);
        QSignalSpy finished(&call, &ServiceCall::finished);
        QVERIFY(finished.wait(10'000));
        QCOMPARE(failureOf(call), QString());
        QCOMPARE(call.result().toObject().value("rate").toDouble(), 0.92);
        const HttpsTestServer::Request &request = m_server.requests().constLast();
        QCOMPARE(request.method, "GET");
        QCOMPARE(request.path, "/v2/rate/gbp/jpy");
        QCOMPARE(request.headers.value("accept"), "application/json");
        QCOMPARE(request.headers.value("user-agent"), "Halvorn/0.2");
        QCOMPARE(request.headers.value("authorization"), "Bearer t0ken");
    }

    void doesNotFollowRedirects()
    {
        m_server.setHandler([this](QSslSocket &socket, const HttpsTestServer::Request &) {
            // The redirect points back to this same server, so a client that followed it would
            // show up as a second request.
            socket.write(HttpsTestServer::answer(302, "{}",
                                                 { { "Location", m_server.url("/elsewhere").toEncoded() } }));
        });
        const qsizetype before = m_server.requests().size();
        ManualClock clock;
        ServiceCall call(plainRequest(m_server.url("/start")), clock);
        QSignalSpy finished(&call, &ServiceCall::finished);
        QVERIFY(finished.wait(10'000));
        QCOMPARE(failureOf(call),
                 "The service redirected this request. Update the connection address; credentials were not "
                 "forwarded.");
        // A followed redirect would arrive shortly after the call has finished, so the count is
        // taken only after a pause.
        QTest::qWait(200);
        QCOMPARE(m_server.requests().size(), before + 1);
        QCOMPARE(m_server.requests().constLast().path, "/start");
    }

    void refusesLargeAnswerWhileStreaming()
    {
        // 6 MB announced by no length: the call must give up while the bytes still come, not
        // wait for the end (the server never ends this answer).
        m_server.setHandler([](QSslSocket &socket, const HttpsTestServer::Request &) {
            // An opening bracket followed by blanks is the valid beginning of a JSON array, so
            // nothing but the size can make the call fail.
            socket.write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n[");
            socket.write(QByteArray(6'000'000, ' '));
        });
        ManualClock clock;
        ServiceCall call(plainRequest(m_server.url("/large")), clock);
        QSignalSpy finished(&call, &ServiceCall::finished);
        QVERIFY(finished.wait(20'000));
        QCOMPARE(failureOf(call), "Response is too large.");
    }

    void refusesAnnouncedLargeAnswer()
    {
        m_server.setHandler([](QSslSocket &socket, const HttpsTestServer::Request &) {
            // Only one byte of the body is sent. The announced length of 6,000,000 alone must be
            // enough to refuse the answer.
            socket.write("HTTP/1.1 200 OK\r\nContent-Length: 6000000\r\n\r\n[");
        });
        ManualClock clock;
        ServiceCall call(plainRequest(m_server.url("/announced")), clock);
        QSignalSpy finished(&call, &ServiceCall::finished);
        QVERIFY(finished.wait(10'000));
        QCOMPARE(failureOf(call), "Response is too large.");
    }

    // A small answer that inflates to far more than the cap (the server never ends it): the
    // service was reached, and its answer is too large, as a large plain one is.
    void refusesAnAnswerThatInflatesPastTheCap_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("body");
        // qCompress gives a 4-byte length, then a zlib stream: a 2-byte header, the deflate data
        // and a 4-byte checksum. Never ended, gzip needs no checksum of its own.
        const QByteArray zlib = qCompress(QByteArray(64 * 1024 * 1024, '\0'), 9).mid(4);
        // The length 10 is given explicitly because the header contains zero bytes, where a plain
        // C string would end. The mid() call skips the 2 bytes of the zlib header and, by taking 6
        // fewer than the whole, also leaves out the 4 bytes of checksum.
        QTest::newRow("gzip") << "gzip"_ba
                              << QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + zlib.mid(2, zlib.size() - 6);
        // In HTTP, "deflate" means the zlib format, so here the stream keeps its header and
        // checksum.
        QTest::newRow("deflate") << "deflate"_ba << zlib;
    }

    void refusesAnAnswerThatInflatesPastTheCap()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, body);
        m_server.setHandler([&](QSslSocket &socket, const HttpsTestServer::Request &) {
            socket.write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: " + encoding + "\r\n\r\n");
            socket.write(body);
        });
        ManualClock clock;
        ServiceCall call(plainRequest(m_server.url("/inflating")), clock);
        QSignalSpy finished(&call, &ServiceCall::finished);
        QVERIFY(finished.wait(20'000));
        QCOMPARE(failureOf(call), "Response is too large.");
        // The handler refers to this function's local variables, so it is removed before they go
        // out of scope.
        m_server.setHandler({});
    }

    void failedStatusEndsTheCallAtItsHeaders_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("message");

        QTest::newRow("unavailable") << "HTTP/1.1 503 Unavailable\r\n"_ba
                                     << "The service is temporarily unavailable (HTTP 503). Try again later.";
        QTest::newRow("not found, with a length it never reaches")
            << "HTTP/1.1 404 Not Found\r\nContent-Length: 900000000\r\n"_ba
            << "The requested account or resource was not found. Check the connection fields.";
        QTest::newRow("rate limited") << "HTTP/1.1 429 Too Many\r\n"_ba
                                      << "The service rate limit was reached. Try again later.";
        QTest::newRow("redirect") << "HTTP/1.1 307 Elsewhere\r\nLocation: https://127.0.0.1/\r\n"_ba
                                  << "The service redirected this request. Update the connection address; "
                                     "credentials were not forwarded.";
    }

    void failedStatusEndsTheCallAtItsHeaders()
    {
        // The answer never ends: after its headers, a chunk keeps coming every few
        // milliseconds, each one resetting any silence timer (bounded, so a failing run stops).
        QFETCH(QByteArray, head);
        QFETCH(QString, message);
        QPointer<QSslSocket> streaming;
        m_server.setHandler([&](QSslSocket &socket, const HttpsTestServer::Request &) {
            // Each row's head ends after a complete header line; the empty line added here closes
            // the headers, which is the point where the call must end.
            socket.write(head + "Content-Type: text/html\r\n\r\n");
            streaming = &socket;
        });
        QTimer feed;
        int chunks = 0;
        connect(&feed, &QTimer::timeout, this, [&] {
            // The counter is raised only while the client is connected, so it stops when the call
            // drops the transfer. At one chunk every 5 ms, 4000 chunks would take at least 20
            // seconds.
            if (streaming && streaming->state() == QAbstractSocket::ConnectedState && ++chunks < 4000) {
                streaming->write(QByteArray(16 * 1024, 'x'));
            }
        });
        feed.start(5);
        ManualClock clock;
        ServiceCall call(plainRequest(m_server.url("/endless")), clock);
        QSignalSpy finished(&call, &ServiceCall::finished);
        QVERIFY(finished.wait(10'000));
        QCOMPARE(failureOf(call), message);
        // The transfer was dropped, not read to its end.
        QTRY_VERIFY(!streaming || streaming->state() != QAbstractSocket::ConnectedState);
        // Reaching the bound would mean that the feed had run dry by itself, and the test would no
        // longer show that the call ended early.
        QVERIFY(chunks < 4000);
        m_server.setHandler({});
    }

    void answerCutShortFails_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");

        const QString unreachable
            = "The service could not be reached. Check your connection and service address.";
        // A complete object arrives, but not all of what was announced.
        QTest::newRow("length not reached")
            << "HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n{\"ok\":\"partial\"}"_ba << unreachable;
        // The chunk size 10 is hexadecimal for 16, exactly the length of {"ok":"partial"}. The
        // chunk itself is whole; what is missing is the empty chunk that marks the end.
        QTest::newRow("chunked answer without its last chunk")
            << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n{\"ok\":\"partial\"}\r\n"_ba
            << unreachable;
        // Without a length, the end of the connection is the end of the answer.
        QTest::newRow("no length: read to the close")
            << "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{\"ok\":\"whole\"}"_ba << QString();
    }

    void answerCutShortFails()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        m_server.setHandler([&](QSslSocket &socket, const HttpsTestServer::Request &) {
            socket.write(answer);
            // Qt sends what is still waiting to be written before it closes, so the client does
            // receive the bytes above.
            socket.disconnectFromHost();
        });
        ManualClock clock;
        ServiceCall call(plainRequest(m_server.url("/cut")), clock);
        QSignalSpy finished(&call, &ServiceCall::finished);
        QVERIFY(finished.wait(10'000));
        QCOMPARE(failureOf(call), message);
        if (message.isEmpty()) {
            QCOMPARE(call.result().toObject().value("ok").toString(), "whole");
        }
        m_server.setHandler({});
    }

    void givesUpOnSilence()
    {
        m_server.setHandler([](QSslSocket &, const HttpsTestServer::Request &) {});
        ManualClock clock;
        ServiceCall call(plainRequest(m_server.url("/stalled")), clock);
        QSignalSpy finished(&call, &ServiceCall::finished);
        // Time is moved only once the request has arrived, so that the silence being measured is
        // the server's.
        QTRY_VERIFY(!m_server.requests().isEmpty() && m_server.requests().constLast().path == "/stalled");
        // 19,900 ms leaves the call open, and the next 100 ms reach the limit of 20 seconds
        // exactly.
        clock.advance(19'900ms);
        QVERIFY(!call.isFinished());
        clock.advance(100ms);
        // The signal has come by the time advance() returns, so no waiting is needed.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(failureOf(call), "The service did not respond within 20 seconds.");
    }

    // The limit covers the whole answer: a byte now and then does not keep the call open.
    void givesUpOnADrippingAnswer()
    {
        QPointer<QSslSocket> dripping;
        m_server.setHandler([&](QSslSocket &socket, const HttpsTestServer::Request &) {
            // 31 bytes are announced, but only this brace and four blanks are ever sent, so the
            // answer can't complete before the limit.
            socket.write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 31\r\n\r\n{");
            dripping = &socket;
        });
        ManualClock clock;
        ServiceCall call(plainRequest(m_server.url("/drip")), clock);
        QSignalSpy finished(&call, &ServiceCall::finished);
        QTRY_VERIFY(dripping);
        // Runs for 5, 10 and 15, which brings the clock to 15 seconds with the call still open.
        // The fourth step below reaches 20.
        for (int second = 5; second < 20; second += 5) {
            dripping->write(" ");
            // Lets the byte reach the call before the clock moves; otherwise time would pass
            // without any sign of life in between.
            QTest::qWait(50);
            clock.advance(5s);
            QVERIFY(!call.isFinished());
        }
        dripping->write(" ");
        QTest::qWait(50);
        clock.advance(5s);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(failureOf(call), "The service did not respond within 20 seconds.");
        m_server.setHandler({});
    }

    void reportsUnreachableService()
    {
        // Listening for a moment yields a port number that was free. After close() nobody answers
        // on it, so the connection is refused quickly.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        QUrl url("https://127.0.0.1/");
        url.setPort(port);
        ManualClock clock;
        ServiceCall call(plainRequest(url), clock);
        QSignalSpy finished(&call, &ServiceCall::finished);
        QVERIFY(finished.wait(10'000));
        QCOMPARE(failureOf(call),
                 "The service could not be reached. Check your connection and service address.");
    }

    void jsonCallGoesThroughTheContract()
    {
        // The body proves that the method was POST: any other method gets an empty object, whose
        // "ok" would come out as an empty text.
        m_server.setHandler([](QSslSocket &socket, const HttpsTestServer::Request &request) {
            socket.write(
                HttpsTestServer::answer(200, request.method == "POST" ? R"({"ok":"posted"})" : "{}"));
        });
        QCOMPARE(QCoro::waitFor(outcomeOf(RemoteAPI::json(m_server.url("/graphql"), "key",
                                                          QJsonObject { { "q", 1 } }, false, {}))),
                 "posted");
        QCOMPARE(m_server.requests().constLast().headers.value("authorization"), "key");
        QCOMPARE(m_server.requests().constLast().body, R"({"q":1})");

        QUrl plain = m_server.url("/graphql");
        plain.setScheme("http");
        // The refusal comes out through the task like any other failure, so callers need only one
        // way to handle errors.
        QCOMPARE(QCoro::waitFor(outcomeOf(RemoteAPI::json(plain, std::nullopt, std::nullopt, true, {}))),
                 "Use an HTTPS URL without credentials in the address.");
    }

    void destroyedCallReportsNothing()
    {
        m_server.setHandler([](QSslSocket &socket, const HttpsTestServer::Request &) {
            socket.write(HttpsTestServer::answer(200, "{}"));
        });
        ManualClock clock;
        auto call = std::make_unique<ServiceCall>(plainRequest(m_server.url("/gone")), clock);
        QSignalSpy finished(call.get(), &ServiceCall::finished);
        // Destroyed before the event loop has run again, so the request is still under way at this
        // point.
        call.reset();
        // Gives a late answer or a queued signal the time to appear.
        QTest::qWait(300);
        QCOMPARE(finished.count(), 0);
        // The call must take its time limit off the clock when it is destroyed, or the clock would
        // later fire for an object that is gone.
        QCOMPARE(clock.pendingCount(), 0);
    }

    // However many calls to one host start at once, four connections carry them; the others
    // wait their turn and are answered all the same.
    void opensAtMostFourConnectionsToAHost()
    {
        // A server of its own, so that the counts of requests and open connections belong to this
        // test alone.
        HttpsTestServer server;
        QVERIFY(server.isListening());
        HeldAnswers answers;
        server.setHandler(answers.handler());
        ManualClock clock;
        std::vector<std::unique_ptr<ServiceCall>> calls;
        // Twice as many calls as there are places: four are sent and four have to wait.
        for (int i = 0; i < 2 * HostSlot::perHost; ++i) {
            calls.push_back(std::make_unique<ServiceCall>(plainRequest(server.url(u"/%1"_s.arg(i))), clock));
        }
        // Answered only once four are in, so that more connections, were any opened, are there.
        QTRY_COMPARE(answers.held.size(), HostSlot::perHost);
        answers.release();
        for (const auto &call : calls) {
            // Also runs the event loop, which lets the waiting calls take the places that the
            // answered ones give up.
            QTRY_VERIFY2(call->isFinished(),
                         qPrintable(u"%1 of %2 answered"_s.arg(server.requests().size()).arg(calls.size())));
            QCOMPARE(outcomeOf(*call), "yes");
        }
        QCOMPARE(server.requests().size(), 2 * HostSlot::perHost);
        QCOMPARE(server.mostOpenConnections(), HostSlot::perHost);
    }

    // A call waiting for its turn that is given up never reaches the service and keeps no place
    // from the calls behind it.
    void waitingCallGivenUp_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("cancelled") << "cancel"
                                   << "cancelled";
        QTest::newRow("timed out") << "time"
                                   << "The service did not respond within 20 seconds.";
        QTest::newRow("destroyed") << "destroy" << QString();
    }

    void waitingCallGivenUp()
    {
        QFETCH(QString, how);
        QFETCH(QString, outcome);
        HttpsTestServer server;
        QVERIFY(server.isListening());
        HeldAnswers answers;
        server.setHandler(answers.handler());
        ManualClock clock;
        std::vector<std::unique_ptr<ServiceCall>> first;
        // These take all the places for this host, so the next call can't be sent and has to wait.
        for (int i = 0; i < HostSlot::perHost; ++i) {
            first.push_back(std::make_unique<ServiceCall>(plainRequest(server.url(u"/%1"_s.arg(i))), clock));
        }
        QTRY_COMPARE(answers.held.size(), HostSlot::perHost);

        Cancellation cancellation;
        // The waiting call has a clock of its own. Advancing the shared one would also time out
        // the calls that hold the places.
        ManualClock waitingClock;
        auto waiting = std::make_unique<ServiceCall>(plainRequest(server.url(u"/given-up"_s)), waitingClock,
                                                     &cancellation);
        QSignalSpy finished(waiting.get(), &ServiceCall::finished);
        if (how == "cancel") {
            cancellation.cancel();
            QVERIFY(finished.wait(10'000));
        } else if (how == "time") {
            // The limit counts from the start of the call, including the time spent waiting for a
            // place.
            waitingClock.advance(HTTPContract::timeout);
            QCOMPARE(finished.count(), 1);
        } else {
            waiting.reset();
        }
        if (waiting) {
            QCOMPARE(outcomeOf(*waiting), outcome);
        }
        // Started after the other call was given up. If that one still held its turn, this call
        // could be kept waiting behind it.
        ServiceCall behind(plainRequest(server.url(u"/behind"_s)), clock);
        answers.release();
        QTRY_VERIFY(behind.isFinished());
        QCOMPARE(outcomeOf(behind), "yes");
        QStringList paths;
        for (const HttpsTestServer::Request &request : server.requests()) {
            paths.append(QString::fromLatin1(request.path));
        }
        // The requests arrive over separate connections in no fixed order, so the paths are sorted
        // before the comparison.
        paths.sort();
        // "/given-up" is missing from the list: the call ended before it was ever sent.
        QCOMPARE(paths, (QStringList { "/0", "/1", "/2", "/3", "/behind" }));
    }

private:
    // Shared by the tests that don't make their own, so its recorded requests add up; they look at
    // the last one or at the difference.
    HttpsTestServer m_server;
};

QTEST_GUILESS_MAIN(ServiceCallTest)
#include "ServiceCallTest.moc"
