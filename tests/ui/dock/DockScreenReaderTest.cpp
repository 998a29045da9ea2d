#include "model/configuration/WidgetOption.h"
#include "support/ScreenReader.h"
#include "support/TestStore.h"
#include "ui/dock/DockActions.h"
#include "ui/dock/DockView.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A screen reader's view of this program through the desktop's accessibility bus: each button
// it finds, one a line, as its name and its description apart by a tab. With "press" it presses
// the last button it found.
const char *const reader = R"(
import sys
import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi

pid, press = int(sys.argv[1]), len(sys.argv) > 2
buttons = []

def walk(node, depth):
    if node is None or depth > 12:
        return
    if node.get_role() == Atspi.Role.PUSH_BUTTON:
        buttons.append(node)
        print(node.get_name() + '\t' + node.get_description(), flush=True)
    for index in range(node.get_child_count()):
        walk(node.get_child_at_index(index), depth + 1)

desktop = Atspi.get_desktop(0)
for index in range(desktop.get_child_count()):
    application = desktop.get_child_at_index(index)
    if application is not None and application.get_process_id() == pid:
        walk(application, 0)
if press and buttons:
    buttons[-1].get_action_iface().do_action(0)
)";

DockWidget readerWidget(const QString &kind, const QMap<QString, QString> &options = {})
{
    return DockWidget { QUuid::createUuid(), kind, {}, options };
}

// Longer than the two lines the note's tile has room for.
const QString longNote = u"Call the plumber about the kitchen sink before Friday, then pick up the "
                         u"parcel at the post office and water the plants on the balcony"_s;

} // namespace

// What a screen reader finds on the dock, read over the accessibility bus as Orca reads it.
class DockScreenReaderTest : public QObject
{
    Q_OBJECT

    // Runs the reader while this program answers it; what it printed, one line a button.
    static QStringList read(bool press = false)
    {
        QStringList arguments { QString::number(QCoreApplication::applicationPid()) };
        if (press) {
            arguments.append(u"press"_s);
        }
        return ScreenReader::run(reader, arguments);
    }

private Q_SLOTS:
    // The desktop's session starts the accessibility bus; here the test's private session asks for
    // it, and the program takes it up once it is there.
    void initTestCase()
    {
        const QString refused = ScreenReader::startBus();
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
    }

    // Each tile is a button named as its tool tip, described by what it shows (the contribution
    // grid by what it is); so are each running app and the add button, in the row's order.
    void eachItemOfTheRowIsAButton()
    {
        TestStore test;
        test.environment.loaders.metric = [](DockWidget) -> QCoro::Task<RemoteValue> {
            RemoteValue value;
            value.value = u"2214"_s;
            value.subtitle = u"2,214 this year"_s;
            value.numbers = { 1, 4, 0, 7, 3, 9, 2 };
            co_return value;
        };
        AppStore &store = test.create();
        const DockWidget note = readerWidget(u"scratchNote"_s, { { QString(WidgetOption::text), longNote } });
        const DockWidget contributions = readerWidget(u"analyticsGitHubContributions"_s);
        DockConfiguration configuration = store.config();
        configuration.liveApps = true;
        configuration.profiles[configuration.activeIndex()].widgets = { note, contributions };
        store.setConfig(configuration);
        store.refresh(contributions);
        QTRY_VERIFY(store.remote().value(contributions.id).value.has_value());
        RunningApp editor;
        editor.pid = 41;
        editor.name = u"Editor"_s;
        store.apply({ editor });

        DockActions actions;
        DockView view(store, u"A"_s, 1, &actions);
        view.resize(800, int(DockView::surfaceHeight));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);

        QStringList buttons;
        QTRY_VERIFY_WITH_TIMEOUT((buttons = read()).size() >= 4, 20000);
        QStringList names;
        for (const QString &line : std::as_const(buttons)) {
            names.append(line.section(u'\t', 0, 0));
        }
        QCOMPARE(names,
                 (QStringList { u"Quick Note"_s, u"GitHub Contributions"_s, u"Editor"_s, u"Add widgets"_s }));
        // The whole note, not the part the tile has room for.
        const QString noteDescribed = buttons.at(0).section(u'\t', 1);
        QVERIFY2(noteDescribed.contains(longNote), qPrintable(noteDescribed));
        const QString described = buttons.at(1).section(u'\t', 1);
        QVERIFY2(described.startsWith(u"Contribution activity over time"_s), qPrintable(described));
        QVERIFY2(described.contains(u"2,214 this year"_s), qPrintable(described));

        // Pressed by the reader, the add button opens the library.
        QSignalSpy commands(&actions, &DockActions::commandRequested);
        read(true);
        QTRY_COMPARE(commands.count(), 1);
        QCOMPARE(commands.at(0).at(0).value<ShellCommand>(), ShellCommand::library);
    }
};

QTEST_MAIN(DockScreenReaderTest)
#include "DockScreenReaderTest.moc"
