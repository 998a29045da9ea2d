#include "model/common/DomainError.h"
#include "platform/Clock.h"
#include "services/connection/Cancellation.h"
#include "services/connection/ServiceHTTPError.h"
#include "services/usage/PerplexityUsage.h"
#include "services/usage/WebHelperClient.h"
#include "support/HttpsTestServer.h"
#include "support/XTools.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString sessionSignInSentence
    = u"Perplexity needs you to finish sign-in or browser verification. Open Sign In to continue."_s;

// What the widget would show, or the sentence of the read's error.
QCoro::Task<QString> sessionShown(QCoro::Task<RemoteValue> reading)
{
    try {
        const RemoteValue value = co_await reading;
        QStringList metrics;
        for (const ServiceMetric &metric : value.metrics) {
            metrics << metric.label + u' ' + metric.value;
        }
        co_return value.value.value_or(QString()) + u" | "_s + value.subtitle + u" | "_s
            + metrics.join(u", "_s);
    } catch (const ServiceHTTPError &error) {
        co_return u"HTTP %1"_s.arg(error.status());
    } catch (const DomainError &error) {
        co_return error.message();
    } catch (const TaskCancelled &) {
        co_return u"cancelled"_s;
    }
}

QString sessionRead(PerplexityUsage &usage, std::shared_ptr<Cancellation> cancellation = {})
{
    return QCoro::waitFor(sessionShown(usage.read(std::move(cancellation))));
}

