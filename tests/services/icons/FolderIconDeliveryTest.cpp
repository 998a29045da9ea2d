/*
 * Fetches folder icon artwork from a local HTTPS server and checks the returned path or failure,
 * the requests the server heard and the files left in the cache. Each test builds an entry whose
 * digest comes from chosen bytes, sets the server's handler, then starts a fetch and runs the
 * event loop until it ends. Server, clock and network manager live as long as the test object,
 * while the cache folder is emptied and the delivery rebuilt before each run. The server's request
 * list keeps growing, so counts are relative to its length when the run began.
 */
#include "services/icons/FolderIconDelivery.h"

#include "support/Files.h"
#include "support/HttpsTestServer.h"
#include "support/ManualClock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QNetworkAccessManager>
#include <QSemaphore>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;
using Failure = FolderIconDelivery::Failure;

namespace {

// The digest is the SHA-256 of the bytes passed in, written as 64 lowercase hex digits. A test
// that serves these same bytes gets a match; one that serves others gets a mismatch.
FolderIconEntry remoteEntry(const QByteArray &artwork)
{
    FolderIconEntry entry;
    entry.id = u"remote"_s;
    entry.name = u"Remote"_s;
    entry.category = u"c"_s;
    entry.collection = u"K"_s;
    entry.file = u"Posters/remote.webp"_s;
    entry.digest = QString::fromLatin1(QCryptographicHash::hash(artwork, QCryptographicHash::Sha256).toHex());
    return entry;
}

// What a finished fetch gave: the cache file, or how it failed.
struct FetchOutcome
{
    QString path;
    // Empty when the fetch succeeded; only then does path hold a file name.
    std::optional<Failure> failure;
};

// Failures are caught inside the coroutine: waiting for a task that throws would never end.
QCoro::Task<FetchOutcome> outcomeOf(QCoro::Task<QString> fetching)
{
    FetchOutcome outcome;
    try {
        // Assigned only if the fetch returns. When it throws, path stays empty and the handler
        // below fills in failure instead.
        outcome.path = co_await fetching;
    } catch (const FolderIconDelivery::Error &error) {
        outcome.failure = error.failure();
    }
    co_return outcome;
}

// Takes over the task and runs an event loop until it ends, so network replies and timers are
// still handled while the caller waits.
FetchOutcome finished(QCoro::Task<QString> fetching)
{
    return QCoro::waitFor(outcomeOf(std::move(fetching)));
}

} // namespace

// Artwork downloads from a loopback HTTPS server with a test CA, into a cache in a temporary
// folder, timed on a manual clock.
class FolderIconDeliveryTest : public QObject
{
    Q_OBJECT

    HttpsTestServer m_server;
    QTemporaryDir m_home;
    ManualClock m_clock;
    QNetworkAccessManager m_network;
    // Declared after the clock and network manager it is built with, so it is destroyed before
    // them.
    std::unique_ptr<FolderIconDelivery> m_delivery;
    // The server outlives each test: what it heard before this one.
    qsizetype m_earlier = 0;

    qsizetype requestCount() const { return m_server.requests().size() - m_earlier; }

