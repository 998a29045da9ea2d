#include "model/configuration/DockConfiguration.h"
#include "model/configuration/Persistence.h"
#include "model/configuration/WidgetOption.h"
#include "support/Files.h"
#include "support/HeldFolder.h"
#include "support/Pictures.h"
#include "support/ProcessSignal.h"
#include "support/RunningDock.h"
#include "support/SpaceFixtures.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <csignal>

using namespace Qt::StringLiterals;

// The real program quit by a signal while its work is under way: readings of services that
// never answer, a keyring call, a folder read and a Space file read. Run under the sanitizers
// too (CONTRIBUTING.md), where a thread or a session outliving the application object shows.
class QuitTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    // Takes the program's connections and never answers on them, so its readings stay in flight.
    QTcpServer m_silent;
    QList<QTcpSocket *> m_held;

    QString configPath() const { return m_home.filePath(u"data/Halvorn/config.json"_s); }

    // A Space of pictures of noise, which take their time to check.
    QString writeSpace() const
    {
        QJsonArray images;
        for (int index = 0; index < 6; ++index) {
            QImage noise(900, 700, QImage::Format_RGB32);
            for (int y = 0; y < noise.height(); ++y) {
                auto *line = reinterpret_cast<quint32 *>(noise.scanLine(y));
                QRandomGenerator::global()->fillRange(line, noise.width());
            }
            images.append(SpaceFixtures::image(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                               Pictures::png(noise)));
        }
        const QString path = m_home.filePath(u"Work.halvornspace"_s);
        writeFile(path, SpaceFixtures::bytes(SpaceFixtures::space(u"Work"_s, {}, images)));
        return path;
    }

    // Services on the silent server and a folder of activity.
    DockConfiguration busyConfiguration() const
    {
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        QList<DockWidget> &widgets = configuration.profiles.first().widgets;
        for (int index = 0; index < 6; ++index) {
            const QString endpoint = u"https://127.0.0.1:%1/metric/%2"_s.arg(m_silent.serverPort()).arg(index);
            widgets.append(DockWidget { QUuid::createUuid(), u"analyticsGitHub"_s, {},
                                        { { WidgetOption::endpoint, endpoint }, { WidgetOption::field, u"value"_s } } });
        }
        const QString history = m_home.filePath(u"claude-history"_s);
        for (int index = 0; index < 40; ++index) {
            writeFile(QDir(history).filePath(u"session-%1.jsonl"_s.arg(index)),
                      QByteArray(R"({"type":"user","timestamp":"2026-12-15T10:00:00Z"})" "\n").repeated(200));
        }
        widgets.append(DockWidget { QUuid::createUuid(), u"analyticsClaudeCodeStatus"_s, {},
                                    { { WidgetOption::connectionMode, ConnectionMode::claudeActivity },
                                      { WidgetOption::historyDirectory, history } } });
        return configuration;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under an X server");
        m_environment = temporaryHomeEnvironment(m_home.path());
        QVERIFY(!m_environment.isEmpty());
        m_environment.remove(u"QT_QPA_PLATFORM"_s);
        QVERIFY(m_silent.listen(QHostAddress::LocalHost));
    }

    void aSignalWhileWorkIsUnderWayEndsCleanlyAndSaves()
    {
        const DockConfiguration configuration = busyConfiguration();
        Persistence::save(configuration, configPath());
        QProcess halvorn;
        halvorn.setProcessEnvironment(m_environment);
        halvorn.start(HALVORN_EXECUTABLE, { writeSpace() });
        QVERIFY(halvorn.waitForStarted());

        // The refresh has sent its readings: the first has reached the server, the others wait
        // behind it for the connection.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                while (m_silent.hasPendingConnections()) {
                    m_held.append(m_silent.nextPendingConnection());
                }
                return !m_held.isEmpty() || halvorn.state() != QProcess::Running;
            }(),
            120000);
        QCOMPARE(halvorn.state(), QProcess::Running);

        // Only the save of the quit can bring the file back.
        QVERIFY(QFile::remove(configPath()));
        signalProcess(halvorn.processId(), SIGTERM);
        QVERIFY(halvorn.waitForFinished(120000));
        const QString errors = QString::fromUtf8(halvorn.readAllStandardError());
        QVERIFY2(halvorn.exitStatus() == QProcess::NormalExit && halvorn.exitCode() == 0, qPrintable(errors));
        QVERIFY2(QFile::exists(configPath()), qPrintable(errors));
        QCOMPARE(DockConfiguration::fromJson(readFile(configPath())).profiles.first().widgets.size(),
                 configuration.profiles.first().widgets.size());
        for (const char *finding : { "QObject::connect", "AddressSanitizer", "runtime error:", "did not end in time" }) {
            QVERIFY2(!errors.contains(QLatin1String(finding)), qPrintable(errors));
        }
        qDeleteAll(m_held);
        m_held.clear();
    }

    // The settings saved at quit go to a disk that stops answering: the program still ends, and
    // the write it gave up on is swept at the next start.
    void aDiskThatHangsDoesNotHoldTheQuit()
    {
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        Persistence::save(configuration, configPath());
        RunningDock dock(m_environment);
        QVERIFY(dock.started());
        QVERIFY(!RunningDock::settledWindow().isEmpty());

        const QString folder = QFileInfo(configPath()).absolutePath();
        {
            HeldFolder disk(folder, std::chrono::seconds(60));
            if (!disk.holding()) {
                QSKIP("the kernel does not let this process hold a folder's files (needs CAP_SYS_ADMIN)");
            }
            QVERIFY(dock.endsOnSigterm(60000));
            QVERIFY(!disk.fired());
            QCOMPARE(disk.waiting(), 1);
        }
        QVERIFY(DockConfiguration::fromJson(readFile(configPath())).onboardingComplete);

        RunningDock again(m_environment);
        QVERIFY(again.started());
        QVERIFY(!RunningDock::settledWindow().isEmpty());
        QCOMPARE(QDir(folder).entryList(QDir::Hidden | QDir::Files).filter(u"config.json."_s), QStringList());
    }
};

QTEST_GUILESS_MAIN(QuitTest)
#include "QuitTest.moc"
