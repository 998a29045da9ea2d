#include "platform/calendar/DesktopCalendar.h"
#include "platform/calendar/EdsCalendarBackend.h"
#include "store/CalendarFeed.h"
#include "support/ProcessSignal.h"
#include "support/StoppedServices.h"
#include "support/TemporaryHome.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

const QString servicePrefix = QStringLiteral("org.gnome.evolution.dataserver.");
const QString unreachable = QStringLiteral(
    "Evolution's task lists couldn't be reached. Open Evolution, then choose Enable Reminders.");

// The service's processes started for the test's home, also those still starting and not on
// the bus yet (the calendar factory starts the address book's for its birthdays calendar).
QList<qint64> processesOfHome(const QString &home)
{
    const QByteArray wanted = "HOME=" + home.toUtf8();
    QList<qint64> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile name(QStringLiteral("/proc/%1/comm").arg(entry));
        QFile environment(QStringLiteral("/proc/%1/environ").arg(entry));
        if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith("evolution-")
            && environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(wanted)) {
            found.append(entry.toLongLong());
        }
    }
    return found;
}

} // namespace

// The real evolution-data-server, started on demand from service files the test can take away
// (see with-service-folder-bus.sh), with its files in a temporary home whose task list holds
// one task. The feed reloads events and reminders on every change of the backend, as the
// store does.
class EdsCalendarGoneTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    static QList<qint64> serviceProcesses() { return busServiceProcesses(servicePrefix); }

    // Ended at once, as a crash ends them: ended by SIGTERM, its address book factory may start
    // the registry again itself as it shuts down.
    void endProcesses()
    {
        QList<qint64> pids = serviceProcesses();
        QVERIFY(!pids.isEmpty());
        for (const qint64 pid : processesOfHome(m_home.path())) {
            if (!pids.contains(pid)) {
                pids.append(pid);
            }
        }
        for (const qint64 pid : pids) {
            signalProcess(pid, SIGKILL);
        }
        QTRY_VERIFY_WITH_TIMEOUT(serviceProcesses().isEmpty(), 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("HALVORN_SERVICE_FOLDER"), "run under with-service-folder-bus.sh");
        QVERIFY(m_home.isValid());
        const QString tasks = m_home.filePath("data/evolution/tasks/system");
        QVERIFY(QDir().mkpath(tasks));
        QFile file(tasks + "/tasks.ics");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Halvorn//Test//EN\r\n"
                   "BEGIN:VTODO\r\nUID:bank@test\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Call the bank\r\n"
                   "STATUS:NEEDS-ACTION\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
        file.close();
        QVERIFY(!temporaryHomeEnvironment(m_home.path()).isEmpty());
    }

    // Its processes ended while its files stay: until the service is on the bus again it could
    // not be reached, never an empty list, and the backend does not start it by itself (events
    // and reminders are read on every change, as the store reads them); once it is started
    // again (here by a call, as any client's call starts it) the reminders come back without a
    // new backend. Its files gone too: it could not be reached, as when it was never there.
    void aServiceThatLeftTheBusCouldNotBeReached()
    {
        for (const bool filesGone : { false, true }) {
            DesktopCalendar backend;
            backend.setNeeded(true);
            CalendarFeed feed(&backend);
            connect(&backend, &CalendarBackend::changed, &feed, [&feed] {
                feed.loadCalendar(QDateTime::currentDateTime());
                feed.loadReminders();
            });
            QTRY_COMPARE_WITH_TIMEOUT(backend.access(CalendarBackend::Kind::reminders),
                                      CalendarBackend::Access::fullAccess, 60000);
            feed.loadReminders();
            QTRY_COMPARE_WITH_TIMEOUT(feed.reminders().size(), 1, 60000);

            if (filesGone) {
                const QDir folder(qEnvironmentVariable("HALVORN_SERVICE_FOLDER"));
                for (const QString &name : folder.entryList({ servicePrefix + '*' }, QDir::Files)) {
                    QVERIFY(QFile::remove(folder.filePath(name)));
                }
                const QDBusMessage reload = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                    "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReloadConfig"));
                QCOMPARE(reload.type(), QDBusMessage::ReplyMessage);
            }
            // Ended once the reads the changes set off are over: a call under way as the service
            // ends may reach its well-known name after the process went, which starts it again.
            QSignalSpy changes(&backend, &CalendarBackend::changed);
            QElapsedTimer settling;
            settling.start();
            while (changes.wait(1500) && settling.elapsed() < 20000) { }
            endProcesses();
            QTRY_COMPARE_WITH_TIMEOUT(backend.access(CalendarBackend::Kind::reminders),
                                      CalendarBackend::Access::unreachable, 20000);
            // Neither the reads that follow its calendars' end nor letting go of what followed
            // them starts the service again.
            QTest::qWait(EdsCalendarBackend::reopenDelay + 1000);
            QVERIFY(serviceProcesses().isEmpty());
            QCOMPARE(backend.access(CalendarBackend::Kind::reminders), CalendarBackend::Access::unreachable);
            QTRY_COMPARE_WITH_TIMEOUT(feed.reminderMessage(), unreachable, 20000);
            QVERIFY(feed.reminders().isEmpty());
            // The minute's reload asks nothing of a service that is not there.
            feed.loadReminders();
            QTest::qWait(500);
            QCOMPARE(feed.reminderMessage(), unreachable);
            if (filesGone) {
                continue;
            }
            QDBusMessage start
                = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                 "org.freedesktop.DBus", "StartServiceByName");
            start.setArguments({ QVariant(servicePrefix + "Sources5"), QVariant(0u) });
            QCOMPARE(QDBusConnection::sessionBus().call(start).type(), QDBusMessage::ReplyMessage);
            QTRY_COMPARE_WITH_TIMEOUT(backend.access(CalendarBackend::Kind::reminders),
                                      CalendarBackend::Access::fullAccess, 60000);
            QTRY_COMPARE_WITH_TIMEOUT(feed.reminders().size(), 1, 60000);
            QCOMPARE(feed.reminders().constFirst().title, "Call the bank");
            QCOMPARE(feed.reminderMessage(), "No incomplete reminders");
            // Only the process serving the task list ended: the next reload opens it afresh.
            const QList<qint64> calendars = busServiceProcesses(servicePrefix + "Calendar");
            QVERIFY(!calendars.isEmpty());
            for (const qint64 pid : calendars) {
                signalProcess(pid, SIGTERM);
            }
            QTRY_VERIFY_WITH_TIMEOUT(busServiceProcesses(servicePrefix + "Calendar").isEmpty(), 20000);
            QTest::qWait(500);
            feed.loadReminders();
            QTRY_VERIFY_WITH_TIMEOUT(!busServiceProcesses(servicePrefix + "Calendar").isEmpty(), 60000);
            QTRY_COMPARE_WITH_TIMEOUT(feed.reminders().size(), 1, 60000);
            QCOMPARE(backend.access(CalendarBackend::Kind::reminders), CalendarBackend::Access::fullAccess);
        }
    }
};

QTEST_GUILESS_MAIN(EdsCalendarGoneTest)
#include "EdsCalendarGoneTest.moc"
