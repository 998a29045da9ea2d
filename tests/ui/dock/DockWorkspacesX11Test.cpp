#include "model/catalog/Catalog.h"
#include "model/configuration/DockConfiguration.h"
#include "model/configuration/Persistence.h"
#include "model/dock/DockMetrics.h"
#include "model/windows/PinnedWindow.h"
#include "support/Files.h"
#include "support/RunningDock.h"
#include "support/ScreenReader.h"
#include "support/TemporaryHome.h"
#include "support/XTools.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using XTools::run;
using XTools::windowNamed;

// The pinned window and the other one, each of an app of its own that the desktop knows.
const QString pinnedTitle = u"Quarterly Plan"_s;
const QString otherTitle = u"Packing List"_s;

// What a screen reader finds of the program's buttons named `name`, through the desktop's
// accessibility bus: one line a button, "enabled" or "disabled". With `press` it presses the
// first one found.
const char *const buttonReader = R"(
import sys
import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi

pid, name, press = int(sys.argv[1]), sys.argv[2], len(sys.argv) > 3
found = []

def walk(node, depth):
    if node is None or depth > 30:
        return
    if node.get_role() == Atspi.Role.PUSH_BUTTON and node.get_name() == name:
        found.append(node)
        enabled = node.get_state_set().contains(Atspi.StateType.ENABLED)
        print('enabled' if enabled else 'disabled', flush=True)
    for index in range(node.get_child_count()):
        walk(node.get_child_at_index(index), depth + 1)

desktop = Atspi.get_desktop(0)
for index in range(desktop.get_child_count()):
    application = desktop.get_child_at_index(index)
    if application is not None and application.get_process_id() == pid:
        walk(application, 0)
if press and found:
    found[0].get_action_iface().do_action(0)
)";

// The program's buttons of that name as the reader found them; presses the first one when asked.
QStringList workspaceButtons(qint64 pid, const QString &name, bool press = false)
{
    QStringList arguments { QString::number(pid), name };
    if (press) {
        arguments.append(u"press"_s);
    }
    return ScreenReader::run(buttonReader, arguments);
}

// Reads the buttons until they are as expected or the time is up (each reading takes a while, so
// the time counts them too); what was read last.
QStringList buttonsOnceThey(qint64 pid, const QString &name, const QStringList &expected,
                            int milliseconds = 20000)
{
    const QDeadlineTimer deadline(milliseconds);
    QStringList seen = workspaceButtons(pid, name);
    while (seen != expected && !deadline.hasExpired()) {
        QTest::qWait(200);
        seen = workspaceButtons(pid, name);
    }
    return seen;
}

QString workspaceDockId()
{
    return run(u"xdotool"_s, { u"search"_s, u"--name"_s, u"^Halvorn Dock$"_s }).section(u'\n', 0, 0);
}

QString workspaceDesktops(const QString &id)
{
    return run(u"xprop"_s, { u"-id"_s, id, u"_NET_WM_DESKTOP"_s }).trimmed();
}

bool workspaceViewable(const QString &id)
{
    return run(u"xwininfo"_s, { u"-id"_s, id }).contains(u"Map State: IsViewable"_s);
}

QString currentWorkspace()
{
    return run(u"xprop"_s, { u"-root"_s, u"_NET_CURRENT_DESKTOP"_s }).trimmed();
}

void switchWorkspace(int workspace)
{
    run(u"wmctrl"_s, { u"-s"_s, QString::number(workspace) });
}

const QString everyWorkspace = u"_NET_WM_DESKTOP(CARDINAL) = 4294967295"_s;

// A window of the test's, mapped by the test window program until it goes.
class WorkspaceWindow
{
public:
    WorkspaceWindow(const QString &app, const QString &title)
    {
        m_process.start(QStringLiteral(HALVORN_X11_TEST_WINDOW),
                        { u"--instance"_s, app, u"--class"_s, app, u"--title"_s, title });
    }
    ~WorkspaceWindow()
    {
        m_process.terminate();
        m_process.waitForFinished();
    }
    WorkspaceWindow(const WorkspaceWindow &) = delete;
    WorkspaceWindow &operator=(const WorkspaceWindow &) = delete;

private:
    QProcess m_process;
};

} // namespace

