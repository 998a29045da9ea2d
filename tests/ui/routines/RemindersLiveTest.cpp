/*
 * Follows reminders along the whole path, from a task file on disk through the desktop's calendar
 * service and the store to the drawn tiles, and back again when one is completed in a panel. The
 * setup has to come first: it writes the file and points the bus at it before anything asks for
 * the calendar. Steps that depend on the service wait with a timeout, while time itself is a test
 * clock moved by hand, so the overdue marks do not depend on how long the service takes.
 */
#include "platform/calendar/DesktopCalendar.h"
#include "support/PaintRecorder.h"
#include "support/TestStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/tiles/host/WidgetTile.h"

#include <QAbstractButton>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// 10:00:30 on Thursday 10 December 2026 (the tests run in UTC).
const QDateTime start(QDate(2026, 12, 10), QTime(10, 0, 30), Qt::UTC);

// A failed check here leaves only this function: the test counts as failed, but the caller carries
// on. The file is closed on return, so its text is written out by then.
void writeFile(const QString &path, const QByteArray &text)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// What the tile draws now.
QStringList texts(WidgetTile &tile)
{
    // Paints the tile directly, without waiting for the window to repaint.
    PaintRecorder recorder(tile.size());
    QPainter painter(&recorder);
    tile.paint(painter);
    painter.end();
    return recorder.texts();
}

} // namespace

