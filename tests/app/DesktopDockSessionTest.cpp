/*
 * Runs the program with the replace layout and checks that it changes the settings of GNOME's dock
 * while its own dock shows, then restores them after SIGTERM. `initTestCase` prepares the schema
 * and starts dconf-service, which stays up until `cleanupTestCase`. The test, the service and the
 * program share one configuration folder, so the test reads the very values the program writes.
 */
#include "model/configuration/DockConfiguration.h"
#include "model/configuration/Persistence.h"
#include "services/handover/GnomeDockSchema.h"
#include "support/ProcessSignal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace GnomeDockSchema;

// The real program on GNOME: an X server with openbox, a private session bus with dconf, and
// Dash to Dock's settings from a schema compiled for the test.
class DesktopDockSessionTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_schemas;
    // Declared after the folders, so it is destroyed before they are removed.
    QProcess m_dconf;

    // Starts from the test's own environment, so the program inherits its display and session bus.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        env.insert("XDG_DATA_HOME", m_home.filePath("data"));
        env.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        env.insert("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
        env.remove("QT_QPA_PLATFORM");
        return env;
    }
    QString dataFolder() const { return m_home.filePath("data/Halvorn"); }

    // One entry for each visible window of that name, whichever process owns it. Skipping empty
    // parts makes no match a size of 0 instead of 1.
    static QStringList docks()
    {
        QProcess search;
        search.start("xdotool", { "search", "--onlyvisible", "--name", "^Halvorn Dock$" });
        search.waitForFinished(20000);
        return QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under an X server");
        QVERIFY2(qEnvironmentVariableIsSet("HALVORN_PRIVATE_BUS"), "run under with-session-bus.sh");
        // dconf keeps its database in the configuration folder: the program, dconf-service and
        // this test must all use the program's.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath("config")));
        install(m_schemas.path());
        m_dconf.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Inherits the test's environment, so XDG_CONFIG_HOME has to be set before this.
        m_dconf.start("/usr/libexec/dconf-service", {});
        QVERIFY(m_dconf.waitForStarted());
        // A started process may not have claimed its bus name yet.
        QTRY_VERIFY_WITH_TIMEOUT(
            QDBusConnection::sessionBus().interface()->isServiceRegistered("ca.desrt.dconf"), 15000);
    }

    void cleanupTestCase()
    {
        m_dconf.terminate();
        m_dconf.waitForFinished(10000);
    }

    void replaceHidesGnomesDockWhileItShowsAndQuittingPutsItBack()
    {
        setUserValues({ "dock-fixed=true", "intellihide=true", "show-delay=0.5" });
        // Read back instead of written out by hand, so the final comparison uses the same form and
        // order.
        const QStringList before = userValues();
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        configuration.layout = DockLayout::replace;
        QVERIFY(QDir().mkpath(dataFolder()));
        Persistence::save(configuration, dataFolder() + "/config.json");

        QProcess halvorn;
        halvorn.setProcessEnvironment(environment());
        halvorn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        halvorn.start(HALVORN_EXECUTABLE, {});
        QVERIFY(halvorn.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(docks().size(), 1, 20000);
        // Checked without a further wait: the settings must already be changed when the dock
        // shows. The three values set above are overridden, show-delay going from 0.5 to 1000.0,
        // and autohide and dock-position join them.
        QCOMPARE(userValues(),
                 QStringList({ "autohide=true", "dock-fixed=false", "dock-position=default",
                               "intellihide=false", "show-delay=1000.0" }));
        // Both recovery files exist only while the settings are replaced; the checks after
        // quitting want them gone.
        QVERIFY(QFile::exists(dataFolder() + "/native-dock-recovery.plist"));
        QVERIFY(QFile::exists(dataFolder() + "/desktop-dock-recovery.json"));
        // Nothing of our own stands in for GNOME's dock.
        QVERIFY(!QFile::exists(m_home.filePath("config/Halvorn/desktop-dock.plist")));

        signalProcess(halvorn.processId(), SIGTERM);
        QVERIFY(halvorn.waitForFinished(20000));
        QCOMPARE(halvorn.exitCode(), 0);
        // The whole list must match, so a key the program added has to be unset again, not merely
        // given its old value.
        QCOMPARE(userValues(), before);
        QVERIFY(!QFile::exists(dataFolder() + "/native-dock-recovery.plist"));
        QVERIFY(!QFile::exists(dataFolder() + "/desktop-dock-recovery.json"));
    }
};

QTEST_GUILESS_MAIN(DesktopDockSessionTest)
#include "DesktopDockSessionTest.moc"