    QString cacheFolder() const { return m_home.filePath(u"cache/com.brackenfold.Halvorn/FolderIcons"_s); }
    // Hidden files are listed too, so a leftover with a leading dot would also be counted. A
    // folder that does not exist gives an empty list.
    QStringList cachedFiles() const { return QDir(cacheFolder()).entryList(QDir::Files | QDir::Hidden); }
    void answerWith(int status, const QByteArray &body,
                    const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        // The values are captured by copy because the handler runs later, after this function has
        // returned.
        m_server.setHandler([status, body, headers](QSslSocket &socket, const HttpsTestServer::Request &) {
            socket.write(HttpsTestServer::answer(status, body, headers));
        });
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and again before every data row, so no row sees
    // the files or request counts of the one before.
    void init()
    {
        QVERIFY(m_server.isListening());
        // Nothing in these tests makes the folder again, so a fetch that succeeds also shows that
        // the code under test creates it.
        QDir(cacheFolder()).removeRecursively();
        m_earlier = m_server.requests().size();
        m_delivery = std::make_unique<FolderIconDelivery>(cacheFolder(), m_server.url(u"/library"_s), m_clock,
                                                          m_network);
    }

    void goodArtworkIsCachedAndThenUsed()
    {
        // The literal suffix keeps the whole length, zero bytes included: 23 bytes here. A plain C
        // string would end at the first zero, after 5 bytes.
        const QByteArray artwork = "RIFF\x10\0\0\0WEBPVP8 artwork"_ba;
        const FolderIconEntry entry = remoteEntry(artwork);
        answerWith(200, artwork);
        QVERIFY(!m_delivery->isAvailable(entry));

        const FetchOutcome first = finished(m_delivery->fetch(entry));

        QCOMPARE(first.failure, std::nullopt);
        // The file is named by the digest, not by the entry's id, name or file.
        QCOMPARE(first.path, cacheFolder() + u'/' + *entry.digest + u".webp"_s);
        QCOMPARE(readFile(first.path), artwork);
        QVERIFY(m_delivery->isAvailable(entry));
        QCOMPARE(requestCount(), 1);
        // The count taken in init is also the index of this test's first request: after 5 earlier
        // requests, that is index 5.
        const HttpsTestServer::Request &sent = m_server.requests().at(m_earlier);
        QCOMPARE(sent.method, "GET"_ba);
        QCOMPARE(sent.path, "/library/assets/"_ba + entry.digest->toLatin1() + ".webp"_ba);
        QCOMPARE(sent.headers.value("accept"), "image/webp"_ba);
        QVERIFY(!sent.headers.contains("authorization") && !sent.headers.contains("cookie"));

        // Found in the cache: no second request.
        QCOMPARE(finished(m_delivery->fetch(entry)).path, first.path);
        QCOMPARE(requestCount(), 1);
    }

    void refusedAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The bytes the entry's digest is made from. They are kept apart from the body so that a
        // row can serve one thing and expect another.
        QTest::addColumn<QByteArray>("digestOf");
        QTest::addColumn<std::optional<Failure>>("failure");

        // One body exactly at the limit and one a single byte over it. Each row uses its body for
        // the digest as well, so length alone decides the result.
        const QByteArray largest(FolderIconDelivery::largestBody, 'w');
        const QByteArray tooLarge(FolderIconDelivery::largestBody + 1, 'w');
        QTest::newRow("4,194,304 bytes") << 200 << largest << largest << std::optional<Failure>();
        QTest::newRow("4,194,305 bytes")
            << 200 << tooLarge << tooLarge << std::optional(Failure::unavailable);
        // The digest is that of zero bytes and would match, yet an empty body still has to be
        // refused, as unavailable rather than corrupt.
        QTest::newRow("empty") << 200 << QByteArray() << QByteArray() << std::optional(Failure::unavailable);
        QTest::newRow("wrong digest") << 200 << "artwork"_ba
                                      << "other"_ba << std::optional(Failure::corrupt);
        // Here and in the 304 and 404 rows the body matches the digest, so the status alone causes
        // the refusal. Being in the 200 range is not enough.
        QTest::newRow("206") << 206 << "artwork"_ba
                             << "artwork"_ba << std::optional(Failure::unavailable);
        QTest::newRow("304") << 304 << "artwork"_ba
                             << "artwork"_ba << std::optional(Failure::unavailable);
        QTest::newRow("404") << 404 << "artwork"_ba
                             << "artwork"_ba << std::optional(Failure::unavailable);
    }
    void refusedAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, digestOf);
        QFETCH(std::optional<Failure>, failure);
        const FolderIconEntry entry = remoteEntry(digestOf);
        answerWith(status, body);

        const FetchOutcome outcome = finished(m_delivery->fetch(entry));

        QCOMPARE(outcome.failure, failure);
        // Availability has to agree with the fetch: true after a success, false after any of the
        // refusals.
        QCOMPARE(m_delivery->isAvailable(entry), !failure);
        // A refused answer leaves nothing behind, not even a temporary file.
        QCOMPARE(cachedFiles().size(), failure ? 0 : 1);
    }

    // A redirect is followed to the answer while it stays on HTTPS; the digest still checks the
    // bytes that arrive.
    void redirects_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<std::optional<Failure>>("failure");
        // Requests heard by the HTTPS server: 2 when the redirect is followed, 1 when the fetch
        // stops at the 302 answer.
        QTest::addColumn<int>("requests");

        QTest::newRow("to HTTPS") << u"https"_s << "artwork"_ba << std::optional<Failure>() << 2;
        QTest::newRow("to HTTPS, other bytes")
            << u"https"_s << "not the artwork"_ba << std::optional(Failure::corrupt) << 2;
        QTest::newRow("to plain HTTP")
            << u"http"_s << "artwork"_ba << std::optional(Failure::unavailable) << 1;
    }
    void redirects()
    {
        QFETCH(QString, scheme);
        QFETCH(QByteArray, served);
        QFETCH(std::optional<Failure>, failure);
        QFETCH(int, requests);
        const QByteArray artwork = "artwork"_ba;
        const FolderIconEntry entry = remoteEntry(artwork);
        QUrl elsewhere = m_server.url(u"/elsewhere"_s);
        // Only the scheme differs between rows, so a refusal comes from leaving HTTPS and not from
        // another host or path.
        elsewhere.setScheme(scheme);
        m_server.setHandler([elsewhere, served](QSslSocket &socket, const HttpsTestServer::Request &request) {
            // The delivery's base address ends in /library, so its own request gets the 302. The
            // followed one asks for /elsewhere and gets the bytes.
            if (request.path.startsWith("/library/")) {
                socket.write(HttpsTestServer::answer(302, {}, { { "Location", elsewhere.toEncoded() } }));
            } else {
                socket.write(HttpsTestServer::answer(200, served));
            }
        });

        const FetchOutcome outcome = finished(m_delivery->fetch(entry));

        QCOMPARE(outcome.failure, failure);
        QCOMPARE(requestCount(), requests);
        QCOMPARE(cachedFiles().size(), failure ? 0 : 1);
        if (!failure) {
            QCOMPARE(readFile(outcome.path), artwork);
        }
    }

    void stallGivesUpAfterTwentySeconds()
    {
        const FolderIconEntry entry = remoteEntry("artwork"_ba);
        // Headers and a first byte, then nothing.
        m_server.setHandler([](QSslSocket &socket, const HttpsTestServer::Request &) {
            // The header promises 7 bytes and one is sent. The socket is left open, so the client
            // keeps waiting for the other 6.
            socket.write("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\na");
        });
        QCoro::Task<QString> fetching = m_delivery->fetch(entry);
        QTRY_COMPARE(requestCount(), 1);
        // This is real time, not the manual clock: it lets the headers and the first byte arrive
        // before the clock is moved.
        QTest::qWait(100);

        // The two steps add up to 20,000 ms. At 19,900 the fetch must still be running, and the
        // last 100 must end it.
        m_clock.advance(std::chrono::milliseconds(19'900));
        // Lets the event loop run, so that a timeout firing too early would show up in the next
        // check.
        QTest::qWait(50);
        QVERIFY(!fetching.isReady());
        m_clock.advance(std::chrono::milliseconds(100));

        QCOMPARE(finished(std::move(fetching)).failure, Failure::unavailable);
        QVERIFY(cachedFiles().isEmpty());
    }

    // Called on the main thread, a fetch hashes and writes the body on its background executor:
    // while that executor is busy, the main thread goes on and nothing is written.
    void theBodyIsKeptOnTheBackgroundExecutor()
    {
        QThreadPool executor;
        // With a single thread, one blocked job is enough to hold up everything queued after it.
        executor.setMaxThreadCount(1);
        // Starts with no permits, so the job that acquires it blocks until the test releases one.
        QSemaphore held;
        FolderIconDelivery delivery(cacheFolder(), m_server.url(u"/library"_s), m_clock, m_network, executor);
        const QByteArray artwork(FolderIconDelivery::largestBody, 'w');
        const FolderIconEntry entry = remoteEntry(artwork);
        m_server.setHandler([&](QSslSocket &socket, const HttpsTestServer::Request &) {
            // From the request on, the executor is taken.
            executor.start([&held] { held.acquire(); });
            socket.write(HttpsTestServer::answer(200, artwork));
        });
        // The coroutine starts running at once, up to its first wait. The request therefore goes
        // out without anyone waiting for the task.
        QCoro::Task<FetchOutcome> fetching = outcomeOf(delivery.fetch(entry));
        QTRY_COMPARE(requestCount(), 1);
        // A full second for the whole body to arrive. If it were written on the main thread, a
        // file would appear in this time.
        QTest::qWait(1000);
        QVERIFY(!fetching.isReady());
        QVERIFY(cachedFiles().isEmpty());

        held.release();
        const FetchOutcome outcome = QCoro::waitFor(std::move(fetching));
        QCOMPARE(outcome.failure, std::nullopt);
        QCOMPARE(readFile(outcome.path), artwork);
        // The blocking job uses the semaphore, which is destroyed before the pool, so the job has
        // to be over before this function returns.
        executor.waitForDone();
    }

    void entryWithoutDigestIsNotDownloaded()
    {
        FolderIconEntry entry = remoteEntry("artwork"_ba);
        entry.digest.reset();
        // An entry with no digest counts as available although it has no cached path and cannot be
        // fetched.
        QVERIFY(m_delivery->isAvailable(entry));
        QCOMPARE(m_delivery->cachedPath(entry), std::nullopt);
        QCOMPARE(finished(m_delivery->fetch(entry)).failure, Failure::notDownloaded);
        // Six uppercase characters instead of 64 lowercase hex digits. A malformed digest ends
        // like a missing one, before any request is sent.
        entry.digest = u"ABCDEF"_s;
        QCOMPARE(finished(m_delivery->fetch(entry)).failure, Failure::notDownloaded);
        QCOMPARE(requestCount(), 0);
    }
};

// A core application is enough: the artwork is compared as bytes and never decoded as a picture.
QTEST_GUILESS_MAIN(FolderIconDeliveryTest)
#include "FolderIconDeliveryTest.moc"
