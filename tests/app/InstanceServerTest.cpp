/*
 * Runs an InstanceServer on a real Unix stream socket and checks the replies, the closings, the
 * forwarded requests and the number of connections held. serve() binds the socket and builds the
 * server, each Client connects to the same path, and process() gives the server its turn with a
 * zero wait. Everything shares one thread, so bytes a client sends sit in the kernel until the
 * next process(). Deadlines are reached by advancing m_clock, after which process() has to run
 * before the effect can be seen.
 */
#include "app/InstanceServer.h"

#include "support/ManualClock.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <memory>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A later copy's end of one connection.
class Client
{
public:
    explicit Client(const QString &path)
        : m_descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        // Zeroed first, because the copy below takes only the path's own bytes and the terminating
        // zero has to come from here.
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(path);
        std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
        // Connecting succeeds as soon as the listener's queue has room, before the server accepts,
        // so a client may count as connected while connectionCount() is still 0.
        m_connected
            = ::connect(m_descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    }
    ~Client() { ::close(m_descriptor); }
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    bool isConnected() const { return m_connected; }
    void send(const QByteArray &bytes) const
    {
        // MSG_NOSIGNAL turns a write to a closed connection into a failed comparison instead of a
        // SIGPIPE that would end the whole test program.
        QCOMPARE(::send(m_descriptor, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL), bytes.size());
    }
    // What arrived so far, without waiting; "<closed>" once the server has closed its end.
    QByteArray received()
    {
        char buffer[512];
        for (;;) {
            const ssize_t count = ::recv(m_descriptor, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (count == 0) {
                // The marker goes on the returned copy and not into m_bytes, so asking again after
                // the close still gives it just once.
                return m_bytes + "<closed>";
            }
            // An empty socket and a real error both end the read here, and both return what has
            // been gathered so far.
            if (count < 0) {
                return m_bytes;
            }
            m_bytes.append(buffer, count);
        }
    }

private:
    int m_descriptor;
    bool m_connected = false;
    // Everything received since connecting, kept across calls, so a comparison covers the
    // connection's whole history and not just the newest bytes.
    QByteArray m_bytes;
};

struct Forwarded
{
    InstanceServer::Request request;
    QString path;
};

} // namespace

