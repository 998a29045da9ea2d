#include "services/routines/NativeProductivity.h"

#include <QSignalSpy>
#include <QTest>

// Mail and Notes are read only while the user connected the source, a widget of its family is
// shown and the app whose data the reader reads is running. No reader exists on this system
// yet, so the gate stays shut whatever runs.
class NativeProductivityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gatesStayShutWithoutAReader_data()
    {
        QTest::addColumn<QString>("app");
        QTest::newRow("the other system's mail app") << "com.apple.mail";
        QTest::newRow("the other system's notes app") << "com.apple.Notes";
        QTest::newRow("a Linux mail app") << "org.gnome.Evolution";
        QTest::newRow("nothing running") << "";
    }

    void gatesStayShutWithoutAReader()
    {
        QFETCH(QString, app);
        NativeProductivity productivity;
        QSignalSpy changed(&productivity, &NativeProductivity::changed);
        QList<RunningApp> running;
        if (!app.isEmpty()) {
            RunningApp runningApp;
            runningApp.pid = 7;
            runningApp.bundleIdentifier = app;
            running.append(runningApp);
        }
        productivity.connectWanted({ "mail", "notes" }, { "mail", "nativeNotes" }, running);
        QCOMPARE(changed.count(), 0);
        QVERIFY(productivity.errors().isEmpty());
    }
};

QTEST_GUILESS_MAIN(NativeProductivityTest)
#include "NativeProductivityTest.moc"
