/*
 * Tests what the store does with the steps of a workflow, using an opener, an activator and a list
 * of running apps that only record or replay. init() fills a temporary folder with a document, a
 * folder, a script and two desktop entries, then points a new store at the recorders. A test calls
 * runWorkflow() and compares the recorded requests, the process ids it was asked to activate and
 * the store's error. The folder and the recorders live as long as the test object, so init()
 * clears the recorders, while the store is made anew.
 */
#include "platform/AppActivator.h"
#include "support/Files.h"
#include "support/MemoryRunningApps.h"
#include "support/RecordingOpener.h"
#include "support/TestStore.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Writes down the processes it is asked to activate and answers as told.
class RecordingActivator : public AppActivator
{
public:
    // Notes the process id before answering, so a refused activation is recorded as well.
    bool activate(qint32 pid) override
    {
        activated.append(pid);
        return succeeds;
    }

    QList<qint32> activated;
    // The answer given to the next activations; init() sets it back to true.
    bool succeeds = true;
};

// The apps share one name and differ in process id and entry, so a match made by name instead of
// by entry would activate the wrong one.
RunningApp workflowApp(qint32 pid, const QString &entry, bool terminated = false)
{
    RunningApp running;
    running.pid = pid;
    running.name = u"Viewer"_s;
    running.bundlePath = entry;
    running.terminated = terminated;
    return running;
}

} // namespace

class AppStoreWorkflowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void opensEveryStepInOrder();
    void opensNothingWhenStepsAreMissing_data();
    void opensNothingWhenStepsAreMissing();
    void bringsRunningAppsForward_data();
    void bringsRunningAppsForward();

private:
    // Gives the absolute path of a name inside the test's folder, whether or not it exists.
    QString path(const QString &name) const { return m_files.filePath(name); }

    QTemporaryDir m_files;
    RecordingOpener m_opener;
    RecordingActivator m_activator;
    MemoryRunningApps m_running;
    // Its environment points at the recorders above. Members are destroyed in reverse order, so
    // being last it goes before them.
    std::unique_ptr<TestStore> m_test;
};

