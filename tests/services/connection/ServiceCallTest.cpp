#include "services/connection/ServiceCall.h"

#include "model/common/DomainError.h"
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
        ManualClock clock;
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
        QTest::qWait(200);
        QCOMPARE(m_server.requests().size(), before + 1);
        QCOMPARE(m_server.requests().constLast().path, "/start");
    }

    void refusesLargeAnswerWhileStreaming()
    {
        // 6 MB announced by no length: the call must give up while the bytes still come, not
        // wait for the end (the server never ends this answer).
        m_server.setHandler([](QSslSocket &socket, const HttpsTestServer::Request &) {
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
            socket.write("HTTP/1.1 200 OK\r\nContent-Length: 6000000\r\n\r\n[");
        });
        ManualClock clock;
        ServiceCall call(plainRequest(m_server.url("/announced")), clock);
        QSignalSpy finished(&call, &ServiceCall::finished);
        QVERIFY(finished.wait(10'000));
        QCOMPARE(failureOf(call), "Response is too large.");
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
            socket.write(head + "Content-Type: text/html\r\n\r\n");
            streaming = &socket;
        });
        QTimer feed;
        int chunks = 0;
        connect(&feed, &QTimer::timeout, this, [&] {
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
        QTRY_VERIFY(!m_server.requests().isEmpty() && m_server.requests().constLast().path == "/stalled");
        clock.advance(19'900ms);
        QVERIFY(!call.isFinished());
        clock.advance(100ms);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(failureOf(call), "The service did not respond within 20 seconds.");
    }

    // The limit covers the whole answer: a byte now and then does not keep the call open.
    void givesUpOnADrippingAnswer()
    {
        QPointer<QSslSocket> dripping;
        m_server.setHandler([&](QSslSocket &socket, const HttpsTestServer::Request &) {
            socket.write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 31\r\n\r\n{");
            dripping = &socket;
        });
        ManualClock clock;
        ServiceCall call(plainRequest(m_server.url("/drip")), clock);
        QSignalSpy finished(&call, &ServiceCall::finished);
        QTRY_VERIFY(dripping);
        for (int second = 5; second < 20; second += 5) {
            dripping->write(" ");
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
        call.reset();
        QTest::qWait(300);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(clock.pendingCount(), 0);
    }

private:
    HttpsTestServer m_server;
};

QTEST_GUILESS_MAIN(ServiceCallTest)
#include "ServiceCallTest.moc"
