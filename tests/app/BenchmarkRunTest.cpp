#include "model/configuration/DockConfiguration.h"
#include "model/configuration/Persistence.h"
#include "support/TemporaryHome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>

// A benchmark started while the user's own copy runs in the same home: it runs beside it on its
// scenario and leaves the user's configuration alone.
class BenchmarkRunTest : public QObject
{
    Q_OBJECT

    static QStringList docksOf(qint64 pid)
    {
        QProcess search;
        search.start("xdotool", { "search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name",
                                  "^Halvorn Dock$" });
        search.waitForFinished(20000);
        return QString::fromLatin1(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    // The widest of a copy's dock windows.
    static int widthOf(const QStringList &windows)
    {
        int widest = 0;
        for (const QString &window : windows) {
            QProcess geometry;
            geometry.start("xdotool", { "getwindowgeometry", "--shell", window });
            geometry.waitForFinished(20000);
            for (const QByteArray &line : geometry.readAllStandardOutput().split('\n')) {
                if (line.startsWith("WIDTH=")) {
                    widest = std::max(widest, line.mid(6).toInt());
                }
            }
        }
        return widest;
    }

    static void end(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning) {
            return;
        }
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
        }
    }

private Q_SLOTS:
    void runsBesideTheUsersCopy()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under an X server");
        QTemporaryDir home;
        QProcessEnvironment environment = temporaryHomeEnvironment(home.path());
        QVERIFY(!environment.isEmpty());
        environment.remove("QT_QPA_PLATFORM");
        // The user's dock holds one widget, the scenario seven.
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        configuration.profiles.first().widgets = { configuration.profiles.first().widgets.at(4) };
        const QString userFile = home.filePath("data/Halvorn/config.json");
        Persistence::save(configuration, userFile);
        const auto digest = [&] {
            QFile file(userFile);
            return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                                  : QByteArray();
        };
        QProcess user;
        user.setProcessEnvironment(environment);
        user.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        user.start(HALVORN_EXECUTABLE, {});
        QVERIFY(user.waitForStarted(60000));
        QTRY_VERIFY_WITH_TIMEOUT(!docksOf(user.processId()).isEmpty(), 60000);
        // As the user's copy keeps it, whatever it wrote while starting.
        QTest::qWait(1000);
        const QByteArray before = digest();

        QProcess benchmark;
        benchmark.setProcessEnvironment(environment);
        benchmark.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        benchmark.start(HALVORN_EXECUTABLE, { "--benchmark", "30", "--benchmark-warmup", "1" });
        QVERIFY(benchmark.waitForStarted(60000));
        QTRY_VERIFY_WITH_TIMEOUT(!docksOf(benchmark.processId()).isEmpty(), 60000);
        QCOMPARE(user.state(), QProcess::Running);
        QCOMPARE(benchmark.state(), QProcess::Running);

        const QString scenario = QDir(home.filePath("run"))
                                     .filePath(QStringLiteral("Halvorn-benchmark-%1/config.json").arg(benchmark.processId()));
        QVERIFY2(QFile::exists(scenario), qPrintable(QDir(home.filePath("run")).entryList().join(" ") + " " + scenario));
        // The scenario's seven tiles make a dock far wider than the user's one.
        QTRY_VERIFY_WITH_TIMEOUT(widthOf(docksOf(benchmark.processId())) > widthOf(docksOf(user.processId())) + 300,
                                 30000);

        end(benchmark);
        QCOMPARE(digest(), before);
        end(user);
    }
};

QTEST_GUILESS_MAIN(BenchmarkRunTest)
#include "BenchmarkRunTest.moc"
