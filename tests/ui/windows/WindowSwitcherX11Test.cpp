#include "platform/x11/X11Connection.h"
#include "platform/x11/X11RunningApps.h"
#include "platform/x11/X11WindowControl.h"
#include "support/TestStore.h"
#include "support/XPointer.h"
#include "support/XServer.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/shell/WidgetPanelWindow.h"
#include "ui/windows/WindowRow.h"
#include "ui/windows/WindowSwitcherPanel.h"

#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

// The App Switcher's panel in its window over other programs' windows on a virtual X server with
// openbox, as the dock opens it, read through the program's own window list and running apps.
class WindowSwitcherX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsAndScrollsProgramsNamedByTheirClass();

private:
    qint32 launch(const QStringList &arguments);

    std::vector<std::unique_ptr<QProcess>> m_programs;
};

qint32 WindowSwitcherX11Test::launch(const QStringList &arguments)
{
    auto &process = m_programs.emplace_back(std::make_unique<QProcess>());
    process->setChildProcessModifier(XServer::dieWithParent);
    process->start(QStringLiteral(HALVORN_X11_TEST_WINDOW),
                   arguments + QStringList { u"--size"_s, u"320x200"_s });
    return process->waitForStarted() ? qint32(process->processId()) : 0;
}

// Programs without a desktop entry show their windows' class as the app's name, or "App" without
// one. Their list stays whole while the panel is open, and scrolls with the wheel to its last row.
void WindowSwitcherX11Test::listsAndScrollsProgramsNamedByTheirClass()
{
    const auto ending = qScopeGuard([this] {
        for (const auto &program : m_programs) {
            program->kill();
            program->waitForFinished();
        }
    });
    // Titles that wrap in a narrow row, as they do before the panel is laid out.
    const QString title
        = u"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u0645\u0631\u062d\u0628\u0627"_s;
    constexpr int many = 30;
    const qint32 named = launch({ u"--instance"_s, u"many"_s, u"--class"_s, u"Many"_s, u"--title"_s, title,
                                  u"--windows"_s, QString::number(many) });
    const qint32 nameless
        = launch({ u"--instance"_s, QString(), u"--class"_s, QString(), u"--title"_s, u"Untitled tool"_s });
    QVERIFY(named && nameless);

    X11Connection x;
    QVERIFY(x.isConnected());
    X11WindowControl control(x);
    QTemporaryDir entries;
    X11RunningApps apps(x, { entries.path() }, u"/proc"_s);
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QList<ControlledWindow> windows = control.windows();
            const auto shown = std::count_if(windows.cbegin(), windows.cend(),
                                             [](const ControlledWindow &window) { return window.shown; });
            return shown == many + 1 && apps.list().size() == 2;
        },
        30000));

    TestStore t;
    t.environment.windowControl = &control;
    t.environment.runningApps = &apps;
    AppStore &store = t.create();
    store.add(u"appSwitcher"_s);
    WidgetPanelWindow window(store, store.widgets().constLast());
    const auto closing = qScopeGuard([&window] { window.close(); });
    window.present(QPointF(200, 700), false, true);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto &switcher = *qobject_cast<WindowSwitcherPanel *>(window.panel().content());
    QTRY_VERIFY(!switcher.rows().isEmpty());

    QCOMPARE(switcher.rows().constFirst()->window().title, title);
    QCOMPARE(switcher.rows().constFirst()->appLabel()->text(), u"Many"_s);

    // The wheel over the list scrolls it to the last window, the nameless program's: it sorts by
    // its title alone.
    BoundedScroll *scroll = switcher.findChild<BoundedScroll *>();
    QScrollBar *bar = scroll->verticalScrollBar();
    QTRY_VERIFY(XPointer::notStill(*scroll).isEmpty());
    const QPoint over = XPointer::onServer(*scroll, scroll->rect().center());
    XTools::run(u"xdotool"_s, { u"mousemove"_s, QString::number(over.x()), QString::number(over.y()) });
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     XTools::run(u"xdotool"_s,
                                 { u"click"_s, u"--repeat"_s, u"5"_s, u"--delay"_s, u"15"_s, u"5"_s });
                     QCoreApplication::processEvents();
                     return switcher.rows().size() == many + 1 && bar->value() == bar->maximum()
                         && bar->maximum() > 0;
                 },
                 30000),
             qPrintable(u"%1 rows, scrolled to %2 of %3"_s.arg(switcher.rows().size())
                            .arg(bar->value())
                            .arg(bar->maximum())));
    const WindowRow &last = *switcher.rows().constLast();
    QCOMPARE(last.window().title, u"Untitled tool"_s);
    QCOMPARE(last.appLabel()->text(), u"App"_s);

    // Left open, and read again, the list stays whole.
    QTest::qWait(1500);
    QCOMPARE(switcher.matches().size(), many + 1);
    QTRY_VERIFY(XPointer::notStill(*switcher.refreshButton()).isEmpty());
    int refreshes = 0;
    connect(switcher.refreshButton(), &QPushButton::clicked, this, [&refreshes] { ++refreshes; });
    XPointer::click(*switcher.refreshButton());
    QTRY_COMPARE(refreshes, 1);
    QCOMPARE(switcher.matches().size(), many + 1);
    QVERIFY(!switcher.messageLabel()->isVisible());
}

QTEST_MAIN(WindowSwitcherX11Test)
#include "WindowSwitcherX11Test.moc"
