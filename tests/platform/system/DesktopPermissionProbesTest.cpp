// What this desktop lets Halvorn do, asked of real parts: an X server with and without a window
// manager, a private sound server with and without a source, a stand-in settings program on
// PATH, and the calendar service's name owned on a private bus. Nothing is ever started for a
// question.

#include "platform/system/DesktopPermissionProbes.h"

#include "support/PrivatePulseServer.h"
#include "support/TakenSharedPool.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {

std::optional<bool> ask(DesktopPermissionProbes &probes, Permission permission)
{
    return QCoro::waitFor(probes.granted(permission));
}

// Asks, and puts the answer into `answer` whenever it comes.
QCoro::Task<> askInto(DesktopPermissionProbes &probes, Permission permission,
                      std::shared_ptr<std::optional<std::optional<bool>>> answer)
{
    *answer = co_await probes.granted(permission);
}

// Keeps a program running for as long as it lives.
class Running
{
public:
    Running(const QString &program, const QStringList &arguments)
    {
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(program, arguments);
        m_process.waitForStarted();
    }
    ~Running()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

private:
    QProcess m_process;
};

} // namespace

class DesktopPermissionProbesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Window control needs a window manager that offers full-screen state and window moves.
    void windowControlComesWithTheWindowManager()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under a bare X server");
        DesktopPermissionProbes probes;
        QCOMPARE(ask(probes, Permission::accessibility), std::optional<bool>(false));
        QCOMPARE(ask(probes, Permission::screenRecording), std::optional<bool>(true));

        Running openbox(u"openbox"_s, {});
        QTRY_COMPARE_WITH_TIMEOUT(ask(probes, Permission::accessibility), std::optional<bool>(true), 15000);
    }

    // An X server that stops answering keeps its probe waiting: probes take no thread of the
    // shared pool, and end while another task holds all of them.
    void probesNeedNoSharedThread()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under a bare X server");
        DesktopPermissionProbes probes;
        const TakenSharedPool taken;
        auto answer = std::make_shared<std::optional<std::optional<bool>>>();
        QCoro::Task<> asking = askInto(probes, Permission::screenRecording, answer);
        QTRY_VERIFY_WITH_TIMEOUT(answer->has_value(), 20000);
        QCOMPARE(**answer, std::optional<bool>(true));
    }

    void theMicrophoneNeedsASource()
    {
        PrivatePulseServer pulse;
        if (!pulse.available()) {
            QSKIP("pulseaudio is not installed");
        }
        QVERIFY(pulse.start());
        DesktopPermissionProbes probes;
        // A null sink's monitor is no microphone.
        QCOMPARE(ask(probes, Permission::microphone), std::optional<bool>(false));
        QVERIFY(pulse.pactl({ u"load-module"_s, u"module-null-source"_s }));
        QCOMPARE(ask(probes, Permission::microphone), std::optional<bool>(true));
    }

    void noSoundServerIsNoMicrophone()
    {
        QTemporaryDir folder;
        const QByteArray server = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:" + folder.filePath(u"nobody"_s).toLocal8Bit());
        DesktopPermissionProbes probes;
        QCOMPARE(ask(probes, Permission::microphone), std::optional<bool>(false));
        qputenv("PULSE_SERVER", server);
    }

    // The sound page of the desktop's settings program, by a fixed argument list.
    void openSettingsRunsTheDesktopsSoundPage()
    {
        QTemporaryDir folder;
        const QString record = folder.filePath(u"arguments"_s);
        const QString stub = folder.filePath(u"gnome-control-center"_s);
        QFile script(stub);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.toLocal8Bit() + ".part'\nmv '"
                     + record.toLocal8Bit() + ".part' '" + record.toLocal8Bit() + "'\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
        qputenv("PATH", folder.path().toLocal8Bit() + ':' + path);
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");

        DesktopPermissionProbes probes;
        QVERIFY(probes.canReveal(Permission::microphone));
        QVERIFY(!probes.canReveal(Permission::accessibility));
        QVERIFY(!probes.reveal(Permission::calendar));
        QVERIFY(probes.reveal(Permission::microphone));
        QTRY_VERIFY(QFile::exists(record));
        QFile written(record);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), "sound\n");

        qputenv("PATH", path);
        qputenv("XDG_CURRENT_DESKTOP", desktop);
    }

    // The private bus starts nothing on demand, so only an owner counts here.
    void calendarsFollowTheCalendarService()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());
        DesktopPermissionProbes probes(bus);
        QCOMPARE(ask(probes, Permission::calendar), std::optional<bool>(false));

        Running owner(u"/usr/bin/python3"_s,
                      { u"-m"_s, u"dbusmock"_s, DesktopPermissionProbes::calendarService(),
                        u"/org/gnome/evolution/dataserver/CalendarFactory"_s,
                        u"org.gnome.evolution.dataserver.CalendarFactory"_s });
        QTRY_VERIFY_WITH_TIMEOUT(
            bus.interface()->isServiceRegistered(DesktopPermissionProbes::calendarService()), 15000);
        QCOMPARE(ask(probes, Permission::calendar), std::optional<bool>(true));
        QCOMPARE(ask(probes, Permission::reminders), std::optional<bool>(true));
    }
};

QTEST_GUILESS_MAIN(DesktopPermissionProbesTest)
#include "DesktopPermissionProbesTest.moc"
