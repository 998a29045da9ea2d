#include "platform/dbus/AtSpiBus.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the accessibility bus's launcher and its switch.
class FakeLauncherStatus : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool IsEnabled READ isEnabled)

public:
    bool isEnabled() const { return true; }
};

} // namespace

// The desktop's accessibility switch, followed on a session bus of the test's own whose launcher
// can be started on demand, as a desktop's session bus has it.
class AtSpiBusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void followsTheSwitchWithoutStartingTheLauncher();

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};

void AtSpiBusTest::init()
{
    QVERIFY(m_folder.isValid());
    const QString services = m_folder.filePath(u"services"_s);
    QVERIFY(QDir().mkpath(services));
    // The launcher a start on demand would run leaves a mark and ends without serving.
    QFile service(services + u"/org.a11y.Bus.service"_s);
    QVERIFY(service.open(QIODevice::WriteOnly));
    service.write("[D-BUS Service]\nName=org.a11y.Bus\nExec=/bin/sh -c \"touch '"
                  + m_folder.filePath(u"started"_s).toUtf8() + "'\"\n");
    service.close();
    QFile config(m_folder.filePath(u"session.conf"_s));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=)" + m_folder.path().toUtf8() + R"(</listen>
  <auth>EXTERNAL</auth>
  <servicedir>)" + services.toUtf8() + R"(</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
    config.close();
    m_daemon.start(u"dbus-daemon"_s,
                   { u"--nofork"_s, u"--print-address=1"_s, u"--config-file"_s, config.fileName() });
    QVERIFY2(m_daemon.waitForStarted(), "dbus-daemon did not start");
    QTRY_VERIFY2_WITH_TIMEOUT(m_daemon.canReadLine(), "dbus-daemon printed no address", 30000);
    m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
}

void AtSpiBusTest::cleanup()
{
    QDBusConnection::disconnectFromBus(u"client"_s);
    QDBusConnection::disconnectFromBus(u"launcher"_s);
    m_daemon.terminate();
    m_daemon.waitForFinished();
}

void AtSpiBusTest::followsTheSwitchWithoutStartingTheLauncher()
{
    const QDBusConnection client = QDBusConnection::connectToBus(m_address, u"client"_s);
    QVERIFY(client.isConnected());
    AtSpiBus bus(client);
    // Answered after the bus has dealt with what the reader asked at its start.
    QVERIFY(!client.interface()->isServiceRegistered(u"org.a11y.Bus"_s));
    QVERIFY(!bus.isEnabled());

    // The desktop starts its launcher later, with the switch on.
    QDBusConnection launcher = QDBusConnection::connectToBus(m_address, u"launcher"_s);
    FakeLauncherStatus status;
    QVERIFY(launcher.registerObject(u"/org/a11y/bus"_s, &status, QDBusConnection::ExportAllProperties));
    QVERIFY(launcher.registerService(u"org.a11y.Bus"_s));
    QTRY_VERIFY_WITH_TIMEOUT(bus.isEnabled(), 30000);
    QVERIFY2(!QFile::exists(m_folder.filePath(u"started"_s)), "reading the switch started the launcher");
}

QTEST_GUILESS_MAIN(AtSpiBusTest)
#include "AtSpiBusTest.moc"