bool sessionMapsWebEngine(qint64 pid)
{
    QFile maps(u"/proc/%1/maps"_s.arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

} // namespace

// The session reader with the real web helper (a build of it that trusts the loopback server's
// certificate) on an X server, against a loopback origin that plays the service: its home page
// grants a session cookie when told to, and its usage path answers only to that cookie, sending
// anyone else to the login page.
class PerplexitySessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_server.isListening());
        // The helper's web engine keeps whatever it writes outside the profile in this home.
        for (const char *name : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" }) {
            const QString folder = m_home.filePath(QString::fromLatin1(name));
            QVERIFY(QDir().mkpath(folder));
            qputenv(name, QFile::encodeName(folder));
        }
        qputenv("HALVORN_TEST_CERTIFICATE", QFile::encodeName(m_server.certificateFile()));
        // The web engine's sandbox refuses to run as root (CI does); an X server without GPU.
        if (::geteuid() == 0) {
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        }
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        m_server.setHandler(
            [this](QSslSocket &socket, const HttpsTestServer::Request &request) { serve(socket, request); });
    }

    void init()
    {
        m_grant = true;
        m_usageStatus = 200;
        m_homeVisits = 0;
    }

    void readsTheSignedInSession_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("signed in") << true << 200 << u"300 | Pro remaining | Pro 300, Research 3"_s;
        QTest::newRow("sent to the login page") << false << 200 << sessionSignInSentence;
        QTest::newRow("rate limited") << true << 429 << u"HTTP 429"_s;
    }

    void readsTheSignedInSession()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(QString, shown);
        m_grant = signedIn;
        m_usageStatus = status;
        const QString profile = freshProfile();
        PerplexityUsage usage(Clock::system(), setup(profile));

        QCOMPARE(sessionRead(usage), shown);
        QCOMPARE(m_homeVisits, 1);
        const QList<HttpsTestServer::Request> asked = usageRequests();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.constFirst().headers.value("accept"), "application/json");
        struct stat folder;
        QCOMPARE(::stat(QFile::encodeName(profile).constData(), &folder), 0);
        QCOMPARE(folder.st_mode & 0777, 0700u);
    }

    // One read at a time: the second fails at once and the first goes on; a cancelled read gives
    // way, and neither a failure nor a cancellation keeps the next read from starting. Later
    // reads script the page already shown.
    void readsOneAtATime()
    {
        PerplexityUsage usage(Clock::system(), setup(freshProfile()));
        QCoro::Task<QString> first = sessionShown(usage.read());
        QCOMPARE(sessionRead(usage), u"Perplexity usage is already refreshing."_s);
        QCOMPARE(QCoro::waitFor(first), u"300 | Pro remaining | Pro 300, Research 3"_s);

        const auto cancellation = std::make_shared<Cancellation>();
        QCoro::Task<QString> cancelled = sessionShown(usage.read(cancellation));
        cancellation->cancel();
        QCOMPARE(QCoro::waitFor(cancelled), u"cancelled"_s);

        m_usageStatus = 401;
        QCOMPARE(sessionRead(usage), u"HTTP 401"_s);
        m_usageStatus = 200;
        QCOMPARE(sessionRead(usage), u"300 | Pro remaining | Pro 300, Research 3"_s);
        QCOMPARE(m_homeVisits, 1);
    }

    // The web engine runs in the helper, never in the dock's process; the helper leaves once idle,
    // and the next read starts another one on the same session.
    void helperLeavesWhenIdleAndTheSessionStays()
    {
        const QString profile = freshProfile();
        PerplexityUsage::Setup brief = setup(profile);
        brief.helperIdleSeconds = 2;
        PerplexityUsage usage(Clock::system(), brief);
        QCOMPARE(sessionRead(usage), u"300 | Pro remaining | Pro 300, Research 3"_s);

        const qint64 helper = usage.helper().processId();
        QVERIFY(helper > 0);
        QVERIFY(sessionMapsWebEngine(helper));
        QVERIFY(!sessionMapsWebEngine(QCoreApplication::applicationPid()));

        QSignalSpy ended(&usage.helper(), &WebHelperClient::helperEnded);
        QVERIFY(ended.wait(30'000));
        QCOMPARE(usage.helper().processId(), 0);
        QVERIFY(::kill(pid_t(helper), 0) != 0);

        // The home page no longer grants anything: only the kept cookie opens the usage path.
        m_grant = false;
        QCOMPARE(sessionRead(usage), u"300 | Pro remaining | Pro 300, Research 3"_s);
        QCOMPARE(m_homeVisits, 2);
        QVERIFY(!sessionMapsWebEngine(QCoreApplication::applicationPid()));
    }

    // Two calls show one window; a read while it is open scripts the page it shows.
    void signInShowsOneWindow()
    {
        m_grant = false;
        PerplexityUsage usage(Clock::system(), setup(freshProfile()));
        usage.showSignIn();
        usage.showSignIn();
        QRect shown;
        QVERIFY(QTest::qWaitFor(
            [&] { return !(shown = XTools::windowNamed(u"Sign in to Perplexity"_s)).isEmpty(); }, 60'000));
        QCOMPARE(shown.size(), QSize(780, 650));
        QTRY_COMPARE_WITH_TIMEOUT(m_homeVisits, 1, 30'000);
        const QStringList windows
            = XTools::run(u"xdotool"_s, { u"search"_s, u"--name"_s, u"^Sign in to Perplexity$"_s })
                  .split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(windows.size(), 1);
        QVERIFY(usage.signInProblem().isEmpty());

        QCOMPARE(sessionRead(usage), sessionSignInSentence);
        QCOMPARE(m_homeVisits, 1);
    }

    // A helper that is missing, ends without answering or refuses its command line fails the read
    // with a sentence, and the next read may start; a sign-in says why its window did not open.
    void tellsWhenTheHelperFails_data()
    {
        QTest::addColumn<QString>("helper");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("signIn");
        const QString stopped = u"Halvorn\u2019s web helper stopped before Perplexity answered."_s;
        const QString signInStopped = u"The sign-in window could not be opened: Halvorn\u2019s web helper "
                                      "stopped before showing it. Try again."_s;
        QTest::newRow("missing")
            << m_home.filePath(u"halvorn-web-helper"_s) << freshProfile()
            << u"Halvorn\u2019s web helper could not be started. Reinstall Halvorn to read "
               "Perplexity usage."_s
            << u"The sign-in window could not be opened: Halvorn\u2019s web helper could not be started. "
               "Reinstall Halvorn, then try again."_s;
        QTest::newRow("ends without answering")
            << u"/bin/true"_s << freshProfile() << stopped << signInStopped;
        QTest::newRow("relative profile") << QString::fromUtf8(HALVORN_TRUSTING_WEB_HELPER)
                                          << u"Halvorn/Web Profile"_s << stopped << signInStopped;
    }

    void tellsWhenTheHelperFails()
    {
        QFETCH(QString, helper);
        QFETCH(QString, profile);
        QFETCH(QString, shown);
        QFETCH(QString, signIn);
        PerplexityUsage::Setup made = setup(profile);
        made.helper = helper;
        PerplexityUsage usage(Clock::system(), made);
        QCOMPARE(sessionRead(usage), shown);
        QCOMPARE(sessionRead(usage), shown);
        QCOMPARE(m_homeVisits, 0);

        QSignalSpy told(&usage, &PerplexityUsage::signInChanged);
        usage.showSignIn();
        QTRY_COMPARE_WITH_TIMEOUT(usage.signInProblem(), signIn, 40'000);
        QCOMPARE(told.count(), 1);
    }

private:
    PerplexityUsage::Setup setup(const QString &profile) const
    {
        QUrl origin = m_server.url(QString());
        origin.setPath(QString());
        PerplexityUsage::Setup made;
        made.helper = QString::fromUtf8(HALVORN_TRUSTING_WEB_HELPER);
        made.profileFolder = profile;
        made.origin = origin.toString();
        return made;
    }

    QString freshProfile()
    {
        m_firstRequest = m_server.requests().size();
        return m_home.filePath(u"data/Halvorn %1/Web Profile"_s.arg(++m_profiles));
    }

    QList<HttpsTestServer::Request> usageRequests() const
    {
        QList<HttpsTestServer::Request> found;
        const QList<HttpsTestServer::Request> &all = m_server.requests();
        for (qsizetype i = m_firstRequest; i < all.size(); ++i) {
            if (all[i].path == "/rest/rate-limit/all") {
                found.append(all[i]);
            }
        }
        return found;
    }

    void serve(QSslSocket &socket, const HttpsTestServer::Request &request)
    {
        const QByteArray page
            = "<!DOCTYPE html><html><head><title>Perplexity</title></head><body>Ask</body></html>";
        const QPair<QByteArray, QByteArray> html { "Content-Type", "text/html" };
        if (request.path == "/") {
            ++m_homeVisits;
            QList<QPair<QByteArray, QByteArray>> headers { html };
            if (m_grant) {
                // A session cookie: kept across helpers only because the profile keeps them all.
                headers.append(QPair<QByteArray, QByteArray>("Set-Cookie",
                                                             "session=signed-in; Path=/; Secure; HttpOnly"));
            }
            socket.write(HttpsTestServer::answer(200, page, headers));
        } else if (request.path == "/rest/rate-limit/all") {
            if (!request.headers.value("cookie").contains("session=signed-in")) {
                socket.write(HttpsTestServer::answer(302, {}, { { "Location", "/login" } }));
            } else {
                socket.write(HttpsTestServer::answer(
                    m_usageStatus, R"({"rate_limits": {"remaining_research": 3, "remaining_pro": 300}})",
                    { { "Content-Type", "application/json" } }));
            }
        } else {
            socket.write(HttpsTestServer::answer(200, page, { html }));
        }
    }

    QTemporaryDir m_home;
    HttpsTestServer m_server;
    bool m_grant = true;
    int m_usageStatus = 200;
    int m_homeVisits = 0;
    int m_profiles = 0;
    qsizetype m_firstRequest = 0;
};

QTEST_GUILESS_MAIN(PerplexitySessionTest)
#include "PerplexitySessionTest.moc"
