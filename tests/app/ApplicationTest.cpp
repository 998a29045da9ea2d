#include "model/configuration/DockConfiguration.h"
#include "model/configuration/Persistence.h"
#include "services/handover/DockPreferences.h"
#include "support/ProcessSignal.h"
#include "support/TemporaryHome.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The real program in a temporary home, on the X server and session bus the test runs in.
class ApplicationTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    QProcessEnvironment m_environment;

    // The program runs on the test's X server, not offscreen.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = m_environment;
        env.remove("QT_QPA_PLATFORM");
        return env;
    }

    QString configPath() const { return m_home.filePath("data/Halvorn/config.json"); }
    QString socketPath() const { return m_home.filePath("run/com.brackenfold.Halvorn.socket"); }

    // The running copy's answer to one request line, empty when none came.
    QByteArray ask(const QByteArray &line) const
    {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (!socket.waitForConnected(2000)) {
            return {};
        }
        socket.write(line + '\n');
        while (!socket.canReadLine() && socket.waitForReadyRead(5000)) { }
        return socket.canReadLine() ? socket.readLine().trimmed() : QByteArray();
    }
    QJsonObject identity() const { return QJsonDocument::fromJson(ask("identity")).object(); }

    // Waits until no copy holds the lock any more: the process that held it has ended.
    void waitUntilNoCopyRuns() const
    {
        const int lock
            = ::open(QFile::encodeName(m_home.filePath("run/com.brackenfold.Halvorn.lock")).constData(),
                     O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(lock >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(::flock(lock, LOCK_EX | LOCK_NB) == 0, 20000);
        ::close(lock);
    }
    QString dockFolder() const { return m_home.filePath("config/Halvorn"); }

    // True while some process holds the single-instance lock.
    bool someCopyHoldsTheLock() const
    {
        const int lock
            = ::open(QFile::encodeName(m_home.filePath("run/com.brackenfold.Halvorn.lock")).constData(),
                     O_RDWR | O_CLOEXEC);
        if (lock < 0) {
            return false;
        }
        const bool held = ::flock(lock, LOCK_EX | LOCK_NB) != 0;
        ::close(lock);
        return held;
    }

    void startHalvorn(QProcess &process)
    {
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(HALVORN_EXECUTABLE, {});
        QVERIFY(process.waitForStarted());
    }

    static QString tool(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(20000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    static void waitUntil(const std::function<bool()> &condition, int timeout = 20000)
    {
        QTRY_VERIFY_WITH_TIMEOUT(condition(), timeout);
    }

    // The libraries of the running program among `names`, each given as the start of a file name.
    static QStringList mappedLibraries(qint64 pid, const QStringList &names)
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
        if (!maps.open(QIODevice::ReadOnly)) {
            return { "(maps unreadable)" };
        }
        QStringList found;
        for (const QByteArray &line : maps.readAll().split('\n')) {
            const QString file = QFileInfo(QString::fromUtf8(line.mid(line.indexOf('/')))).fileName();
            for (const QString &name : names) {
                if (file.startsWith(name) && !found.contains(file)) {
                    found.append(file);
                }
            }
        }
        return found;
    }

    // Names the calendar service holds on the session bus.
    static QStringList calendarServiceNames()
    {
        return QDBusConnection::sessionBus().interface()->registeredServiceNames().value().filter(
            "org.gnome.evolution.dataserver");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under an X server");
        // The desktop services the bus starts for the program (the calendar service) live in the
        // temporary home too.
        m_environment = temporaryHomeEnvironment(m_home.path());
        QVERIFY(!m_environment.isEmpty());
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
        signalProcess(first.processId(), SIGTERM);
        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QVERIFY(QFile::exists(configPath()));
        QVERIFY(!before.isEmpty());
    }

    void aSecondSignalDuringShutdownIsAbsorbed_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("count");
        QTest::newRow("a second SIGTERM 50 ms after the first") << 50 << 2;
        QTest::newRow("a SIGTERM every 5 ms until it ends") << 5 << 400;
    }
    void aSecondSignalDuringShutdownIsAbsorbed()
    {
        QFETCH(int, interval);
        QFETCH(int, count);
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        Persistence::save(configuration, configPath());
        QProcess halvorn;
        startHalvorn(halvorn);
        // The exit guards are in place once launching is done and the dock shows; a signal before
        // that ends the program as a signal does, which says nothing of the guards. A loaded
        // machine may take long to show it.
        waitUntil(
            [&] {
                return !tool("xdotool", { "search", "--onlyvisible", "--name", "^Halvorn Dock$" }).isEmpty();
            },
            60000);
        if (QTest::currentTestFailed()) {
            halvorn.kill();
            halvorn.waitForFinished();
            return;
        }

        // Only the save of the shutdown can bring the file back.
        QVERIFY(QFile::remove(configPath()));
        const pid_t pid = static_cast<pid_t>(halvorn.processId());
        for (int sent = 0; sent < count && halvorn.state() == QProcess::Running; ++sent) {
            signalProcess(pid, SIGTERM);
            halvorn.waitForFinished(interval);
        }
        QTRY_COMPARE_WITH_TIMEOUT(halvorn.state(), QProcess::NotRunning, 20000);
        QCOMPARE(halvorn.exitStatus(), QProcess::NormalExit);
        QCOMPARE(halvorn.exitCode(), 0);
        QVERIFY(QFile::exists(configPath()));
    }

    void aSessionBusThatNeverAnswersLeavesOneCopy()
    {
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        Persistence::save(configuration, configPath());
        // A bus that takes every connection and never says a word.
        QLocalServer bus;
        QVERIFY(bus.listen(m_home.filePath("silent-bus")));
        QList<QLocalSocket *> held;
        connect(&bus, &QLocalServer::newConnection, this, [&] {
            while (QLocalSocket *connection = bus.nextPendingConnection()) {
                held.append(connection);
            }
        });
        QProcessEnvironment env = environment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + bus.fullServerName());

        QProcess first;
        first.setProcessEnvironment(env);
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(HALVORN_EXECUTABLE, {});
        waitUntil([&] { return someCopyHoldsTheLock(); });

        QProcess second;
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(HALVORN_EXECUTABLE, {});
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 15000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // Waiting on the bus, it has not set up its exit guards.
        first.kill();
        QVERIFY(first.waitForFinished(20000));
        waitUntilNoCopyRuns();
    }

    void reopeningAReplacedCopyHandsOverToTheNewBuild()
    {
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        Persistence::save(configuration, configPath());
        // A build of its own, the launcher with the program library beside it, which can be
        // replaced while it runs.
        const QString program = m_home.filePath("bin/halvorn");
        const QString library = m_home.filePath("bin/libhalvorn-program.so");
        QVERIFY(QDir().mkpath(m_home.filePath("bin")));
        QVERIFY(QFile::copy(HALVORN_EXECUTABLE, program));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFile::copy(HALVORN_PROGRAM_LIBRARY, library));

        QProcess first;
        first.setProcessEnvironment(environment());
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(program, {});
        waitUntil([&] { return !identity().isEmpty(); });
        const QString firstFile = identity().value("inode").toString();

        // An update puts new files in their place.
        QVERIFY(QFile::copy(HALVORN_PROGRAM_LIBRARY, library + ".new"));
        QCOMPARE(
            ::rename(QFile::encodeName(library + ".new").constData(), QFile::encodeName(library).constData()),
            0);
        QVERIFY(QFile::copy(HALVORN_EXECUTABLE, program + ".new"));
        QVERIFY(
            QFile::setPermissions(program + ".new", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(
            ::rename(QFile::encodeName(program + ".new").constData(), QFile::encodeName(program).constData()),
            0);
        QCOMPARE(identity().value("replaced").toBool(), true);

        // Opened again, it starts the new build, which asks it to quit and takes its place.
        QCOMPARE(ask("activate"), QByteArray("ok"));
        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        waitUntil([&] {
            const QJsonObject now = identity();
            return !now.isEmpty() && now.value("inode").toString() != firstFile;
        });
        QCOMPARE(identity().value("replaced").toBool(), false);

        QCOMPARE(ask("quit"), QByteArray("ok"));
        waitUntilNoCopyRuns();
    }

    void aWaylandSessionRunsItThroughXWayland()
    {
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        Persistence::save(configuration, configPath());
        QProcessEnvironment env = environment();
        env.insert("XDG_SESSION_TYPE", "wayland");
        env.insert("WAYLAND_DISPLAY", "wayland-halvorn-test");
        env.insert("QT_QPA_PLATFORM", "wayland");
        QProcess halvorn;
        halvorn.setProcessEnvironment(env);
        halvorn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        halvorn.start(HALVORN_EXECUTABLE, {});
        waitUntil([&] { return !identity().isEmpty() || halvorn.state() == QProcess::NotRunning; });
        QCOMPARE(halvorn.state(), QProcess::Running);
        QCOMPARE(ask("quit"), QByteArray("ok"));
        QVERIFY(halvorn.waitForFinished(20000));
        QCOMPARE(halvorn.exitStatus(), QProcess::NormalExit);
        QCOMPARE(halvorn.exitCode(), 0);
    }

    // The dock runs through XWayland on its own account: a program it starts (here the new build
    // it hands over to, stood in for by a script) gets the session's environment.
    void programsItStartsGetTheSessionsEnvironment_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::newRow("Wayland session") << "wayland";
        QTest::newRow("none named") << QString();
    }

    void programsItStartsGetTheSessionsEnvironment()
    {
        QFETCH(QString, platform);
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        Persistence::save(configuration, configPath());
        const QString program = m_home.filePath("session-bin/halvorn");
        const QString library = m_home.filePath("session-bin/libhalvorn-program.so");
        QVERIFY(QDir().mkpath(m_home.filePath("session-bin")));
        QFile::remove(program);
        QFile::remove(library);
        QVERIFY(QFile::copy(HALVORN_EXECUTABLE, program));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFile::copy(HALVORN_PROGRAM_LIBRARY, library));

        QProcessEnvironment env = environment();
        if (!platform.isEmpty()) {
            env.insert("XDG_SESSION_TYPE", "wayland");
            env.insert("WAYLAND_DISPLAY", "wayland-halvorn-test");
            env.insert("QT_QPA_PLATFORM", platform);
        }
        QProcess halvorn;
        halvorn.setProcessEnvironment(env);
        halvorn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        halvorn.start(program, {});
        waitUntil([&] { return !identity().isEmpty() || halvorn.state() == QProcess::NotRunning; });
        QCOMPARE(halvorn.state(), QProcess::Running);

        const QString seen = m_home.filePath("session-bin/seen");
        QFile::remove(seen);
        const QString script = program + ".new";
        {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\nprintf '%s' \"${QT_QPA_PLATFORM-(unset)}\" > '" + QFile::encodeName(seen)
                       + ".part' && mv '" + QFile::encodeName(seen) + ".part' '" + QFile::encodeName(seen)
                       + "'\n");
        }
        QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(
            ::rename(QFile::encodeName(script).constData(), QFile::encodeName(program).constData()), 0);
        QCOMPARE(ask("activate"), QByteArray("ok"));
        waitUntil([&] { return QFileInfo::exists(seen); });
        QFile file(seen);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), platform.isEmpty() ? QStringLiteral("(unset)") : platform);

        QCOMPARE(ask("quit"), QByteArray("ok"));
        QVERIFY(halvorn.waitForFinished(20000));
        QCOMPARE(halvorn.exitCode(), 0);
    }

    void theFixtureConfigurationShowsOneDock()
    {
        QProcess writer;
        writer.setProcessEnvironment(environment());
        writer.start(HALVORN_EXECUTABLE, { "--write-fixture-config", configPath() });
        QVERIFY(writer.waitForFinished(20000));
        QCOMPARE(writer.exitCode(), 0);

        QProcess halvorn;
        startHalvorn(halvorn);
        QStringList docks;
        waitUntil([&] {
            docks = tool("xdotool", { "search", "--onlyvisible", "--name", "^Halvorn Dock$" })
                        .split('\n', Qt::SkipEmptyParts);
            return !docks.isEmpty();
        });
        QCOMPARE(docks.size(), 1);
        QVERIFY(tool("xprop", { "-id", docks.first(), "_NET_WM_WINDOW_TYPE" })
                    .contains("_NET_WM_WINDOW_TYPE_DOCK"));
        // The fixture keeps Reserve Dock Space off, so the dock takes no room from other windows.
        QVERIFY(!tool("xprop", { "-id", docks.first(), "_NET_WM_STRUT_PARTIAL" }).contains("CARDINAL"));
        signalProcess(halvorn.processId(), SIGTERM);
        QVERIFY(halvorn.waitForFinished(20000));
        QCOMPARE(halvorn.exitCode(), 0);
    }

    // A desktop made smaller than its monitor's mode turns the monitor's output off, and growing
    // it back leaves it off; the server still shows the whole desktop. A dock started meanwhile,
    // or while the desktop's size changes, shows at the bottom of the desktop as it ends up.
    void theDockShowsOnTheDesktopWhileNoOutputIsLit_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("whileStarting");
        QTest::addColumn<QStringList>("afterShown");
        QTest::addColumn<QSize>("desktop");

        const QStringList storm { "1024x768", "1280x800", "1024x768", "1280x800", "1024x768", "1280x800" };
        QTest::newRow("shrunk before the start")
            << QStringList { "1024x768" } << QStringList() << QStringList() << QSize(1024, 768);
        QTest::newRow("shrunk and grown before the start")
            << QStringList { "1024x768", "1280x800" } << QStringList() << QStringList() << QSize(1280, 800);
        QTest::newRow("resized while starting")
            << QStringList() << storm << QStringList() << QSize(1280, 800);
        QTest::newRow("grown after the dock showed")
            << QStringList { "1024x768" } << QStringList() << QStringList { "1280x800" } << QSize(1280, 800);
    }

    void theDockShowsOnTheDesktopWhileNoOutputIsLit()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, whileStarting);
        QFETCH(QStringList, afterShown);
        QFETCH(QSize, desktop);
        const auto resize = [](const QString &size) {
            // Refused for the lit output, which xrandr then leaves off.
            tool("xrandr", { "--fb", size });
        };
        const auto lightAgain = qScopeGuard([] {
            tool("xrandr", { "--fb", "1280x800", "--output", "screen", "--mode", "1280x800" });
        });
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        Persistence::save(configuration, configPath());
        for (const QString &size : before) {
            resize(size);
        }

        QProcess halvorn;
        startHalvorn(halvorn);
        for (const QString &size : whileStarting) {
            resize(size);
            QTest::qWait(200);
        }
        // The dock's window as the server has it: shown, centred at the bottom of the desktop.
        const auto placed = [&] {
            const QStringList docks
                = tool("xdotool", { "search", "--onlyvisible", "--name", "^Halvorn Dock$" })
                      .split('\n', Qt::SkipEmptyParts);
            if (docks.size() != 1) {
                return false;
            }
            QHash<QString, int> values;
            for (const QString &line : tool("xdotool", { "getwindowgeometry", "--shell", docks.first() })
                                           .split('\n', Qt::SkipEmptyParts)) {
                values.insert(line.section('=', 0, 0), line.section('=', 1).toInt());
            }
            const QRect window(values.value("X"), values.value("Y"), values.value("WIDTH"),
                               values.value("HEIGHT"));
            return window.width() > 100 && window.height() > 50
                && std::abs(2 * window.x() + window.width() - desktop.width()) <= 1
                && window.bottom() < desktop.height() && window.bottom() >= desktop.height() - 20;
        };
        if (!afterShown.isEmpty()) {
            waitUntil([&] {
                return !tool("xdotool", { "search", "--onlyvisible", "--name", "^Halvorn Dock$" }).isEmpty();
            });
            if (QTest::currentTestFailed()) {
                return;
            }
            for (const QString &size : afterShown) {
                resize(size);
            }
        }
        waitUntil(placed);
        signalProcess(halvorn.processId(), SIGTERM);
        QVERIFY(halvorn.waitForFinished(20000));
        QCOMPARE(halvorn.exitCode(), 0);
    }

    // The large libraries (calendar service client, media framework and encoder, HEIC decoder,
    // the sound server's client with the sound file codecs behind it, GIO's settings, the
    // keyring's client, the update archive's reader and the signature check's libcrypto) are
    // loaded only for the views and work that need them, the web engine never, and the calendar
    // service is not started for a dock that shows no calendar.
    void loadsTheCalendarOnlyForACalendarWidget()
    {
        const QStringList heavy { "libhalvorn_",    "libavcodec",       "libavformat", "libavutil",
                                  "libswresample",  "libQt6Multimedia", "libecal",     "libebook",
                                  "libedataserver", "libcamel",         "libheif",     "libQt6WebEngine",
                                  "libpulse",       "libsndfile",       "libFLAC",     "libvorbis",
                                  "libopus",        "libmpg123",        "libmp3lame",  "libgio-2.0",
                                  "libsecret-1",    "libarchive",       "libcrypto" };
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        Persistence::save(configuration, configPath());
        QVERIFY(calendarServiceNames().isEmpty());

        QProcess idle;
        startHalvorn(idle);
        waitUntil([&] {
            return !tool("xdotool", { "search", "--onlyvisible", "--name", "^Halvorn Dock$" }).isEmpty();
        });
        // Start-up work (the first refreshes, the first paints) has had its chance to load things.
        QTest::qWait(2000);
        QCOMPARE(mappedLibraries(idle.processId(), heavy), QStringList());
        QCOMPARE(calendarServiceNames(), QStringList());
        signalProcess(idle.processId(), SIGTERM);
        QVERIFY(idle.waitForFinished(20000));

        configuration.profiles.first().widgets.append(
            DockWidget { QUuid::createUuid(), "calendarNextEvent", {}, {} });
        Persistence::save(configuration, configPath());
        QProcess showing;
        startHalvorn(showing);
        waitUntil([&] {
            return mappedLibraries(showing.processId(), { "libhalvorn_calendar", "libecal" }).size() == 2;
        });
        waitUntil([&] { return !calendarServiceNames().isEmpty(); });
        // Only what the calendar needs.
        QCOMPARE(mappedLibraries(showing.processId(), { "libavcodec", "libQt6Multimedia", "libheif" }),
                 QStringList());
        signalProcess(showing.processId(), SIGTERM);
        QVERIFY(showing.waitForFinished(20000));
        QCOMPARE(showing.exitCode(), 0);
    }

    // A session whose XDG_DATA_DIRS leads to no GSettings schemas: GLib ends a process that makes a
    // settings object of a schema it cannot find, which the calendar service's client does. The
    // calendar, reminders and memos are shown all the same, and the program ends as asked.
    void runsWhereNoSettingsSchemaIsInstalled()
    {
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        configuration.nativeConnections = QStringList { "notes" };
        for (const char *kind : { "calendarNextEvent", "remindersToday", "notesLatest" }) {
            configuration.profiles.first().widgets.append(DockWidget { QUuid::createUuid(), kind, {}, {} });
        }
        Persistence::save(configuration, configPath());
        QVERIFY(QDir(m_home.path()).mkpath("share"));
        QProcessEnvironment schemaless = environment();
        schemaless.insert("XDG_DATA_DIRS", m_home.filePath("share"));
        schemaless.remove("GSETTINGS_SCHEMA_DIR");

        QProcess halvorn;
        halvorn.setProcessEnvironment(schemaless);
        halvorn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        halvorn.start(HALVORN_EXECUTABLE, {});
        QVERIFY(halvorn.waitForStarted());
        waitUntil([&] {
            return halvorn.state() != QProcess::Running
                || mappedLibraries(halvorn.processId(), { "libhalvorn_calendar", "libecal" }).size() == 2;
        });
        // The registry would be made off the main thread right after the module loaded.
        QTest::qWait(3000);
        QCOMPARE(halvorn.state(), QProcess::Running);
        signalProcess(halvorn.processId(), SIGTERM);
        QVERIFY(halvorn.waitForFinished(20000));
        QCOMPARE(halvorn.exitStatus(), QProcess::NormalExit);
        QCOMPARE(halvorn.exitCode(), 0);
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
        signalProcess(crashing.processId(), SIGKILL);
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
        signalProcess(next.processId(), SIGTERM);
        QVERIFY(next.waitForFinished(20000));
        QCOMPARE(next.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(ApplicationTest)
#include "ApplicationTest.moc"