// The server driven by hand on the test's thread, its time on a manual clock.
class InstanceServerTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    ManualClock m_clock;
    QList<Forwarded> m_forwarded;
    // Declared after m_forwarded, which its handler appends to, so it is destroyed first even
    // without cleanup().
    std::unique_ptr<InstanceServer> m_server;

    void serve(InstanceServer::Limits limits)
    {
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(listener >= 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(m_path);
        std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
        QCOMPARE(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
        // The backlog lets a test queue several connections, eight at the most here, before the
        // server has accepted one; with a full queue the blocking connect would hang this single
        // thread.
        QCOMPARE(::listen(listener, 64), 0);
        InstanceServer::Handlers handlers;
        handlers.identity = [] { return QByteArray(R"({"build":"A"})"); };
        handlers.requested = [this](InstanceServer::Request request, const QString &path) {
            m_forwarded.append({ request, path });
        };
        m_server = std::make_unique<InstanceServer>(listener, m_clock, handlers, limits);
    }
    void process() { m_server->process(0ms); }

private Q_SLOTS:
    void init()
    {
        m_path = m_dir.filePath("s");
        // The folder is shared by all cases and a socket's file outlives its descriptor; binding
        // to a path that still exists would fail.
        QFile::remove(m_path);
        m_forwarded.clear();
    }
    void cleanup() { m_server.reset(); }

    void answersEachRequestOnItsConnection()
    {
        serve(InstanceServer::standardLimits);
        Client identity(m_path);
        Client activate(m_path);
        Client open(m_path);
        Client quit(m_path);
        Client stranger(m_path);
        // Takes all five connections before anything is sent, so the next call finds every request
        // waiting at once.
        process();
        identity.send("identity\n");
        activate.send("activate\n");
        // Base64 carries the path as a single word, although it holds a space.
        open.send("open " + QString("/tmp/a b.halvornspace").toUtf8().toBase64() + "\n");
        quit.send("quit\n");
        stranger.send("hello\n");
        process();
        QCOMPARE(identity.received(), QByteArray("{\"build\":\"A\"}\n"));
        QCOMPARE(activate.received(), QByteArray("ok\n"));
        QCOMPARE(open.received(), QByteArray("ok\n"));
        QCOMPARE(quit.received(), QByteArray("ok\n"));
        QCOMPARE(stranger.received(), QByteArray("<closed>"));
        // Three of five: identity is answered without being forwarded, and the unknown word only
        // gets its connection closed.
        QCOMPARE(m_forwarded.size(), 3);
        QCOMPARE(m_forwarded.at(0).request, InstanceServer::Request::activate);
        QCOMPARE(m_forwarded.at(1).request, InstanceServer::Request::open);
        QCOMPARE(m_forwarded.at(1).path, QString("/tmp/a b.halvornspace"));
        QCOMPARE(m_forwarded.at(2).request, InstanceServer::Request::quit);
        QCOMPARE(m_server->connectionCount(), 4);
    }

    void closesAConnectionWithoutACompleteLineInTime_data()
    {
        QTest::addColumn<QByteArray>("sent");
        // The wall clock set while the connection waits, which its time does not go by.
        QTest::addColumn<qint64>("clockSet");
        QTest::newRow("nothing") << QByteArray() << qint64(0);
        QTest::newRow("half a request") << QByteArray("iden") << qint64(0);
        // The complete first line is answered, yet the unfinished rest must not keep the
        // connection open.
        QTest::newRow("a request, then half of the next") << QByteArray("identity\nact") << qint64(0);
        QTest::newRow("half a request, the clock set back an hour")
            << QByteArray("iden") << qint64(-3'600'000);
        QTest::newRow("half a request, the clock set forward a day")
            << QByteArray("iden") << qint64(86'400'000);
    }
    void closesAConnectionWithoutACompleteLineInTime()
    {
        QFETCH(QByteArray, sent);
        QFETCH(qint64, clockSet);
        serve({ 5s, 32 });
        Client client(m_path);
        process();
        QCOMPARE(m_server->connectionCount(), 1);
        if (!sent.isEmpty()) {
            client.send(sent);
            process();
        }
        m_clock.advance(2s);
        m_clock.stepWallClock(std::chrono::milliseconds(clockSet));
        process();
        // 2 s and 2999 ms make 4999 ms, just short of the 5 s limit; the last millisecond below
        // reaches it. The wall clock's jump in between must not count.
        m_clock.advance(2999ms);
        process();
        QCOMPARE(m_server->connectionCount(), 1);
        // Only the ending is compared, as one row has an identity reply in front of it.
        QVERIFY(!client.received().endsWith("<closed>"));
        m_clock.advance(1ms);
        process();
        QCOMPARE(m_server->connectionCount(), 0);
        QVERIFY(client.received().endsWith("<closed>"));
    }

    // Out of descriptors, the server leaves its listener alone for a second and then takes the
    // waiting connection, whatever the wall clock did meanwhile.
    void acceptingWaitsOutItsPauseForWantOfDescriptors_data()
    {
        QTest::addColumn<qint64>("clockSet");
        QTest::newRow("the clock left alone") << qint64(0);
        QTest::newRow("the clock set back an hour") << qint64(-3'600'000);
        QTest::newRow("the clock set forward a day") << qint64(86'400'000);
    }
    void acceptingWaitsOutItsPauseForWantOfDescriptors()
    {
        QFETCH(qint64, clockSet);
        serve({ 5s, 32 });
        Client client(m_path);
        QVERIFY(client.isConnected());
        {
            // The lowest free descriptor as the limit: the next one cannot be made.
            rlimit saved {};
            QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
            const int lowest = ::dup(0);
            QVERIFY(lowest >= 0);
            ::close(lowest);
            rlimit low = saved;
            // The limit is one above the highest number allowed: if dup() gave 9, then 0 to 8 are
            // in use and 9 is refused. Listener and client are already open and keep working.
            low.rlim_cur = rlim_t(lowest);
            QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
            // Lifts the limit when the block ends, so afterwards only the server's own pause can
            // hold the connection back.
            const auto restore = qScopeGuard([&saved] { ::setrlimit(RLIMIT_NOFILE, &saved); });
            process();
        }
        QCOMPARE(m_server->connectionCount(), 0);

        m_clock.stepWallClock(std::chrono::milliseconds(clockSet));
        process();
        // At 999 ms the pause still holds, and at 1000 ms the waiting connection is taken. A pause
        // measured by the wall clock would end early after the step forward and late after the
        // step back.
        m_clock.advance(999ms);
        process();
        QCOMPARE(m_server->connectionCount(), 0);
        m_clock.advance(1ms);
        process();
        QCOMPARE(m_server->connectionCount(), 1);
    }

    void eachCompleteLineGivesTheConnectionItsTimeAgain()
    {
        serve({ 5s, 32 });
        Client client(m_path);
        process();
        // The line completes at 4 s, which moves the deadline from 5 s to 9 s: the connection is
        // still open at 8 s and closed at 9 s.
        m_clock.advance(4s);
        client.send("identity\n");
        process();
        m_clock.advance(4s);
        process();
        QCOMPARE(client.received(), QByteArray("{\"build\":\"A\"}\n"));
        m_clock.advance(1s);
        process();
        QCOMPARE(client.received(), QByteArray("{\"build\":\"A\"}\n<closed>"));
    }

    // Connections that never send a line cannot keep a later one out: a newcomer beyond the
    // limit takes the place of the connection held longest.
    void aConnectionBeyondTheLimitTakesThePlaceOfTheOldest()
    {
        constexpr int limit = 3;
        // The clock stands still in this test, so connections close because of the limit and not
        // for their age.
        serve({ 5s, limit });
        std::vector<std::unique_ptr<Client>> clients;
        for (int i = 0; i < 8; ++i) {
            clients.push_back(std::make_unique<Client>(m_path));
            QVERIFY(clients.back()->isConnected());
        }
        process();
        QCOMPARE(m_server->connectionCount(), limit);
        // With eight clients and a limit of three, 0 to 4 are closed and 5 to 7 are held with
        // nothing received.
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(clients[i]->received(), i < 8 - limit ? QByteArray("<closed>") : QByteArray());
        }
        // The ones held are still served; a later one is served too, the oldest making room.
        clients[7]->send("identity\n");
        process();
        QCOMPARE(clients[7]->received(), QByteArray("{\"build\":\"A\"}\n"));
        Client later(m_path);
        process();
        QCOMPARE(m_server->connectionCount(), limit);
        // Client 5 has been held longest of 5, 6 and 7, so it makes room.
        QCOMPARE(clients[5]->received(), QByteArray("<closed>"));
        later.send("activate\n");
        process();
        QCOMPARE(later.received(), QByteArray("ok\n"));
    }

    void closesAConnectionWhoseLineIsTooLong()
    {
        serve(InstanceServer::standardLimits);
        Client client(m_path);
        process();
        client.send(QByteArray(InstanceServer::maxLine + 1, 'a'));
        // Reading the line may take more than one turn, so the loop runs until the client sees the
        // close or the server holds no connection.
        while (!client.received().endsWith("<closed>") && m_server->connectionCount() > 0) {
            process();
        }
        QCOMPARE(m_server->connectionCount(), 0);
        QVERIFY(m_forwarded.isEmpty());
    }
};

QTEST_GUILESS_MAIN(InstanceServerTest)
#include "InstanceServerTest.moc"
