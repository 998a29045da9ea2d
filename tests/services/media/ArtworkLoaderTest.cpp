#include "services/media/ArtworkLoader.h"

#include "services/media/MediaWorker.h"
#include "support/HttpsTestServer.h"
#include "support/ManualClock.h"

#include <QBuffer>
#include <QImage>
#include <QSslSocket>
#include <QTest>

namespace {

QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Cover art comes only as a picture answered with 200 from an allowed host; every other answer
// leaves the cover as it was.
class ArtworkLoaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.isListening()); }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("shown");

        const QByteArray png = pngBytes();
        QTest::newRow("picture") << HttpsTestServer::answer(200, png) << true;
        QTest::newRow("not modified") << HttpsTestServer::answer(304, QByteArray()) << false;
        QTest::newRow("not found") << HttpsTestServer::answer(404, png) << false;
        QTest::newRow("redirect") << HttpsTestServer::answer(302, QByteArray(),
                                                             { { "Location", "/elsewhere" } })
                                  << false;
        QTest::newRow("no picture") << HttpsTestServer::answer(200, "<html></html>") << false;
        QByteArray huge = png;
        huge.append(QByteArray(9'000'000, 'x'));
        QTest::newRow("9 MB") << HttpsTestServer::answer(200, huge) << false;
    }

    void answers()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, shown);
        m_server.setHandler([reply](QSslSocket &socket, const HttpsTestServer::Request &request) {
            socket.write(request.path == "/cover" ? reply : HttpsTestServer::answer(200, pngBytes()));
        });
        const qsizetype before = m_server.requests().size();
        ManualClock clock;
        MediaWorker worker;
        ArtworkLoader loader(clock, worker, policy());
        std::optional<QByteArray> received;
        bool finished = false;

        loader.load(m_server.url(QStringLiteral("/cover")), [&](const QByteArray &bytes) {
            received = bytes;
            finished = true;
        });

        if (shown) {
            QTRY_VERIFY(finished);
            QCOMPARE(*received, pngBytes());
        } else {
            QTRY_COMPARE(m_server.requests().size(), before + 1);
            QTest::qWait(300);
            QVERIFY(!received);
        }
        // No redirect is followed.
        QCOMPARE(m_server.requests().size(), before + 1);
    }

    void refusedAddresses_data()
    {
        QTest::addColumn<QUrl>("url");
        QUrl otherHost = m_server.url(QStringLiteral("/cover"));
        otherHost.setHost(QStringLiteral("localhost"));
        QUrl plain = m_server.url(QStringLiteral("/cover"));
        plain.setScheme(QStringLiteral("http"));
        QUrl withUser = m_server.url(QStringLiteral("/cover"));
        withUser.setUserName(QStringLiteral("someone"));
        QTest::newRow("another host") << otherHost;
        QTest::newRow("http") << plain;
        QTest::newRow("user name") << withUser;
        QTest::newRow("file outside the cache") << QUrl::fromLocalFile(QStringLiteral("/etc/hostname"));
    }

    void refusedAddresses()
    {
        QFETCH(QUrl, url);
        m_server.setHandler([](QSslSocket &socket, const HttpsTestServer::Request &) {
            socket.write(HttpsTestServer::answer(200, pngBytes()));
        });
        const qsizetype before = m_server.requests().size();
        ManualClock clock;
        MediaWorker worker;
        ArtworkLoader loader(clock, worker, policy());
        bool called = false;

        QVERIFY(!loader.policy().allows(url));
        loader.load(url, [&called](const QByteArray &) { called = true; });

        QTest::qWait(300);
        QVERIFY(!called);
        QCOMPARE(m_server.requests().size(), before);
    }

private:
    ArtworkPolicy policy() const { return ArtworkPolicy { { QStringLiteral("127.0.0.1") }, m_cache.path() }; }

    HttpsTestServer m_server;
    QTemporaryDir m_cache;
};

QTEST_GUILESS_MAIN(ArtworkLoaderTest)
#include "ArtworkLoaderTest.moc"
