#include "dock/DockPreferences.h"
#include "model/DockConfiguration.h"
#include "model/Persistence.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

// The real program in a temporary home, on the X server and session bus the test runs in.
class ApplicationTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        env.insert("XDG_DATA_HOME", m_home.filePath("data"));
        env.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", m_home.filePath("run"));
        env.remove("QT_QPA_PLATFORM");
        return env;
    }

    QString configPath() const { return m_home.filePath("data/Halvorn/config.json"); }
    QString dockFolder() const { return m_home.filePath("config/Halvorn"); }

    void startHalvorn(QProcess &process)
    {
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(HALVORN_EXECUTABLE, {});
        QVERIFY(process.waitForStarted());
    }

    static void waitUntil(const std::function<bool()> &condition)
    {
        QTRY_VERIFY_WITH_TIMEOUT(condition(), 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under an X server");
        QDir(m_home.path()).mkpath("run");
        QFile::setPermissions(m_home.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void oneCopyRunsAndTerminationSaves()
    {
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        Persistence::save(configuration, configPath());
        const QByteArray before = [&] {
            QFile f(configPath());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();

        QProcess first;
        startHalvorn(first);
        QVERIFY(!first.waitForFinished(3000)); // stays up

        QProcess second;
        startHalvorn(second);
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // Remove the file: only the final save of the termination path can bring it back.
        QFile::remove(configPath());
        ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QVERIFY(QFile::exists(configPath()));
        QVERIFY(!before.isEmpty());
    }

    void crashWhileHoldingTheSystemDockIsRecoveredAtNextStart()
    {
        {
            DockPreferences preferences(dockFolder());
            preferences.write("autohide", false);
            preferences.write("autohide-delay", 0.5);
            QVERIFY(preferences.synchronize());
        }
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        configuration.layout = DockLayout::replace;
        Persistence::save(configuration, configPath());
        const QString recoveryFile = m_home.filePath("data/Halvorn/native-dock-recovery.plist");

        QProcess crashing;
        startHalvorn(crashing);
        waitUntil([&] { return QFile::exists(recoveryFile); });
        waitUntil([&] { return DockPreferences(dockFolder()).read("autohide") == QVariant(true); });
        ::kill(static_cast<pid_t>(crashing.processId()), SIGKILL);
        QVERIFY(crashing.waitForFinished(20000));
        QVERIFY(QFile::exists(recoveryFile));

        configuration.layout = DockLayout::fixed;
        Persistence::save(configuration, configPath());
        QProcess next;
        startHalvorn(next);
        waitUntil([&] { return !QFile::exists(recoveryFile); });
        DockPreferences preferences(dockFolder());
        QCOMPARE(preferences.read("autohide"), QVariant(false));
        QCOMPARE(preferences.read("autohide-delay").value_or(QVariant()).toDouble(), 0.5);
        ::kill(static_cast<pid_t>(next.processId()), SIGTERM);
        QVERIFY(next.waitForFinished(20000));
        QCOMPARE(next.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(ApplicationTest)
#include "ApplicationTest.moc"
