/*
 * Runs the program with `--write-fixture-config` and a path, once where the file can be written
 * and once where its folder cannot be made. Success means a silent exit with 0 and a private file
 * that loads as the expected configuration; failure means exit code 1 and a last error line naming
 * the path.
 */
#include "model/configuration/DockConfiguration.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

class FixtureConfigTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheFixture()
    {
        QTemporaryDir dir;
        // The nested folder does not exist, so the program has to make it.
        const QString path = dir.filePath("nested/cfg.json");
        QProcess halvorn;
        // It needs no display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" }) {
            env.remove(name);
        }
        halvorn.setProcessEnvironment(env);
        halvorn.start(HALVORN_EXECUTABLE, { "--write-fixture-config", path });
        QVERIFY(halvorn.waitForFinished(30000));
        QCOMPARE(halvorn.exitStatus(), QProcess::NormalExit);
        QCOMPARE(halvorn.exitCode(), 0);
        QVERIFY(halvorn.readAllStandardOutput().isEmpty());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Loaded through the program's own model, so the checks do not depend on how the JSON is
        // laid out.
        DockConfiguration c = DockConfiguration::fromJson(file.readAll());
        c.validate();
        QVERIFY(c.onboardingComplete);
        QVERIFY(c.liveApps);
        QVERIFY(c.layout == DockLayout::fixed);
        QCOMPARE(c.position, QStringLiteral("bottom"));
        QCOMPARE(c.alignment, QStringLiteral("left"));
        QCOMPARE(c.profiles.size(), 1);
        QCOMPARE(c.profiles.first().name, QStringLiteral("Everyday"));
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask drops the file type bits, leaving the permissions: read and write for the
        // owner, nothing for others.
        QCOMPARE(info.st_mode & 0777, 0600u);
    }

    void reportsAFolderThatCannotBeMade()
    {
        QTemporaryDir dir;
        // A plain file stands where a folder is needed. That fails even for root, whom folder
        // permissions would not stop.
        QFile blocker(dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString path = dir.filePath("blocker/sub/cfg.json");
        QProcess halvorn;
        halvorn.start(HALVORN_EXECUTABLE, { "--write-fixture-config", path });
        QVERIFY(halvorn.waitForFinished(30000));
        QCOMPARE(halvorn.exitCode(), 1);
        QVERIFY(halvorn.readAllStandardOutput().isEmpty());
        // Qt may add warnings of its own; the program's line is whole and ends the output.
        const QString error = QString::fromUtf8(halvorn.readAllStandardError());
        QVERIFY(error.endsWith('\n'));
        const QStringList lines = error.split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.last().startsWith("could not write " + path + ": "), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(FixtureConfigTest)
#include "FixtureConfigTest.moc"
