/*
 * Tests desktop notifications sent over D-Bus: the request that reaches the server, what asking
 * for permission and delivering report with and without a server, and the messages the store's
 * timers post. A fake server on a connection of its own records each request. It is registered and
 * emptied before each test and taken down afterwards, so a test may stop it midway. Requests
 * arrive only while the event loop runs, so the tests poll the recorded list or use flush before
 * they compare it.
 */
#include "platform/dbus/DBusNotifier.h"

#include "model/common/DomainError.h"
#include "store/AppStore.h"
#include "support/TestStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>
#include <chrono>

using namespace std::chrono_literals;

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");

// Stands in for the desktop's notification server and keeps every request it gets.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // The fields stand in the order of Notify's parameters, because Notify fills them by position.
    struct Request
    {
        QString app;
        uint replaces = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };

    QList<Request> requests;

    QStringList bodies() const
    {
        QStringList list;
        for (const Request &request : requests) {
            list.append(request.body);
        }
        return list;
    }

public Q_SLOTS:
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        requests.append({ app, replaces, icon, summary, body, actions, hints, timeout });
        // The size is taken after the append, so the first id is 1 and no id is 0. Ids start again
        // from 1 once a test clears the list.
        return static_cast<uint>(requests.size());
    }

    // QtDBus sends the return value first and then the reference parameters as further results, so
    // the caller gets four strings: name, vendor, version and specification version.
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = QStringLiteral("Halvorn tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }
};

// The sentence of the error the task ends with, empty when it ends normally. (Waiting on a
// task that throws would never return.)
QCoro::Task<QString> failureOf(QCoro::Task<bool> task)
{
    // The task's own result is dropped, so a task that ends with false also gives an empty text.
    // Exceptions other than DomainError are passed on to the waiting caller.
    try {
        co_await task;
    } catch (const DomainError &error) {
        co_return error.message();
    }
    co_return QString();
}

} // namespace

