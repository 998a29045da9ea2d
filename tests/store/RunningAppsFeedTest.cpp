#include "store/RunningAppsFeed.h"

#include "support/ManualClock.h"
#include "support/MemoryRunningApps.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Which of the desktop's running apps the docks list: everything but this program and its helper.
class RunningAppsFeedTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QGuiApplication::setDesktopFileName(u"halvorn"_s); }

    void leavesOnlyThisProgramOut_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("executable");
        QTest::addColumn<bool>("listed");

        // This test program stands in for the dock: its file is the one another copy runs.
        const QString ownProgram = QCoreApplication::applicationFilePath();
        QTest::newRow("another copy, its entry installed") << u"halvorn"_s << ownProgram << false;
        QTest::newRow("another copy, no entry installed") << QString() << ownProgram << false;
        QTest::newRow("another copy built elsewhere, no entry")
            << QString() << u"/opt/elsewhere/bin/"_s + QFileInfo(ownProgram).fileName() << false;
        // Its web helper's sign-in window is one of this program's windows, not another app's.
        QTest::newRow("this program's web helper")
            << QString() << QCoreApplication::applicationDirPath() + u"/halvorn-web-helper"_s << false;
        QTest::newRow("an app of another entry") << u"org.example.Viewer"_s << u"/usr/bin/viewer"_s << true;
        QTest::newRow("an entry of a similar name") << u"halvorn-helper"_s << u"/usr/bin/helper"_s << true;
        QTest::newRow("an app without an entry") << QString() << u"/usr/bin/xterm"_s << true;
        QTest::newRow("a window naming no process") << QString() << QString() << true;
        // The entry decides where there is one: a wrapper of this program's name runs another app.
        QTest::newRow("another entry, a program of this name")
            << u"org.example.Wrapped"_s << u"/usr/local/bin/"_s + QFileInfo(ownProgram).fileName() << true;
    }

    void leavesOnlyThisProgramOut()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, executable);
        QFETCH(bool, listed);

        RunningApp self;
        self.pid = static_cast<qint32>(::getpid());
        self.name = u"This copy"_s;
        self.executable = QCoreApplication::applicationFilePath();
        RunningApp app;
        app.pid = static_cast<qint32>(::getpid()) + 1;
        app.name = u"Other"_s;
        app.bundleIdentifier = identifier;
        app.executable = executable;
        MemoryRunningApps source;
        source.setApps({ self, app });
        ManualClock clock;
        RunningAppsFeed feed(&source, clock);
        feed.refresh();

        QList<qint32> shown;
        for (const RunningApp &running : feed.apps()) {
            shown.append(running.pid);
        }
        QCOMPARE(shown, listed ? QList<qint32> { app.pid } : QList<qint32> {});
    }
};

QTEST_GUILESS_MAIN(RunningAppsFeedTest)
#include "RunningAppsFeedTest.moc"
