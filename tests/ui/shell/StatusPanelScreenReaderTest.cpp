#include "model/shell/MenuBarSummary.h"
#include "support/ScreenReader.h"
#include "support/TestStore.h"
#include "ui/shell/MenuBarPanel.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A screen reader's walk from the desktop through this program's windows, as Orca walks it: each
// window a line "window<tab>role<tab>name", each button under it a line "button<tab>name", with
// "<tab>checked" when it is checked, and each text a line "text<tab>name". With a name after the
// process id it presses the button of that name.
const char *const panelReader = R"(
import sys
import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi

pid = int(sys.argv[1])
press = sys.argv[2] if len(sys.argv) > 2 else None

def walk(node, depth):
    if node is None or depth > 12:
        return
    if node.get_role() == Atspi.Role.PUSH_BUTTON:
        checked = node.get_state_set().contains(Atspi.StateType.CHECKED)
        print('button\t' + node.get_name() + ('\tchecked' if checked else ''), flush=True)
        if node.get_name() == press:
            node.get_action_iface().do_action(0)
    elif node.get_role() in (Atspi.Role.LABEL, Atspi.Role.STATIC):
        print('text\t' + node.get_name(), flush=True)
    for index in range(node.get_child_count()):
        walk(node.get_child_at_index(index), depth + 1)

desktop = Atspi.get_desktop(0)
for index in range(desktop.get_child_count()):
    application = desktop.get_child_at_index(index)
    if application is None or application.get_process_id() != pid:
        continue
    for at in range(application.get_child_count()):
        window = application.get_child_at_index(at)
        if window is None:
            continue
        print('window\t' + window.get_role_name() + '\t' + window.get_name(), flush=True)
        if window.get_index_in_parent() != at:
            print('misplaced\t' + window.get_name(), flush=True)
        walk(window, 0)
)";

// Runs the reader while this program answers it; what it printed, one line each.
QStringList readPanel(const QString &press = QString())
{
    QStringList arguments { QString::number(QCoreApplication::applicationPid()) };
    if (!press.isEmpty()) {
        arguments.append(press);
    }
    return ScreenReader::run(panelReader, arguments);
}

// The names on the lines of one kind ("button", "text"), and " (checked)" after a checked one.
QStringList namesIn(const QStringList &lines, const QString &kind = u"button"_s)
{
    QStringList names;
    for (const QString &line : lines) {
        if (line.section(u'\t', 0, 0) == kind) {
            const bool checked = line.section(u'\t', 2, 2) == u"checked"_s;
            names.append(line.section(u'\t', 1, 1) + (checked ? u" (checked)"_s : QString()));
        }
    }
    return names;
}

} // namespace

// The status panel as a screen reader finds it over the accessibility bus.
class StatusPanelScreenReaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The desktop's session starts the accessibility bus; here the test's private session asks for
    // it, and the program takes it up once it is there.
    void initTestCase()
    {
        const QString refused = ScreenReader::startBus();
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
    }

    // Shown, the panel is one of the program's windows: its texts read in it, its controls named
    // buttons the reader can press, the current layout checked; hidden, it is gone from the tree.
    void theShownPanelIsAWindowWithNamedButtons()
    {
        TestStore test;
        AppStore &store = test.create();
        // Asked for before the panel exists, as a reader running at login does.
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
        QVERIFY(QAccessible::queryAccessibleInterface(qApp));
        MenuBarPanel panel;
        QSignalSpy performed(&panel, &MenuBarPanel::perform);
        panel.show(QRect(600, 0, 24, 24), store);
        QVERIFY(QTest::qWaitForWindowExposed(panel.window()));

        QStringList lines;
        const QString current = title(store.config().layout) + u" (checked)"_s;
        const QStringList expected { u"Settings"_s, current, u"Add Widgets…"_s, u"Folder Icons…"_s,
                                     u"Quit Halvorn"_s };
        const QStringList texts { u"Halvorn"_s, u"LAYOUT"_s };
        const auto found = [&] {
            lines = readPanel();
            const QStringList buttons = namesIn(lines);
            const QStringList read = namesIn(lines, u"text"_s);
            return std::all_of(expected.cbegin(), expected.cend(),
                               [&](const QString &name) { return buttons.contains(name); })
                && std::all_of(texts.cbegin(), texts.cend(),
                               [&](const QString &text) { return read.contains(text); });
        };
        QVERIFY2(QTest::qWaitFor(found, 20000), qPrintable(u"The reader found:\n"_s + lines.join(u'\n')));
        QVERIFY2(!lines.join(u'\n').contains(u"misplaced"_s), qPrintable(lines.join(u'\n')));

        // Pressed by the reader, a row asks for its command.
        readPanel(u"Folder Icons…"_s);
        QTRY_COMPARE(performed.count(), 1);
        QCOMPARE(performed.at(0).at(0).value<ShellCommand>(), ShellCommand::folderIcons);

        panel.hide();
        QTRY_VERIFY(!panel.window()->isVisible());
        QVERIFY2(
            QTest::qWaitFor([&] { return !namesIn(lines = readPanel()).contains(u"Settings"_s); }, 20000),
            qPrintable(lines.join(u'\n')));
    }
};

QTEST_MAIN(StatusPanelScreenReaderTest)
#include "StatusPanelScreenReaderTest.moc"
