/*
 * Clicks the rows and buttons of the app folder, open windows, applications and launcher panels
 * and reads what reached a recording opener and a scripted activator. OpenedApps puts both doubles
 * into the store's environment, adds one widget of the wanted kind and builds its panel. A test
 * then takes the section out of the panel, feeds running apps through the store and counts
 * closeRequested. The test of installed apps uses a DesktopOpener instead and looks for the file
 * the started program leaves behind.
 */
#include "ui/panels/sections/AppsSection.h"

#include "platform/AppActivator.h"
#include "platform/files/DesktopOpener.h"
#include "store/InstalledApps.h"
#include "support/Files.h"
#include "support/RecordingOpener.h"
#include "support/TestStore.h"
#include "ui/panels/InstalledAppRows.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/LauncherSection.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// An activator that answers as told and writes down whom it was asked for.
class ScriptedActivator : public AppActivator
{
public:
    // Pids in the order of the calls, refused ones included.
    QList<qint32> asked;
    bool answer = false;

    bool activate(qint32 pid) override
    {
        asked.append(pid);
        return answer;
    }
};

struct OpenedApps
{
    TestStore t;
    RecordingOpener opener;
    ScriptedActivator activator;
    AppStore *store = nullptr;
    // Declared last and so destroyed first, while the store and both doubles still exist.
    std::unique_ptr<WidgetPanel> panel;

    // The doubles go into the environment before create(), so the store is made with them in
    // place. Only the address of useOpener is kept: it has to outlive this object.
    explicit OpenedApps(const QString &kind, const QMap<QString, QString> &options = {},
                        Opener *useOpener = nullptr)
    {
        t.environment.opener = useOpener ? useOpener : &opener;
        t.environment.activator = &activator;
        store = &t.create();
        store->add(kind);
        // The options are merged into a copy of the widget just added. That copy goes back to the
        // store and on to the panel, so both work with the same options.
        DockWidget widget = store->widgets().constLast();
        widget.options.insert(options);
        store->update(widget);
        panel = std::make_unique<WidgetPanel>(widget.id, *store, widget);
    }

    // Section has to be the type that the widget's kind builds; for another type the cast gives
    // null and the assertion fails.
    template<typename Section>
    Section &section() const
    {
        auto *section = qobject_cast<Section *>(panel->content());
        Q_ASSERT(section);
        return *section;
    }
};

// The entry becomes bundlePath, which is what gets launched when activation is refused. Left out,
// the app has nothing to fall back on.
RunningApp app(qint32 pid, const QString &name, const QString &entry = {})
{
    RunningApp running;
    running.pid = pid;
    running.name = name;
    running.bundlePath = entry;
    return running;
}

// Keeps order and duplicates, so a comparison checks both.
QStringList rowNames(const QList<AppRow *> &rows)
{
    QStringList names;
    for (const AppRow *row : rows) {
        names.append(row->text());
    }
    return names;
}

} // namespace

class AppsSectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void appFolderListsChosenAndRunningApps()
    {
        QTemporaryDir folder;
        const QString entry = folder.filePath("org.example.Editor.desktop");
        QVERIFY(writeFile(entry, "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n"));
        // The option holds one path a line. A desktop entry's row shows its Name, here Editor, and
        // a plain path's row its file name, here tool.
        OpenedApps opened(u"appFolder"_s, { { u"paths"_s, entry + u"\n\n/usr/local/bin/tool\n"_s + entry } });
        // The panel already exists, so these rows come from a change in the store. Pid 42 has no
        // name and gets the text App.
        opened.store->apply({ app(41, u"Viewer"_s), app(42, QString()) });
        auto &section = opened.section<AppsSection>();
        QVERIFY(section.chooseButton());
        QCOMPARE(section.chooseButton()->text(), u"Choose applications…"_s);
        QCOMPARE(section.heading()->text(), u"RUNNING APPS"_s);
        // Blank lines give no row; a path twice gives two.
        QCOMPARE(rowNames(section.chosenRows()), (QStringList { u"Editor"_s, u"tool"_s, u"Editor"_s }));
        QCOMPARE(rowNames(section.runningRows()), (QStringList { u"Viewer"_s, u"App"_s }));

        // apply() replaces the running apps and does not add to them, so an empty list removes
        // both rows.
        opened.store->apply({});
        QVERIFY(section.runningRows().isEmpty());
    }

    void rowsOpenThroughTheOpenerAndClose()
    {
        QTemporaryDir folder;
        // Makes the folder the user's data directory, so that the entry lies in its applications
        // directory, where desktop entries are looked up.
        qputenv("XDG_DATA_HOME", folder.path().toUtf8());
        const QString entry = folder.filePath("applications/editor.desktop");
        QVERIFY(writeFile(entry, "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n"));
        const QString program = folder.filePath("tool");
        QVERIFY(writeFile(program, "#!/bin/sh\n"));
        // The owner's execute bit makes the file a program, the case that is revealed and not
        // opened.
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        OpenedApps opened(u"appFolder"_s,
                          { { u"paths"_s, entry + u'\n' + program + u"\n/gone/app.desktop"_s } });
        QSignalSpy closed(opened.panel.get(), &WidgetPanel::closeRequested);
        auto &section = opened.section<AppsSection>();
        opened.panel->show();

        for (AppRow *row : section.chosenRows()) {
            QTest::mouseClick(row, Qt::LeftButton);
        }
        // A desktop entry is launched, a bare program only shown; a path that is gone still closes.
        QCOMPARE(opened.opener.requests,
                 (QStringList { u"launchEntry "_s + entry, u"reveal "_s + program,
                                u"openFile /gone/app.desktop"_s }));
        QCOMPARE(closed.count(), 3);
    }

    void runningRowsBringAppsForward()
    {
        QTemporaryDir folder;
        qputenv("XDG_DATA_HOME", folder.path().toUtf8());
        const QString entry = folder.filePath("applications/viewer.desktop");
        QVERIFY(writeFile(entry, "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true\n"));
        OpenedApps opened(u"openWindows"_s);
        opened.store->apply({ app(41, u"Viewer"_s, entry), app(42, u"Bare"_s) });
        QSignalSpy closed(opened.panel.get(), &WidgetPanel::closeRequested);
        auto &section = opened.section<AppsSection>();
        // This kind has no choose button, and the section answers null for it.
        QVERIFY(!section.chooseButton());
        opened.panel->show();

        opened.activator.answer = true;
        QTest::mouseClick(section.runningRows().at(0), Qt::LeftButton);
        // An accepted activation ends the matter: the entry of pid 41 is not launched as well.
        QCOMPARE(opened.activator.asked, QList<qint32> { 41 });
        QVERIFY(opened.opener.requests.isEmpty());

        // Activation refused: the app's entry is launched instead; without an entry nothing more.
        opened.activator.answer = false;
        QTest::mouseClick(section.runningRows().at(0), Qt::LeftButton);
        QTest::mouseClick(section.runningRows().at(1), Qt::LeftButton);
        QCOMPARE(opened.opener.requests, QStringList { u"launchEntry "_s + entry });
        // One close for the accepted click and one for each of the two refused ones, even for pid
        // 42, where nothing could be launched.
        QCOMPARE(closed.count(), 3);

        // An app that has quit since its row was made only closes the panel.
        const RunningApp gone = app(43, u"Gone"_s);
        // Called directly because pid 43 was never given to the store and has no row. The
        // activator is not asked, so its count stays at the three clicks above.
        section.bring(gone);
        QCOMPARE(opened.activator.asked.size(), 3);
        QCOMPARE(closed.count(), 4);
    }

    void installedRowStartsItsEntry()
    {
        QTemporaryDir data;
        const QString marker = data.filePath("started");
        QVERIFY(writeFile(data.filePath("home/applications/org.example.Marker.desktop"),
                          "[Desktop Entry]\nType=Application\nName=Marker\nExec=touch " + marker.toUtf8()
                              + "\n"));
        qputenv("XDG_DATA_HOME", data.filePath("home").toUtf8());
        // This directory is never created, which keeps the machine's own applications out and
        // leaves exactly one entry to find.
        qputenv("XDG_DATA_DIRS", data.filePath("none").toUtf8());
        DesktopOpener desktop;
        OpenedApps opened(u"applications"_s, {}, &desktop);
        QSignalSpy closed(opened.panel.get(), &WidgetPanel::closeRequested);
        auto &section = opened.section<AppsSection>();
        QCOMPARE(section.heading()->text(), u"APPLICATIONS"_s);
        opened.panel->show();
        InstalledAppRows *rows = section.installedRows();
        QTRY_COMPARE(opened.store->installedApps().apps().size(), 1);
        // The store can know the app before the widget has a row for it, so both are waited for.
        // The click below needs row 0 to be under this very point.
        QTRY_VERIFY(rows->rowAt(QPoint(10, 10)) == 0);
        QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(10, 10));
        // touch runs in a process of its own, so its file may appear some time after the click.
        QTRY_VERIFY(QFile::exists(marker));
        QCOMPARE(closed.count(), 1);
    }

    void launcherOpensChosenApp()
    {
        // Without a path there is nothing to open: the open button exists but is hidden, and the
        // other button asks for a first choice.
        OpenedApps empty(u"appLauncher"_s, { { u"path"_s, QString() } });
        auto &chooser = empty.section<LauncherSection>();
        QCOMPARE(chooser.chooseButton()->text(), u"Choose an application…"_s);
        QVERIFY(chooser.openButton()->isHidden());

        OpenedApps chosen(u"appLauncher"_s, { { u"path"_s, u"/usr/local/bin/tool"_s } });
        QSignalSpy closed(chosen.panel.get(), &WidgetPanel::closeRequested);
        auto &launcher = chosen.section<LauncherSection>();
        // The label takes the last part of the path, so /usr/local/bin/tool gives Open tool.
        QCOMPARE(launcher.openButton()->text(), u"Open tool"_s);
        QCOMPARE(launcher.chooseButton()->text(), u"Choose another app…"_s);
        QTest::mouseClick(launcher.openButton(), Qt::LeftButton);
        QCOMPARE(chosen.opener.requests, QStringList { u"openFile /usr/local/bin/tool"_s });
        // The section only passes the click on: the panel stays open.
        QCOMPARE(closed.count(), 0);
    }
};

QTEST_MAIN(AppsSectionTest)
#include "AppsSectionTest.moc"
