/*
 * Runs the artwork loader against a local HTTPS server and against files made in temporary
 * folders, and watches whether its callback receives bytes and how many requests the server saw.
 * Each test row builds its own clock, worker and loader, while the server and its list of requests
 * are shared, so counts are compared with a reading taken before the load. A refused cover is
 * expected to bring no callback at all, so those rows wait for a fixed time or for a later job
 * before they check.
 */
#include "services/media/ArtworkLoader.h"

#include "services/media/MediaWorker.h"
#include "support/HttpsTestServer.h"
#include "support/ManualClock.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// Encodes the same small red picture on each call. The tests rely on equal bytes from one call to
// the next when they compare what was received.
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
    // If this fails, Qt Test skips the remaining tests, none of which could use the server.
    void initTestCase() { QVERIFY(m_server.isListening()); }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("shown");

        const QByteArray png = pngBytes();
        QTest::newRow("picture") << HttpsTestServer::answer(200, png) << true;
        QTest::newRow("not modified") << HttpsTestServer::answer(304, QByteArray()) << false;
        // The body is a valid picture, so only the status can be the reason to refuse it. The "no
        // picture" row is the reverse: a good status with a body that is no image.
        QTest::newRow("not found") << HttpsTestServer::answer(404, png) << false;
        QTest::newRow("redirect") << HttpsTestServer::answer(302, QByteArray(),
                                                             { { "Location", "/elsewhere" } })
                                  << false;
        QTest::newRow("no picture") << HttpsTestServer::answer(200, "<html></html>") << false;
        QByteArray huge = png;
        // The bytes still begin with a complete PNG, so it is the size that has to stop this one.
        huge.append(QByteArray(9'000'000, 'x'));
        QTest::newRow("9 MB") << HttpsTestServer::answer(200, huge) << false;
    }

    void answers()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, shown);
        // Any path but /cover answers with a good picture, so a redirect that was followed would
        // show both as received bytes and as an extra request.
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
            // Waits until the request has arrived, then gives a wrong callback 300 ms to turn up,
            // since a refusal sends no signal to wait for.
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
        QTest::newRow("file of another machine") << QUrl(QStringLiteral("file://server/covers/cover.png"));
    }

    void refusedAddresses()
    {
        QFETCH(QUrl, url);
        // The server would answer with a good picture, so a missing callback cannot be put down to
        // the reply.
        m_server.setHandler([](QSslSocket &socket, const HttpsTestServer::Request &) {
            socket.write(HttpsTestServer::answer(200, pngBytes()));
        });
        const qsizetype before = m_server.requests().size();
        ManualClock clock;
        MediaWorker worker;
        ArtworkLoader loader(clock, worker, policy());
        bool called = false;

        // The policy is asked directly first; the load that follows shows that the loader applies
        // it by itself, before any request goes out.
        QVERIFY(!loader.policy().allows(url));
        loader.load(url, [&called](const QByteArray &) { called = true; });

        QTest::qWait(300);
        QVERIFY(!called);
        QCOMPARE(m_server.requests().size(), before);
    }

    // A cover a player or a browser names as a file, wherever it lies, is read only as a regular
    // file within the cap; anything else leaves the cover empty, and the next cover still comes.
    void localFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shown");
        QTest::newRow("picture") << QStringLiteral("picture") << true;
        QTest::newRow("picture in a browser's temporary folder") << QStringLiteral("browser") << true;
        QTest::newRow("link to a picture elsewhere") << QStringLiteral("link") << true;
        QTest::newRow("FIFO") << QStringLiteral("fifo") << false;
        QTest::newRow("link to a FIFO") << QStringLiteral("link to fifo") << false;
        QTest::newRow("folder") << QStringLiteral("folder") << false;
        QTest::newRow("over the cap") << QStringLiteral("large") << false;
        QTest::newRow("device") << QStringLiteral("device") << false;
    }

    void localFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, shown);
        QTemporaryDir files;
        QTemporaryDir elsewhere;
        // Where most kinds put their file; the browser and device rows replace it with a path of
        // their own.
        QString path = files.filePath(QStringLiteral("cover-") + kind);
        const QString picture = files.filePath(QStringLiteral("cover.png"));
        {
            // The inner scope closes the file, so the whole picture is on disk before it is copied
            // or loaded.
            QFile file(picture);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(pngBytes());
        }
        if (kind == QStringLiteral("picture")) {
            QVERIFY(QFile::copy(picture, path));
        } else if (kind == QStringLiteral("browser")) {
            path = elsewhere.filePath(QStringLiteral(".org.chromium.Chromium.x1Yz/cover.png"));
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QVERIFY(QFile::copy(picture, path));
        } else if (kind == QStringLiteral("link")) {
            const QString target = elsewhere.filePath(QStringLiteral("cover.png"));
            QVERIFY(QFile::copy(picture, target));
            QVERIFY(QFile::link(target, path));
        } else if (kind == QStringLiteral("fifo")) {
            // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang
            // the worker.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QStringLiteral("link to fifo")) {
            const QString target = elsewhere.filePath(QStringLiteral("fifo"));
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
            QVERIFY(QFile::link(target, path));
        } else if (kind == QStringLiteral("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QStringLiteral("large")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The filler alone is as long as the cap, so the PNG in front of it takes the file
            // over by its own length.
            file.write(pngBytes() + QByteArray(ArtworkLoader::largest, 'x'));
        } else {
            // Reading this device never reaches an end, so a reader that waited for one would not
            // return.
            path = QStringLiteral("/dev/zero");
        }

        ManualClock clock;
        MediaWorker worker;
        ArtworkLoader loader(clock, worker, policy());
        // The policy lets all these paths through, so the refusals have to come from the reading
        // of the file.
        QVERIFY(loader.policy().allows(QUrl::fromLocalFile(path)));
        std::optional<QByteArray> received;
        loader.load(QUrl::fromLocalFile(path), [&received](const QByteArray &bytes) { received = bytes; });
        // The worker takes its jobs in turn: once the next one is done, this one is too.
        bool next = false;
        // A second loader on the same worker, so its job queues behind the one under test.
        ArtworkLoader after(clock, worker, policy());
        after.load(QUrl::fromLocalFile(picture), [&next](const QByteArray &) { next = true; });
        // This also fails when the first job blocks the worker, because the good picture behind it
        // would then never arrive.
        QTRY_VERIFY(next);
        QCOMPARE(received.has_value(), shown);
        if (shown) {
            QCOMPARE(*received, pngBytes());
        }
    }

private:
    // The one host on the list is the address the server's own URLs are expected to carry.
    ArtworkPolicy policy() const { return ArtworkPolicy { { QStringLiteral("127.0.0.1") } }; }

    HttpsTestServer m_server;
};

QTEST_GUILESS_MAIN(ArtworkLoaderTest)
#include "ArtworkLoaderTest.moc"
