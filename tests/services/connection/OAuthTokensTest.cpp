#include "services/connection/OAuthTokens.h"

#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"
#include "services/connection/Cancellation.h"
#include "services/connection/Keychain.h"
#include "support/HttpsTestServer.h"
#include "support/ManualClock.h"
#include "support/MemoryCredentialStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSslSocket>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Counts the writes that reach the store.
class OAuthTokensCountingStore : public MemoryCredentialStore
{
public:
    int writes = 0;
    void write(const QString &service, const QString &account, const QByteArray &data) override
    {
        ++writes;
        MemoryCredentialStore::write(service, account, data);
    }
};

const QUuid oauthTokensWidgetId = QUuid::fromString(u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s);

DockWidget oauthTokensWidget(const QString &kind, const QString &endpoint)
{
    DockWidget widget;
    widget.id = oauthTokensWidgetId;
    widget.kind = kind;
    if (!endpoint.isNull()) {
        widget.options.insert(WidgetOption::endpoint, endpoint);
    }
    return widget;
}

const QString oauthTokensGmailApi = u"https://gmail.googleapis.com/gmail/v1/users/me/labels/INBOX"_s;

OAuthRecord oauthTokensRecord(OAuthProvider provider, const QDateTime &expires)
{
    OAuthRecord record;
    record.provider = provider;
    record.clientID = u"client"_s;
    record.accessToken = u"old-access"_s;
    record.refreshToken = u"old-refresh"_s;
    record.expires = expires;
    return record;
}

// The token, "none", "cancelled" or "!" and the failure.
QCoro::Task<QString> oauthTokensOutcome(QCoro::Task<std::optional<QString>> asking)
{
    try {
        const std::optional<QString> token = co_await asking;
        co_return token ? *token : u"none"_s;
    } catch (const TaskCancelled &) {
        co_return u"cancelled"_s;
    } catch (const DomainError &error) {
        co_return u"!"_s + error.message();
    }
}

} // namespace

class OAuthTokensTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.isListening()); }

    void init()
    {
        m_store = std::make_unique<OAuthTokensCountingStore>();
        m_keychain = std::make_unique<Keychain>(*m_store);
        m_clock = std::make_unique<ManualClock>();
        m_tokens = std::make_unique<OAuthTokens>(*m_clock, [this](OAuthProvider provider) {
            OAuthEndpoints endpoints = OAuthEndpoints::of(provider);
            endpoints.token = m_server.url(u"/token"_s).toString();
            return endpoints;
        });
        m_held.clear();
        m_server.setHandler([this](QSslSocket &socket, const HttpsTestServer::Request &) {
            if (m_answer.isEmpty()) {
                m_held.append(&socket);
            } else {
                socket.write(HttpsTestServer::answer(200, m_answer));
            }
        });
        m_answer = R"({"access_token":"new-access","refresh_token":"new-refresh","expires_in":3600})"_ba;
        m_postsBefore = postCount();
    }

    void plainCredentialsPassUnchanged_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("api key") << u"ghp_123"_s;
        QTest::newRow("record with another type tag")
            << u"{\"type\":\"other.v2\",\"provider\":\"gmail\",\"clientID\":\"c\",\"clientSecret\":\"\",\"accessToken\":\"a\",\"refreshToken\":\"r\",\"expires\":1}"_s;
        QTest::newRow("record of an unknown provider")
            << u"{\"type\":\"halvorn.oauth.v1\",\"provider\":\"github\",\"clientID\":\"c\",\"clientSecret\":\"\",\"accessToken\":\"a\",\"refreshToken\":\"r\",\"expires\":1}"_s;
    }
    void plainCredentialsPassUnchanged()
    {
        QFETCH(QString, stored);
        // Whatever the widget's kind and address.
        const DockWidget widget = oauthTokensWidget(u"dropbox"_s, u"https://example.com/x"_s);
        QCOMPARE(ask(widget), u"none"_s);
        save(stored, Keychain::account(widget));
        QCOMPARE(ask(widget), stored);
        QCOMPARE(postCount(), m_postsBefore);
    }

    void recordsAreBoundToTheirProvider_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("endpoint");
        QTest::newRow("dropbox host")
            << u"gmailLatest"_s << u"https://api.dropboxapi.com/2/files/list_folder"_s;
        QTest::newRow("dropbox kind") << u"dropbox"_s << oauthTokensGmailApi;
        QTest::newRow("no endpoint") << u"gmailLatest"_s << QString();
        QTest::newRow("endpoint without host") << u"gmailLatest"_s << u"not an address"_s;
    }
    void recordsAreBoundToTheirProvider()
    {
        QFETCH(QString, kind);
        QFETCH(QString, endpoint);
        const DockWidget widget = oauthTokensWidget(kind, endpoint);
        const OAuthRecord record = oauthTokensRecord(OAuthProvider::gmail, m_clock->now().addSecs(3600));
        save(QString::fromUtf8(record.toJson()), Keychain::account(widget));
        QCOMPARE(ask(widget), u"!This saved sign-in belongs to a different provider."_s);
    }

    void refreshesWhenAMinuteOrLessRemains_data()
    {
        QTest::addColumn<int>("secondsLeft");
        QTest::addColumn<QString>("token");
        QTest::newRow("61 s") << 61 << u"old-access"_s;
        QTest::newRow("60 s") << 60 << u"new-access"_s;
        QTest::newRow("expired") << -600 << u"new-access"_s;
    }
    void refreshesWhenAMinuteOrLessRemains()
    {
        QFETCH(int, secondsLeft);
        QFETCH(QString, token);
        const DockWidget widget = oauthTokensWidget(u"gmailUnreadSummary"_s, oauthTokensGmailApi);
        const QString account = Keychain::account(widget);
        save(QString::fromUtf8(
                 oauthTokensRecord(OAuthProvider::gmail, m_clock->now().addSecs(secondsLeft)).toJson()),
             account);
        QCOMPARE(ask(widget), token);
        const bool refreshed = token == u"new-access"_s;
        QCOMPARE(postCount() - m_postsBefore, refreshed ? 1 : 0);
        if (refreshed) {
            const HttpsTestServer::Request &sent = m_server.requests().constLast();
            QCOMPARE(sent.body, "client_id=client&grant_type=refresh_token&refresh_token=old-refresh");
            const std::optional<OAuthRecord> stored = OAuthRecord::fromJson(readBack(account)->toUtf8());
            QVERIFY(stored);
            QCOMPARE(stored->accessToken, u"new-access"_s);
            QCOMPARE(stored->refreshToken, u"new-refresh"_s);
            QCOMPARE(stored->expires, m_clock->now().addSecs(3600));
        }
    }

    void concurrentCallersShareOneRefresh()
    {
        m_answer.clear();
        // Without a new refresh token the stored one stays.
        const QByteArray answer = R"({"access_token":"shared","expires_in":600})";
        const DockWidget widget = oauthTokensWidget(u"gmailLatest"_s, oauthTokensGmailApi);
        const QString account = Keychain::account(widget);
        save(QString::fromUtf8(oauthTokensRecord(OAuthProvider::gmail, m_clock->now()).toJson()), account);
        const int writesBefore = m_store->writes;
        QCoro::Task<QString> first = oauthTokensOutcome(m_tokens->token(widget, *m_keychain));
        QCoro::Task<QString> second = oauthTokensOutcome(m_tokens->token(widget, *m_keychain));
        QCoro::Task<QString> third = oauthTokensOutcome(m_tokens->token(widget, *m_keychain));
        QVERIFY(QTest::qWaitFor([&] { return !m_held.isEmpty(); }, 10'000));
        QTest::qWait(100);
        QCOMPARE(m_held.size(), 1);
        m_held.takeFirst()->write(HttpsTestServer::answer(200, answer));
        QCOMPARE(QCoro::waitFor(std::move(first)), u"shared"_s);
        QCOMPARE(QCoro::waitFor(std::move(second)), u"shared"_s);
        QCOMPARE(QCoro::waitFor(std::move(third)), u"shared"_s);
        QCOMPARE(postCount() - m_postsBefore, 1);
        QCOMPARE(m_store->writes - writesBefore, 1);
        QCOMPARE(OAuthRecord::fromJson(readBack(account)->toUtf8())->refreshToken, u"old-refresh"_s);
    }

    void reconnectDuringRefreshKeepsTheNewRecord()
    {
        m_answer.clear();
        const DockWidget widget = oauthTokensWidget(u"gmailLatest"_s, oauthTokensGmailApi);
        const QString account = Keychain::account(widget);
        save(QString::fromUtf8(oauthTokensRecord(OAuthProvider::gmail, m_clock->now()).toJson()), account);
        QCoro::Task<QString> asking = oauthTokensOutcome(m_tokens->token(widget, *m_keychain));
        QVERIFY(QTest::qWaitFor([&] { return !m_held.isEmpty(); }, 10'000));

        OAuthRecord reconnected = oauthTokensRecord(OAuthProvider::gmail, m_clock->now().addSecs(3600));
        reconnected.accessToken = u"reconnected"_s;
        const QString newer = QString::fromUtf8(reconnected.toJson());
        save(newer, account);
        m_held.takeFirst()->write(HttpsTestServer::answer(
            200, R"({"access_token":"stale","refresh_token":"stale","expires_in":3600})"));
        QCOMPARE(QCoro::waitFor(std::move(asking)), u"cancelled"_s);
        QCOMPARE(readBack(account), newer);
        QCOMPARE(ask(widget), u"reconnected"_s);

        // A widget removed during its refresh gets no item back.
        save(QString::fromUtf8(oauthTokensRecord(OAuthProvider::gmail, m_clock->now()).toJson()), account);
        QCoro::Task<QString> removedWhileAsking = oauthTokensOutcome(m_tokens->token(widget, *m_keychain));
        QVERIFY(QTest::qWaitFor([&] { return !m_held.isEmpty(); }, 10'000));
        save({}, account);
        m_held.takeFirst()->write(HttpsTestServer::answer(
            200, R"({"access_token":"stale","refresh_token":"stale","expires_in":3600})"));
        QCOMPARE(QCoro::waitFor(std::move(removedWhileAsking)), u"cancelled"_s);
        QCOMPARE(readBack(account), std::nullopt);
    }

    void refusedRefreshLeavesTheRecord()
    {
        m_answer = R"({"access_token":"n","refresh_token":"r","expires_in":600,"scope":"user.info.basic"})";
        const DockWidget widget
            = oauthTokensWidget(u"socialTikTok"_s, u"https://open.tiktokapis.com/v2/user/info/"_s);
        const QString account = Keychain::account(widget);
        const QString stored
            = QString::fromUtf8(oauthTokensRecord(OAuthProvider::tiktok, m_clock->now()).toJson());
        save(stored, account);
        QCOMPARE(ask(widget),
                 u"!TikTok statistics access was not granted. Reconnect and allow user.info.stats to "
                 u"display follower counts."_s);
        QCOMPARE(readBack(account), stored);
        // The next call tries again.
        m_answer = R"({"access_token":"n","refresh_token":"r","expires_in":600,"scope":"user.info.stats"})";
        QCOMPARE(ask(widget), u"n"_s);
        QVERIFY(m_server.requests().constLast().body.contains("client_key=client"));
    }

private:
    // The keychain's operations, waited for.
    void save(const QString &text, const QString &account)
    {
        QCoro::waitFor(m_keychain->save(text, account));
    }
    std::optional<QString> readBack(const QString &account)
    {
        return QCoro::waitFor(m_keychain->read(account));
    }
    QString ask(const DockWidget &widget)
    {
        return QCoro::waitFor(oauthTokensOutcome(m_tokens->token(widget, *m_keychain)));
    }
    int postCount() const { return int(m_server.requests().size()); }

    HttpsTestServer m_server;
    std::unique_ptr<OAuthTokensCountingStore> m_store;
    std::unique_ptr<Keychain> m_keychain;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<OAuthTokens> m_tokens;
    QByteArray m_answer;
    QList<QSslSocket *> m_held;
    int m_postsBefore = 0;
};

QTEST_GUILESS_MAIN(OAuthTokensTest)
#include "OAuthTokensTest.moc"
