// The running apps in the whole program on a virtual X server with a window manager: a window
// that names no process is an app in the dock all the same, and a click on it brings it forward.

#include "model/configuration/DockConfiguration.h"
#include "model/configuration/Persistence.h"
#include "model/dock/DockMetrics.h"
#include "model/dock/DockRow.h"
#include "support/RunningDock.h"
#include "support/TemporaryHome.h"
#include "support/XTools.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using XTools::windowNamed;

// The X id of the first shown window whose name matches; 0 when none is.
qulonglong runningWindowId(const QString &name)
{
    return XTools::run(u"xdotool"_s, { u"search"_s, u"--onlyvisible"_s, u"--name"_s, name })
        .split(u'\n', Qt::SkipEmptyParts)
        .value(0)
        .toULongLong();
}

qulonglong activeWindowId()
{
    return XTools::run(u"xdotool"_s, { u"getactivewindow"_s }).trimmed().toULongLong();
}

} // namespace

class RunningAppsX11Test : public QObject
{
    Q_OBJECT

    QList<QProcess *> m_windows;

    void openWindow(const QStringList &arguments)
    {
        auto *window = new QProcess(this);
        m_windows.append(window);
        window->start(QStringLiteral(HALVORN_X11_TEST_WINDOW), arguments);
    }

private Q_SLOTS:
    void cleanup()
    {
        for (QProcess *window : std::as_const(m_windows)) {
            window->kill();
            window->waitForFinished();
        }
        qDeleteAll(m_windows);
        m_windows.clear();
    }

    void aWindowWithoutProcessIsAnApp()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under an X server");
        QTemporaryDir home;
        const QProcessEnvironment env = temporaryHomeEnvironment(home.path());
        QVERIFY(!env.isEmpty());

        // The running apps at the start of the row, before the apps tile.
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        configuration.alignment = u"left"_s;
        configuration.edgeGap = 0;
        configuration.liveApps = true;
        DesktopOptions options = configuration.desktopOptions();
        options.runningAppsPlacement = QString(DockRow::leftPlacement);
        configuration.setDesktopOptions(options);
        configuration.profiles[0].widgets = { DockWidget { QUuid::createUuid(), u"applications"_s, {}, {} } };
        Persistence::save(configuration, home.filePath(u"data/Halvorn/config.json"_s));

        // A window that names no process, then one that does and takes the focus.
        openWindow({ u"--instance"_s, u"oldterm"_s, u"--class"_s, u"OldTerm"_s, u"--title"_s,
                     u"Old Terminal"_s, u"--no-pid"_s });
        QTRY_VERIFY_WITH_TIMEOUT(runningWindowId(u"Old Terminal"_s) != 0, 20000);
        openWindow({ u"--instance"_s, u"editor"_s, u"--class"_s, u"Editor"_s, u"--title"_s, u"Editor"_s });
        QTRY_VERIFY_WITH_TIMEOUT(runningWindowId(u"Editor"_s) != 0, 20000);
        const qulonglong old = runningWindowId(u"Old Terminal"_s);

        RunningDock halvorn(env);
        QVERIFY(halvorn.started());
        QRect dock = RunningDock::settledWindow();
        QVERIFY(!dock.isEmpty());
        // Two apps in the row, the one without a process first, as the window manager lists them.
        const double row = 2 * DockMetrics::rowPadding + DockMetrics::addButtonWidth;
        const double apps
            = 2 * DockMetrics::appPadding + 2 * DockMetrics::appIconSide + DockMetrics::appSpacing;
        QTRY_VERIFY_WITH_TIMEOUT((dock = windowNamed(u"Halvorn Dock"_s)).width() >= int(row + apps), 20000);
        XTools::run(u"xdotool"_s, { u"windowactivate"_s, QString::number(runningWindowId(u"Editor"_s)) });
        QTRY_VERIFY_WITH_TIMEOUT(activeWindowId() != old, 10000);

        const QPoint icon = dock.topLeft()
            + QPoint(int(DockMetrics::rowPadding + DockMetrics::appPadding + DockMetrics::appIconSide / 2),
                     int(DockMetrics::rowPadding + DockMetrics::tileHeight / 2));
        XTools::run(u"xdotool"_s, { u"mousemove"_s, QString::number(icon.x()), QString::number(icon.y()) });
        QTest::qWait(600);
        XTools::run(u"xdotool"_s, { u"click"_s, u"1"_s });
        QTRY_COMPARE_WITH_TIMEOUT(activeWindowId(), old, 10000);
    }
};

QTEST_MAIN(RunningAppsX11Test)
#include "RunningAppsX11Test.moc"
