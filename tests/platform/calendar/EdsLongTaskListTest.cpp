#include "platform/calendar/DesktopCalendar.h"
#include "support/LocalTimeCalls.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {

// Open tasks in the list besides the three with a zone of their own.
constexpr int dailyTasks = 1500;

// A zone the service knows only from the list's own definition: two hours ahead of UTC all year.
const char *ownZone = "BEGIN:VTIMEZONE\r\nTZID:Halvorn Test Zone\r\nBEGIN:STANDARD\r\n"
                      "DTSTART:19700101T000000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0200\r\n"
                      "END:STANDARD\r\nEND:VTIMEZONE\r\n";

QString task(const QString &uid, const QString &summary, const QString &due)
{
    return QStringLiteral("BEGIN:VTODO\r\nUID:%1\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:%2\r\n%3\r\n"
                          "STATUS:NEEDS-ACTION\r\nEND:VTODO\r\n")
        .arg(uid, summary, due);
}

} // namespace

// The real evolution-data-server, started on demand by the private session bus the test runs on,
// whose task list holds a busy user's open tasks: reading them, however many, leaves the main
// thread to its events, and every due time still comes out as the service means it. Runs in
// America/New_York (set by the build).
class EdsLongTaskListTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QString list = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Halvorn//Test//EN\r\n")
            + QString::fromLatin1(ownZone);
        const QDate first(2027, 1, 1);
        for (int i = 0; i < dailyTasks; ++i) {
            const QDate day = first.addDays(i % 60);
            // Half with a time of the local clock, half for the whole day.
            list += task(QStringLiteral("task-%1@test").arg(i), QStringLiteral("Task %1").arg(i),
                         i % 2 ? QStringLiteral("DUE:%1T%2").arg(day.toString(u"yyyyMMdd"), u"080000"_s)
                               : QStringLiteral("DUE;VALUE=DATE:%1").arg(day.toString(u"yyyyMMdd")));
        }
        list += task(QStringLiteral("kolkata@test"), QStringLiteral("Call Kolkata"),
                     QStringLiteral("DUE;TZID=Asia/Kolkata:20270110T093000"));
        list += task(QStringLiteral("own@test"), QStringLiteral("Own zone"),
                     QStringLiteral("DUE;TZID=Halvorn Test Zone:20270110T093000"));
        list += task(QStringLiteral("utc@test"), QStringLiteral("In UTC"),
                     QStringLiteral("DUE:20270110T093000Z"));
        list += QStringLiteral("END:VCALENDAR\r\n");
        const QString path = m_home.filePath(QStringLiteral("data/evolution/tasks/system/tasks.ics"));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(list.toUtf8());
        file.close();
        // The services the bus starts on demand get the temporary home.
        QVERIFY(!temporaryHomeEnvironment(m_home.path()).isEmpty());
    }

    void aLongListIsReadOffTheMainThread()
    {
        DesktopCalendar backend;
        backend.setNeeded(true);
        QTRY_COMPARE_WITH_TIMEOUT(backend.access(CalendarBackend::Kind::reminders),
                                  CalendarBackend::Access::fullAccess, 60000);

        const qint64 before = LocalTimeCalls::onMainThread();
        const QList<CalendarReminder> read = QCoro::waitFor(backend.incompleteReminders());
        const qint64 onMainThread = LocalTimeCalls::onMainThread() - before;

        QCOMPARE(read.size(), dailyTasks + 3);
        // Each task's due instant was worked out away from the main thread: a read that did
        // it there turned the local clock into an instant once a task or more.
        QVERIFY2(onMainThread < 10,
                 qPrintable(QStringLiteral("%1 local times on the main thread").arg(onMainThread)));

        QHash<QString, CalendarReminder> byTitle;
        for (const CalendarReminder &reminder : read) {
            byTitle.insert(reminder.title, reminder);
        }
        const auto due = [&](const QString &title) {
            const CalendarReminder &reminder = byTitle.value(title);
            return std::pair(reminder.dueDate, reminder.dueTime);
        };
        QCOMPARE(due(u"Task 0"_s), std::pair(std::optional(QDate(2027, 1, 1)), std::optional<QTime>()));
        QCOMPARE(due(u"Task 3"_s), std::pair(std::optional(QDate(2027, 1, 4)), std::optional(QTime(8, 0))));
        // 09:30 in Kolkata (UTC+05:30), in a zone of the service's own (UTC+02:00) and in UTC, on
        // the clock of New York (UTC-05:00).
        QCOMPARE(due(u"Call Kolkata"_s),
                 std::pair(std::optional(QDate(2027, 1, 9)), std::optional(QTime(23, 0))));
        QCOMPARE(due(u"Own zone"_s),
                 std::pair(std::optional(QDate(2027, 1, 10)), std::optional(QTime(2, 30))));
        QCOMPARE(due(u"In UTC"_s), std::pair(std::optional(QDate(2027, 1, 10)), std::optional(QTime(4, 30))));
    }
};

QTEST_GUILESS_MAIN(EdsLongTaskListTest)
#include "EdsLongTaskListTest.moc"