class DBusNotifierTest : public QObject
{
    Q_OBJECT

private:
    // The server has a connection of its own, so requests travel through the bus daemon.
    QDBusConnection serverBus() const
    {
        // Qt hands back the existing connection when the name is already in use, so serve and
        // stopServing work on the same one.
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                             QStringLiteral("fake-notification-server"));
    }

    // The name is claimed only if the object could be exported, so the service never appears
    // without it.
    bool serve()
    {
        QDBusConnection bus = serverBus();
        return bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_server,
                                  QDBusConnection::ExportAllSlots)
            && bus.registerService(serviceName);
    }

    // Results are ignored because cleanup calls this again after tests that have already stopped
    // the server themselves.
    void stopServing()
    {
        QDBusConnection bus = serverBus();
        bus.unregisterService(serviceName);
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }

    // Requests from one connection arrive in order: once this one is in, so is every earlier one.
    void flush(DBusNotifier &notifier)
    {
        notifier.post(QStringLiteral("end"), QStringLiteral("end"));
        QTRY_VERIFY(!m_server.requests.isEmpty() && m_server.requests.last().summary == QLatin1String("end"));
        // The marker is taken out again, so the caller sees only the requests it is testing.
        m_server.requests.removeLast();
    }

    FakeNotificationServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips all the tests, so none of them claims the notification name
        // on a user's own bus.
        if (qEnvironmentVariable("HALVORN_PRIVATE_BUS") != QLatin1String("1")) {
            QSKIP("Needs the private session bus of with-session-bus.sh");
        }
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }

    void init()
    {
        QVERIFY(serve());
        m_server.requests.clear();
    }

    void cleanup() { stopServing(); }

    void postsPlainText()
    {
        DBusNotifier notifier;
        // A direction override would show "gnp.exe" as "exe.png".
        notifier.post(QStringLiteral("Tea <b>& cake</b>\u202E"),
                      QStringLiteral("Steep & <i>serve</i> > 3 min, \u202Egnp.exe"));
        QTRY_COMPARE(m_server.requests.size(), 1);

        const FakeNotificationServer::Request &request = m_server.requests.first();
        QCOMPARE(request.app, "Halvorn");
        QCOMPARE(request.replaces, 0u);
        QCOMPARE(request.icon, "");
        // The summary is sent as plain text, so its tags and ampersand stay as they are and only
        // the direction override is removed. The body is read as markup by servers, so there "&"
        // becomes "&amp;" and "<i>" becomes "&lt;i&gt;".
        QCOMPARE(request.summary, "Tea <b>& cake</b>");
        QCOMPARE(request.body, "Steep &amp; &lt;i&gt;serve&lt;/i&gt; &gt; 3 min, gnp.exe");
        QVERIFY(request.actions.isEmpty());
        QCOMPARE(request.hints.keys(), QStringList { "sound-name" });
        QCOMPARE(request.hints.value("sound-name").toString(), "message-new-instant");
        // By the notification specification, -1 leaves it to the server how long the message
        // stays.
        QCOMPARE(request.timeout, -1);
    }

    void permissionFollowsTheServer()
    {
        DBusNotifier notifier;
        // The fake lives in this same thread. waitFor runs an event loop while it waits, which
        // lets the fake answer.
        QVERIFY(QCoro::waitFor(notifier.requestPermission()));

        stopServing();
        // Asks the bus until the name is gone, so the next request cannot still find the fake.
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(serviceName).value());
        // No server is a failure the user is told of, so the store keeps alerts off and says why.
        QCOMPARE(QCoro::waitFor(failureOf(notifier.requestPermission())),
                 "No notification service answers on this desktop. Start the desktop's notification "
                 "service, then try again.");
        // Posting without a server is not an error.
        notifier.post(QStringLiteral("Nobody"), QStringLiteral("listens"));
    }

    // The program shows the message itself where no service takes it.
    void deliveringSaysWhetherAServiceTookIt()
    {
        DBusNotifier notifier;
        QVERIFY(QCoro::waitFor(notifier.deliver(QStringLiteral("Halvorn"), QStringLiteral("Copied"))));
        QCOMPARE(m_server.bodies(), QStringList { "Copied" });

        stopServing();
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(serviceName).value());
        QVERIFY(!QCoro::waitFor(notifier.deliver(QStringLiteral("Halvorn"), QStringLiteral("Lost"))));

        const QDBusConnection broken = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/halvorn-bus"), QStringLiteral("broken"));
        // A bus that cannot be reached gives false as well, not an exception. The temporary
        // notifier lives until the end of the full expression, so it outlasts the wait.
        QVERIFY(
            !QCoro::waitFor(DBusNotifier(broken).deliver(QStringLiteral("Halvorn"), QStringLiteral("Lost"))));
    }

    void unreachableBusIsAnError()
    {
        const QDBusConnection broken = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/halvorn-bus"), QStringLiteral("broken"));
        QVERIFY(!broken.isConnected());
        DBusNotifier notifier(broken);
        // Here only the presence of a message is checked, not its wording. The post that follows
        // has to return normally without a bus.
        QVERIFY(!QCoro::waitFor(failureOf(notifier.requestPermission())).isEmpty());
        notifier.post(QStringLiteral("Nobody"), QStringLiteral("listens"));
    }

    void timerFinishesOnceThroughTheStore()
    {
        // Declared before the test store, which keeps a pointer to it, so it is destroyed after
        // the store.
        DBusNotifier notifier;
        TestStore test;
        test.environment.notifier = &notifier;
        AppStore &store = test.create();
        DockConfiguration config;
        const DockWidget timer { QUuid::createUuid(),
                                 QStringLiteral("timer"),
                                 QStringLiteral("Tea"),
                                 { { QStringLiteral("minutes"), QStringLiteral("3") } } };
        const DockWidget pomodoro { QUuid::createUuid(),
                                    QStringLiteral("pomodoro"),
                                    QString(),
                                    { { QStringLiteral("autoContinue"), QStringLiteral("true") } } };
        const DockWidget posture { QUuid::createUuid(), QStringLiteral("posture"), QString(), {} };
        config.profiles
            = { DockProfile { QUuid::createUuid(), QStringLiteral("Main"), { timer, pomodoro, posture } } };
        config.activeProfileID = config.profiles.first().id;
        store.setConfig(config);

        // Permission is asked for over the bus, so the setting turns on only once the event loop
        // has brought the answer.
        store.enableNotifications();
        QTRY_VERIFY(store.config().notificationsEnabled);

        for (const DockWidget &widget : store.widgets()) {
            store.toggleTimer(widget);
        }
        // Thirty minutes pass on the test clock in steps of one second, with a heartbeat after
        // each. The timer of 3 minutes is due after 180 steps and must stay silent for the other
        // 1620.
        for (int second = 0; second < 1800; ++second) {
            test.clock.advance(1s);
            store.heartbeat();
        }
        flush(notifier);

        // The whole list is compared, so a repeated, missing or misplaced message fails the test.
        // Requests are recorded in the order they were posted.
        QCOMPARE(m_server.bodies(),
                 (QStringList { "Your timer is finished.", "Time for a break.", "Time to stand and stretch.",
                                "Ready for your next focus session.",
                                "Return to a comfortable seated posture." }));
        QCOMPARE(m_server.requests.first().summary, "Tea");
        // The timer's own title, "Tea", is its summary, while the two widgets with an empty title
        // are named after their kind.
        QCOMPARE(m_server.requests.at(1).summary, "Pomodoro");
        QCOMPARE(m_server.requests.at(2).summary, "Posture Reminder");
    }
};

QTEST_GUILESS_MAIN(DBusNotifierTest)
#include "DBusNotifierTest.moc"