// The real evolution-data-server, started by the private session bus the test runs on, with
// three to-dos in a temporary home; the three reminders tiles on a window of a real X server.
class RemindersLiveTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    // Qt Test runs this once before the tests and skips them if it fails.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        const QString data = m_home.filePath(u"data"_s);
        // Seen from 10:00:30, "Pay rent" is an hour late, "Call Ana" is due in 30 seconds, and
        // "Water plants" has only a date, tomorrow.
        writeFile(data + u"/evolution/tasks/system/tasks.ics"_s,
                  "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Halvorn//Test//EN\r\n"
                  "BEGIN:VTODO\r\nUID:rent@test\r\nDTSTAMP:20261201T000000Z\r\nSUMMARY:Pay rent\r\n"
                  "DUE:20261210T090000Z\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\n"
                  "BEGIN:VTODO\r\nUID:call@test\r\nDTSTAMP:20261201T000000Z\r\nSUMMARY:Call Ana\r\n"
                  "DUE:20261210T100100Z\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\n"
                  "BEGIN:VTODO\r\nUID:plants@test\r\nDTSTAMP:20261201T000000Z\r\nSUMMARY:Water plants\r\n"
                  "DUE;VALUE=DATE:20261211\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\n"
                  "END:VCALENDAR\r\n");

        // The services the bus starts on demand get the temporary home.
        qDBusRegisterMetaType<QMap<QString, QString>>();
        // The call takes a dictionary of strings, and Qt can send the map only because its type
        // was registered just before. It affects services started afterwards, not running ones.
        QDBusMessage update
            = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                             u"org.freedesktop.DBus"_s, u"UpdateActivationEnvironment"_s);
        // The XDG folders are set as well as HOME, since a value inherited for them would win over
        // it. The memory backend keeps settings off the disk.
        update << QVariant::fromValue(
            QMap<QString, QString> { { u"HOME"_s, m_home.path() },
                                     { u"XDG_DATA_HOME"_s, data },
                                     { u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s) },
                                     { u"XDG_CACHE_HOME"_s, m_home.filePath(u"cache"_s) },
                                     { u"GSETTINGS_BACKEND"_s, u"memory"_s } });
        // Blocks until the bus has answered, so the environment is in place before the first
        // calendar request.
        const QDBusMessage answer = QDBusConnection::sessionBus().call(update);
        QVERIFY2(answer.type() == QDBusMessage::ReplyMessage, qPrintable(answer.errorMessage()));
    }

    void tilesFollowTheTaskList()
    {
        // Declared before the test store, so it outlives the store that uses it through a pointer.
        DesktopCalendar backend;
        TestStore t;
        // The clock is moved by the difference between its own time and the start, whatever it
        // began with.
        t.clock.stepWallClock(std::chrono::milliseconds(t.clock.now().msecsTo(start)));
        t.environment.calendar = &backend;
        AppStore &store = t.create();
        // Clears the widgets the store begins with, so that positions 0, 1 and 2 below are the
        // three kinds in the order they are added.
        for (const DockWidget &widget : store.widgets()) {
            store.remove(widget.id);
        }
        for (const QString &kind : { u"remindersToday"_s, u"remindersNext"_s, u"remindersAgenda"_s }) {
            store.add(kind);
        }
        // Allows a full minute, because the service may first have to be started.
        QTRY_COMPARE_WITH_TIMEOUT(backend.access(CalendarBackend::Kind::reminders),
                                  CalendarBackend::Access::fullAccess, 60000);
        QSignalSpy published(&store, &AppStore::remindersChanged);
        store.loadReminders();
        QVERIFY(published.wait(20000));
        QCOMPARE(store.reminders().size(), 3);
        // The service names the list, so the name is read here and only required not to be empty.
        const QString list = store.reminders().first().listTitle;
        QVERIFY(!list.isEmpty());

        QWidget window;
        auto *row = new QHBoxLayout(&window);
        QList<WidgetTile *> tiles;
        for (const DockWidget &widget : store.widgets()) {
            auto *tile = new WidgetTile(widget, store, &window);
            tile->setFixedSize(180, 64);
            row->addWidget(tile);
            tiles.append(tile);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        WidgetTile &today = *tiles.at(0);
        WidgetTile &next = *tiles.at(1);
        WidgetTile &agenda = *tiles.at(2);
        // Tomorrow's "Water plants" is left out of today's count of 2, while the agenda below
        // counts all 3 and has rows for two.
        QCOMPARE(texts(today),
                 (QStringList { u"DUE TODAY"_s, u"2"_s, u"Pay rent"_s, u"Overdue"_s, u"Call Ana"_s }));
        QCOMPARE(texts(next), (QStringList { u"NEXT REMINDER"_s, u"Pay rent"_s, u"Overdue"_s, list }));
        QCOMPARE(texts(agenda),
                 (QStringList { u"REMINDERS"_s, u"3"_s, u"Pay rent"_s, u"Overdue"_s, u"Call Ana"_s }));

        // Completed in the agenda's panel: gone from every tile once the list is read again.
        WidgetPanel panel(store.widgets().at(2).id, store, std::nullopt);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QAbstractButton *complete = nullptr;
        // Takes the first button of that name; the texts expected after the click show that it
        // belongs to "Pay rent".
        for (QAbstractButton *button : panel.findChildren<QAbstractButton *>()) {
            if (button->accessibleName() == u"Complete reminder"_s) {
                complete = button;
                break;
            }
        }
        QVERIFY(complete);
        QTest::mouseClick(complete, Qt::LeftButton);
        // The completion travels to the service and back, hence the wait. The other two tiles are
        // then compared at once, as they draw from the same store.
        QTRY_COMPARE_WITH_TIMEOUT(texts(today), (QStringList { u"DUE TODAY"_s, u"Call Ana"_s }), 20000);
        QCOMPARE(texts(next), (QStringList { u"NEXT REMINDER"_s, u"Call Ana"_s, list }));
        QCOMPARE(texts(agenda), (QStringList { u"REMINDERS"_s, u"2"_s, u"Call Ana"_s, u"Water plants"_s }));

        // "Call Ana" is due at 10:01: not yet overdue at that minute, marked at the next.
        t.clock.advance(30s);
        // The clock reads exactly 10:01:00 here, and 10:02:00 after the next step. No waiting is
        // needed, as the tiles must have followed by the time advance() returns.
        QCOMPARE(texts(today), (QStringList { u"DUE TODAY"_s, u"Call Ana"_s }));
        t.clock.advance(60s);
        QCOMPARE(texts(today), (QStringList { u"DUE TODAY"_s, u"Call Ana"_s, u"Overdue"_s }));
        QCOMPARE(texts(next), (QStringList { u"NEXT REMINDER"_s, u"Call Ana"_s, u"Overdue"_s, list }));
    }
};

QTEST_MAIN(RemindersLiveTest)
#include "RemindersLiveTest.moc"
