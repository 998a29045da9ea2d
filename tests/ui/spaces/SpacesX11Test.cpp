#include "model/configuration/DockConfiguration.h"
#include "model/configuration/Persistence.h"
#include "support/Files.h"
#include "support/RunningDock.h"
#include "support/SpaceFixtures.h"
#include "support/TemporaryHome.h"
#include "support/XTools.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The whole program on an X server with a window manager: Space files named on the command line
// go to the copy already running.
class SpacesX11Test : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QApplication::platformName() == u"xcb"_s, "run on X11 (tests/support/with-x.sh)");
        QVERIFY(m_home.isValid());
    }

    // `halvorn a.halvornspace b.halvornspace` shows a in the running copy's Spaces window, where
    // Return applies it.
    void theRunningCopyPreviewsTheFirstFile()
    {
        const QString data = m_home.filePath(u"data"_s);
        const QString configFile = data + u"/Halvorn/config.json"_s;
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        Persistence::save(configuration, configFile);
        const QString a = m_home.filePath(u"a.halvornspace"_s);
        const QString b = m_home.filePath(u"b.halvornspace"_s);
        QVERIFY(writeFile(a, SpaceFixtures::bytes(SpaceFixtures::space(u"From A"_s))));
        QVERIFY(writeFile(b, SpaceFixtures::bytes(SpaceFixtures::space(u"From B"_s))));

        const QProcessEnvironment env = temporaryHomeEnvironment(m_home.path());
        QVERIFY(!env.isEmpty());
        RunningDock halvorn(env);
        QVERIFY(halvorn.started());
        QVERIFY(!RunningDock::settledWindow().isEmpty());

        QProcess second;
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(QStringLiteral(HALVORN_EXECUTABLE), { a, b });
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);

        QTRY_VERIFY_WITH_TIMEOUT(!XTools::windowNamed(u"Spaces"_s).isEmpty(), 20000);
        // The check runs off the main thread; Return applies once it has shown the preview.
        const auto profileNames = [&configFile] {
            QStringList names;
            for (const DockProfile &profile : DockConfiguration::fromJson(readFile(configFile)).profiles) {
                names.append(profile.name);
            }
            return names;
        };
        // Return is pressed again until the preview is there to take it, each time once the window
        // manager says the window is the active one.
        const QDeadlineTimer deadline(60000);
        while (!profileNames().contains(u"From A"_s) && !deadline.hasExpired()) {
            XTools::run(u"xdotool"_s, { u"search"_s, u"--name"_s, u"^Spaces$"_s, u"windowactivate"_s });
            if (QTest::qWaitFor([] { return XTools::activeWindowName() == u"Spaces"_s; }, 5000)) {
                XTools::run(u"xdotool"_s, { u"key"_s, u"Return"_s });
                (void)QTest::qWaitFor([&] { return profileNames().contains(u"From A"_s); }, 2000);
            }
        }
        QVERIFY2(profileNames().contains(u"From A"_s),
                 qPrintable(u"profiles saved: %1; active window: %2"_s.arg(profileNames().join(u", "_s),
                                                                           XTools::activeWindowName())));
        QVERIFY(!profileNames().contains(u"From B"_s));
    }
};

QTEST_MAIN(SpacesX11Test)
#include "SpacesX11Test.moc"