void AppStoreWorkflowsTest::init()
{
    QVERIFY(m_files.isValid());
    // The recorders outlive a single row, so what an earlier one left behind would show up in this
    // one's comparison.
    m_opener.requests.clear();
    m_activator.activated.clear();
    m_activator.succeeds = true;
    m_running.setApps({});

    QVERIFY(QDir().mkpath(path(u"Projects"_s)));
    QVERIFY(writeFile(path(u"Notes.txt"_s), "notes"));
    QVERIFY(writeFile(path(u"tool.sh"_s), "#!/bin/sh\necho hi\n"));
    // The execute bit is what makes the script a program, which must be shown and not opened like
    // Notes.txt.
    QVERIFY(
        QFile::setPermissions(path(u"tool.sh"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Only entries of the application folders are launched; one that arrived in Downloads is
    // shown in its folder, whatever it claims to be.
    qputenv("XDG_DATA_HOME", m_files.path().toUtf8());
    // The entries installed on the machine stay out of sight: the data home is the test's folder,
    // which makes its "applications" folder count as installed, and the system path names a folder
    // that is not created here.
    qputenv("XDG_DATA_DIRS", path(u"system"_s).toUtf8());
    QVERIFY(writeFile(path(u"applications/Viewer.desktop"_s),
                      "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer\n"));
    QVERIFY(writeFile(path(u"Downloads/invoice.pdf.desktop"_s),
                      "[Desktop Entry]\nType=Application\nName=invoice.pdf\nExec=sh -c 'touch ran'\n"));

    m_test = std::make_unique<TestStore>();
    // The recorders go in before create(), so that the store is built with them in place.
    m_test->environment.opener = &m_opener;
    m_test->environment.activator = &m_activator;
    m_test->environment.runningApps = &m_running;
    m_test->create();
}

void AppStoreWorkflowsTest::cleanup()
{
    // Drops the store while the recorders it points to still exist.
    m_test.reset();
}

void AppStoreWorkflowsTest::opensEveryStepInOrder()
{
    AppStore &store = *m_test->store;
    // Set beforehand to show that a run without missing steps leaves the message alone.
    store.setError(u"An earlier message."_s);

    store.runWorkflow({});
    QVERIFY(m_opener.requests.isEmpty());

    // A program is shown in its folder, never run; an installed desktop entry is launched, any
    // other one only shown.
    QVERIFY(QFile::link(path(u"Projects"_s), path(u"Projects link"_s)));
    // Notes.txt is both first and last: a repeated step is opened again, not merged with the
    // earlier one. The link to a folder is treated as a folder but keeps its own path.
    store.runWorkflow({ path(u"Notes.txt"_s), path(u"Projects"_s), path(u"tool.sh"_s),
                        path(u"applications/Viewer.desktop"_s), path(u"Projects link"_s),
                        path(u"Downloads/invoice.pdf.desktop"_s), path(u"Notes.txt"_s) });

    QCOMPARE(m_opener.requests,
             (QStringList { u"openFile "_s + path(u"Notes.txt"_s), u"openFolder "_s + path(u"Projects"_s),
                            u"reveal "_s + path(u"tool.sh"_s),
                            u"launchEntry "_s + path(u"applications/Viewer.desktop"_s),
                            u"openFolder "_s + path(u"Projects link"_s),
                            u"reveal "_s + path(u"Downloads/invoice.pdf.desktop"_s),
                            u"openFile "_s + path(u"Notes.txt"_s) }));
    // The list of running apps is empty here, so the installed entry is launched without an
    // activation being tried.
    QVERIFY(m_activator.activated.isEmpty());
    QCOMPARE(store.error(), std::optional(u"An earlier message."_s));
}

void AppStoreWorkflowsTest::opensNothingWhenStepsAreMissing_data()
{
    QTest::addColumn<QStringList>("steps");
    // File names in the messages stand between the Unicode isolates U+2068 and U+2069, so that a
    // right-to-left name cannot reorder the sentence around it.
    QTest::addColumn<QString>("message");

    // "@" stands for the test's folder.
    QTest::newRow("one deleted step")
        << QStringList { u"@/Notes.txt"_s, u"@/Gone.txt"_s, u"@/Projects"_s }
        << u"\u201c\u2068Gone.txt\u2069\u201d isn't there any more, so this workflow didn't run."_s;
    // Only the missing steps are counted and listed, in workflow order; Viewer.desktop exists and
    // is left out.
    QTest::newRow("two deleted steps")
        << QStringList { u"@/A.desktop"_s, u"@/applications/Viewer.desktop"_s, u"@/Old Notes.txt"_s }
        << u"2 of this workflow's steps aren't there any more, so it didn't run: \u2068A.desktop\u2069, "_s
           u"\u2068Old Notes.txt\u2069"_s;
    QTest::newRow("home folder shorthand")
        << QStringList { u"~/Notes.txt"_s }
        << u"\u201c\u2068Notes.txt\u2069\u201d isn't there any more, so this workflow didn't run."_s;
    // A step is expected to be a file, so an address counts as missing and is named by its last
    // part, "board". The existing Notes.txt after it is not opened either.
    QTest::newRow("web address") << QStringList {
        u"https://example.com/board"_s, u"@/Notes.txt"_s
    } << u"\u201c\u2068board\u2069\u201d isn't there any more, so this workflow didn't run."_s;
    // Relative steps are not looked up in the dock's own working folder, which holds them.
    QTest::newRow("relative path") << QStringList {
        u"Notes.txt"_s
    } << u"\u201c\u2068Notes.txt\u2069\u201d isn't there any more, so this workflow didn't run."_s;
    // The trailing slash asks for a folder, so the existing file does not satisfy the step. The
    // message names it without the slash.
    QTest::newRow("file written as a folder")
        << QStringList { u"@/Notes.txt/"_s }
        << u"\u201c\u2068Notes.txt\u2069\u201d isn't there any more, so this workflow didn't run."_s;
}

void AppStoreWorkflowsTest::opensNothingWhenStepsAreMissing()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, message);

    for (QString &step : steps) {
        step.replace(u'@', m_files.path());
    }
    // Moving into the folder that holds Notes.txt makes the relative row meaningful, since a
    // lookup from the working folder would find it. The old folder is restored before the
    // comparisons, because a failing one leaves the function at once.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_files.path()));
    m_test->store->runWorkflow(steps);
    QVERIFY(QDir::setCurrent(previous));

    QCOMPARE(m_test->store->error(), std::optional(message));
    // The steps are checked before the first is opened, so an existing step ahead of a missing one
    // stays closed too.
    QVERIFY(m_opener.requests.isEmpty());
    QVERIFY(m_activator.activated.isEmpty());
}

void AppStoreWorkflowsTest::bringsRunningAppsForward_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QList<RunningApp>>("running");
    // "activates" is the answer the activator gives, "activated" the process ids it is asked for,
    // and "requests" what then reaches the opener.
    QTest::addColumn<bool>("activates");
    QTest::addColumn<QList<qint32>>("activated");
    QTest::addColumn<QStringList>("requests");

    // "@" stands for the test's folder.
    const QString entry = u"@/applications/Viewer.desktop"_s;
    const QString launch = u"launchEntry @/applications/Viewer.desktop"_s;
    // Process 7 comes first but belongs to another entry, so it must be passed over.
    QTest::newRow("running copy is activated")
        << entry << QList<RunningApp> { workflowApp(7, u"@/Other.desktop"_s), workflowApp(8, entry) } << true
        << QList<qint32> { 8 } << QStringList();
    // Both paths are cleaned before comparing: "/./Projects/../applications" and "//applications"
    // each become "/applications".
    QTest::newRow("redundant segments still match")
        << u"@/./Projects/../applications/Viewer.desktop"_s
        << QList<RunningApp> { workflowApp(8, u"@//applications/Viewer.desktop"_s) } << true
        << QList<qint32> { 8 } << QStringList();
    QTest::newRow("first of two copies")
        << entry << QList<RunningApp> { workflowApp(8, entry), workflowApp(9, entry) } << true
        << QList<qint32> { 8 } << QStringList();
    // Process 8 is still asked once; only its refusal leads to the launch.
    QTest::newRow("activation refused: launched") << entry << QList<RunningApp> { workflowApp(8, entry) }
                                                  << false << QList<qint32> { 8 } << QStringList { launch };
    // The first match decides even when it has terminated: process 9 is not tried in its place,
    // and nothing is launched.
    QTest::newRow("terminated copy: nothing happens")
        << entry << QList<RunningApp> { workflowApp(8, entry, true), workflowApp(9, entry) } << true
        << QList<qint32>() << QStringList();
    QTest::newRow("not running: launched")
        << entry << QList<RunningApp> { workflowApp(7, u"@/Other.desktop"_s) } << true << QList<qint32>()
        << QStringList { launch };
    // An empty entry path must not count as a match, so the step is launched as if nothing were
    // running.
    QTest::newRow("app without an entry never matches")
        << entry << QList<RunningApp> { workflowApp(7, QString()) } << true << QList<qint32>()
        << QStringList { launch };
    // A running app can only be matched by an installed entry; a downloaded one is only shown.
    QTest::newRow("entry from elsewhere: shown")
        << u"@/Downloads/invoice.pdf.desktop"_s
        << QList<RunningApp> { workflowApp(8, u"@/Downloads/invoice.pdf.desktop"_s) } << false
        << QList<qint32> { 8 } << QStringList { u"reveal @/Downloads/invoice.pdf.desktop"_s };
}

void AppStoreWorkflowsTest::bringsRunningAppsForward()
{
    QFETCH(QString, step);
    QFETCH(QList<RunningApp>, running);
    QFETCH(bool, activates);
    QFETCH(QList<qint32>, activated);
    QFETCH(QStringList, requests);

    step.replace(u'@', m_files.path());
    // Taken by reference, so that the placeholder is replaced in the list handed to the store and
    // not in a copy.
    for (RunningApp &each : running) {
        each.bundlePath.replace(u'@', m_files.path());
    }
    for (QString &request : requests) {
        request.replace(u'@', m_files.path());
    }
    m_running.setApps(running);
    m_activator.succeeds = activates;

    m_test->store->runWorkflow({ step });

    QCOMPARE(m_activator.activated, activated);
    QCOMPARE(m_opener.requests, requests);
    // Falling back to a launch, or doing nothing, is not reported as an error.
    QVERIFY(!m_test->store->error());
}

// Needs no display, as opening and activating are only recorded.
QTEST_GUILESS_MAIN(AppStoreWorkflowsTest)
#include "AppStoreWorkflowsTest.moc"
