#include "platform/dbus/AtSpiBus.h"
#include "services/windows/ZoomInspector.h"
#include "services/windows/ZoomMeetingService.h"
#include "support/MemoryRunningApps.h"
#include "support/ProcessSignal.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Generous for a loaded machine: one request of the tests' own reading may take this long, and
// a whole walk this long, so that only the walk's limits of windows and elements decide.
constexpr int patientRequestMs = 3000;
constexpr int patientWalkMs = 120000;

} // namespace

// Zoom's toolbar read over the desktop's real accessibility bus, from a Qt program that shows
// one, on a private session bus and X server.
class ZoomAtSpiTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void readsTheToolbar_data();
    void readsTheToolbar();
    void pressesAndReadsTheNewLabel();
    void aStoppedProgramEndsTheWalk();

private:
    // Starts the fixture and waits until its windows are on the bus.
    qint32 launch(const QString &which);

    std::unique_ptr<AtSpiBus> m_bus;
    std::unique_ptr<QProcess> m_fixture;
};

void ZoomAtSpiTest::initTestCase()
{
    m_bus = std::make_unique<AtSpiBus>(QDBusConnection::sessionBus(), patientRequestMs);
    QVERIFY(m_bus->open());
    m_bus->enable();
    QTRY_VERIFY_WITH_TIMEOUT(m_bus->isEnabled(), 30000);
}

void ZoomAtSpiTest::cleanup()
{
    if (m_fixture) {
        signalProcess(m_fixture->processId(), SIGCONT);
        m_fixture->kill();
        m_fixture->waitForFinished(30000);
        m_fixture.reset();
    }
}

qint32 ZoomAtSpiTest::launch(const QString &which)
{
    m_fixture = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    m_fixture->setProcessEnvironment(environment);
    m_fixture->start(QStringLiteral(HALVORN_ZOOM_FIXTURE), { u"--case"_s, which });
    if (!m_fixture->waitForStarted(30000)) {
        return 0;
    }
    const qint32 pid = qint32(m_fixture->processId());
    QElapsedTimer waited;
    waited.start();
    while (!m_fixture->readAllStandardOutput().contains("ready") && waited.elapsed() < 60000) {
        m_fixture->waitForReadyRead(1000);
    }
    // Its windows reach the bus a little after they show.
    const qsizetype expected = which == "eleven"_L1 ? 11 : 1;
    const std::unique_ptr<AccessibleTree> tree = m_bus->open();
    while (tree->windows(pid).size() < expected && waited.elapsed() < 60000) {
        QTest::qWait(200);
    }
    return pid;
}

void ZoomAtSpiTest::readsTheToolbar_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QStringList>("labels");
    const QStringList all { u"Mute"_s, u"Stop Video"_s, u"Share Screen"_s, u"Leave"_s };
    QTest::newRow("meeting") << u"meeting"_s << all;
    QTest::newRow("two mutes: no toolbar") << u"two-mutes"_s << QStringList();
    QTest::newRow("disabled and label mutes ignored") << u"ignored"_s << all;
    QTest::newRow("an 11th window is never read") << u"eleven"_s << QStringList();
    QTest::newRow("past 600 elements is never read") << u"deep"_s << QStringList();
}

void ZoomAtSpiTest::readsTheToolbar()
{
    QFETCH(QString, which);
    QFETCH(QStringList, labels);
    const qint32 pid = launch(which);
    QVERIFY(pid > 0);
    const std::unique_ptr<AccessibleTree> tree = m_bus->open();
    QVERIFY(tree);
    const ZoomInspection found = ZoomInspector::inspect(*tree, pid, nullptr, patientWalkMs);
    QStringList read;
    for (const auto &[action, control] : found.actions) {
        read.append(control.label);
    }
    QCOMPARE(read, labels);
    if (!labels.isEmpty()) {
        QCOMPARE(found.participants, std::optional(4));
        QCOMPARE(found.duration, std::optional(u"12:45"_s));
    }
}

void ZoomAtSpiTest::pressesAndReadsTheNewLabel()
{
    const qint32 pid = launch(u"meeting"_s);
    QVERIFY(pid > 0);
    MemoryRunningApps apps;
    RunningApp zoom;
    zoom.pid = pid;
    zoom.name = u"Zoom"_s;
    zoom.bundleIdentifier = u"Zoom"_s;
    apps.setApps({ zoom });
    ZoomMeetingService service(m_bus.get(), &apps);
    service.setWalkDeadline(patientWalkMs);
    service.setConnected(true);
    service.refresh();
    QTRY_VERIFY_WITH_TIMEOUT(!service.isLoading(), 60000);
    QCOMPARE(service.label(ZoomAction::microphone), std::optional(u"Mute"_s));
    QList<bool> loading;
    connect(&service, &ZoomMeetingService::changed, this, [&] {
        if (loading.isEmpty() || loading.constLast() != service.isLoading()) {
            loading.append(service.isLoading());
        }
    });
    service.perform(ZoomAction::microphone, u"Mute"_s);
    QTRY_VERIFY_WITH_TIMEOUT(loading.size() >= 4 && !service.isLoading(), 60000);
    QCOMPARE(loading.mid(0, 4), (QList<bool> { true, false, true, false }));
    // Qt's button answers a press a moment later; the heartbeat's next refresh reads it.
    QTRY_VERIFY_WITH_TIMEOUT((service.refresh(), service.label(ZoomAction::microphone) == u"Unmute"_s), 60000);
    QCOMPARE(service.error(), QString());
}

void ZoomAtSpiTest::aStoppedProgramEndsTheWalk()
{
    const qint32 pid = launch(u"meeting"_s);
    QVERIFY(pid > 0);
    MemoryRunningApps apps;
    RunningApp zoom;
    zoom.pid = pid;
    zoom.bundleIdentifier = u"Zoom"_s;
    apps.setApps({ zoom });
    // The program's own short wait per request, as the dock reads Zoom.
    AtSpiBus bus;
    QTRY_VERIFY_WITH_TIMEOUT(bus.isEnabled(), 30000);
    ZoomMeetingService service(&bus, &apps);
    service.setConnected(true);
    QVERIFY(signalProcess(pid, SIGSTOP));

    // The walk runs beside the event loop, which keeps turning.
    int turns = 0;
    QTimer beat;
    connect(&beat, &QTimer::timeout, this, [&turns] { ++turns; });
    beat.start(20);
    service.refresh();
    QVERIFY(service.isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(!service.isLoading(), 60000);
    QVERIFY(turns > 0);
    QVERIFY(service.actions().empty());
    QCOMPARE(service.error(), ZoomMeetingService::noToolbarMessage);
}

QTEST_MAIN(ZoomAtSpiTest)
#include "ZoomAtSpiTest.moc"