// The whole program under a window manager with two workspaces: the dock's place on all of them,
// and windows of both pinned from the window switcher.
class DockWorkspacesX11Test : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<RunningDock> m_halvorn;
    std::unique_ptr<WorkspaceWindow> m_pinned;
    std::unique_ptr<WorkspaceWindow> m_other;

    QString configPath() const { return m_home.filePath(u"data/Halvorn/config.json"_s); }

    // The pinned-window widgets saved, as "app: title".
    QStringList savedPins() const
    {
        const QJsonObject saved = QJsonDocument::fromJson(readFile(configPath())).object();
        QStringList pins;
        for (const QJsonValue &widget :
             saved.value(u"profiles"_s).toArray().at(0).toObject().value(u"widgets"_s).toArray()) {
            const QJsonObject record = widget.toObject();
            if (record.value(u"kind"_s).toString() == PinnedWindow::kind) {
                const QJsonObject options = record.value(u"options"_s).toObject();
                pins.append(options.value(PinnedWindow::bundleIdKey).toString() + u": "_s
                            + options.value(PinnedWindow::windowTitleKey).toString());
            }
        }
        return pins;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under an X server");
        // A desktop's session starts the accessibility bus; here the private session asks for it.
        const QString refused = ScreenReader::startBus();
        QVERIFY2(refused.isEmpty(), qPrintable(refused));

        run(u"wmctrl"_s, { u"-n"_s, u"2"_s });
        QTRY_COMPARE_WITH_TIMEOUT(run(u"xprop"_s, { u"-root"_s, u"_NET_NUMBER_OF_DESKTOPS"_s }).trimmed(),
                                  u"_NET_NUMBER_OF_DESKTOPS(CARDINAL) = 2"_s, 10000);

        QProcessEnvironment environment = temporaryHomeEnvironment(m_home.path());
        QVERIFY(!environment.isEmpty());
        environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
        // Each window's app, known to the desktop by an entry named after its window class.
        for (const QString &app : { u"planner"_s, u"packer"_s }) {
            QVERIFY(
                writeFile(m_home.filePath(u"data/applications/"_s + app + u".desktop"_s),
                          "[Desktop Entry]\nType=Application\nName=" + app.toUtf8() + "\nExec=/bin/true\n"));
        }
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        configuration.alignment = u"left"_s;
        configuration.edgeGap = 0;
        configuration.profiles[0].widgets = { DockWidget { QUuid::createUuid(), u"appSwitcher"_s, {}, {} } };
        Persistence::save(configuration, configPath());
        m_halvorn = std::make_unique<RunningDock>(environment);
        QVERIFY(m_halvorn->started());
        QVERIFY(!RunningDock::settledWindow().isEmpty());
    }

    void cleanupTestCase()
    {
        m_halvorn.reset();
        switchWorkspace(0);
    }

    // Put away with its hot key and brought back, twice, the dock is still on every workspace, and
    // stays in view on the other one.
    void theDockStaysOnEveryWorkspace()
    {
        const QString dock = workspaceDockId();
        QVERIFY(!dock.isEmpty());
        QCOMPARE(workspaceDesktops(dock), everyWorkspace);
        for (int round = 1; round <= 2; ++round) {
            run(u"xdotool"_s, { u"key"_s, u"ctrl+alt+super+d"_s });
            QTRY_VERIFY_WITH_TIMEOUT(!workspaceViewable(dock), 10000);
            run(u"xdotool"_s, { u"key"_s, u"ctrl+alt+super+d"_s });
            QTRY_VERIFY_WITH_TIMEOUT(workspaceViewable(dock), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(workspaceDesktops(dock), everyWorkspace, 5000);
        }
        switchWorkspace(1);
        QTRY_COMPARE_WITH_TIMEOUT(currentWorkspace(), u"_NET_CURRENT_DESKTOP(CARDINAL) = 1"_s, 10000);
        QVERIFY2(workspaceViewable(dock), "the dock went with the first workspace");
        switchWorkspace(0);
        QTRY_COMPARE_WITH_TIMEOUT(currentWorkspace(), u"_NET_CURRENT_DESKTOP(CARDINAL) = 0"_s, 10000);
        QVERIFY(workspaceViewable(dock));
    }

    // A window on the other workspace is pinned from the switcher once: its row then says it is
    // pinned and pins nothing more, while another window can still be pinned.
    void aWindowIsPinnedOnce()
    {
        m_pinned = std::make_unique<WorkspaceWindow>(u"planner"_s, pinnedTitle);
        m_other = std::make_unique<WorkspaceWindow>(u"packer"_s, otherTitle);
        QTRY_VERIFY_WITH_TIMEOUT(run(u"wmctrl"_s, { u"-l"_s }).contains(pinnedTitle)
                                     && run(u"wmctrl"_s, { u"-l"_s }).contains(otherTitle),
                                 10000);
        run(u"wmctrl"_s, { u"-r"_s, pinnedTitle, u"-t"_s, u"1"_s });
        QTRY_VERIFY_WITH_TIMEOUT(windowNamed(pinnedTitle).isEmpty(), 10000);

        // The switcher's tile stands first on the dock, at its left.
        const QRect dock = windowNamed(u"Halvorn Dock"_s);
        const QPoint tile = dock.topLeft()
            + QPoint(int(DockMetrics::rowPadding + Catalog::find(u"appSwitcher"_s).width / 2),
                     int(DockMetrics::rowPadding + DockMetrics::tileHeight / 2));
        run(u"xdotool"_s, { u"mousemove"_s, QString::number(tile.x()), QString::number(tile.y()) });
        run(u"xdotool"_s, { u"click"_s, u"1"_s });
        QTRY_VERIFY_WITH_TIMEOUT(!windowNamed(u"App Switcher"_s).isEmpty(), 10000);

        const qint64 pid = m_halvorn->processId();
        // One row for each window, the windows of both workspaces.
        const QStringList both { u"enabled"_s, u"enabled"_s };
        QCOMPARE(buttonsOnceThey(pid, u"Pin"_s, both), both);
        workspaceButtons(pid, u"Pin"_s, true);
        QTRY_COMPARE_WITH_TIMEOUT(savedPins().size(), 1, 10000);
        const QString first = savedPins().constFirst();
        QCOMPARE(buttonsOnceThey(pid, u"Pinned"_s, { u"disabled"_s }), QStringList { u"disabled"_s });
        QCOMPARE(workspaceButtons(pid, u"Pin"_s), QStringList { u"enabled"_s });

        // Pressing the pinned row's button does nothing; the other row's pins its window.
        workspaceButtons(pid, u"Pinned"_s, true);
        workspaceButtons(pid, u"Pin"_s, true);
        QTRY_COMPARE_WITH_TIMEOUT(savedPins().size(), 2, 10000);
        const QStringList bothPinned { u"disabled"_s, u"disabled"_s };
        QCOMPARE(buttonsOnceThey(pid, u"Pinned"_s, bothPinned), bothPinned);
        QVERIFY(workspaceButtons(pid, u"Pin"_s).isEmpty());
        const QStringList pins = savedPins();
        QCOMPARE(pins.size(), 2);
        QCOMPARE(pins.constFirst(), first);
        QVERIFY2(QSet<QString>(pins.cbegin(), pins.cend())
                     == (QSet<QString> { u"planner: "_s + pinnedTitle, u"packer: "_s + otherTitle }),
                 qPrintable(pins.join(u", "_s)));
    }
};

QTEST_MAIN(DockWorkspacesX11Test)
#include "DockWorkspacesX11Test.moc"
