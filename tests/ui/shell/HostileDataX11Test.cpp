#include "model/configuration/DockConfiguration.h"
#include "model/configuration/Persistence.h"
#include "support/Files.h"
#include "support/HostileFiles.h"
#include "support/RunningDock.h"
#include "support/TemporaryHome.h"
#include "support/XTools.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using XTools::windowNamed;

void runXdotool(const QStringList &arguments)
{
    XTools::run(u"xdotool"_s, arguments);
}

// One tile of the kind at the left of a fixed dock, with the clipboard history switched on.
void writeDockOf(const QString &kind, const QString &data)
{
    DockConfiguration configuration;
    configuration.onboardingComplete = true;
    configuration.layout = DockLayout::fixed;
    configuration.alignment = u"left"_s;
    configuration.edgeGap = 0;
    configuration.clipboardEnabled = true;
    configuration.profiles[0].widgets = { DockWidget { QUuid::createUuid(), kind, QString(), {} } };
    Persistence::save(configuration, data + u"/Halvorn/config.json"_s);
}

void clickOnScreen(const QPoint &point)
{
    runXdotool(
        { u"mousemove"_s, QString::number(point.x()), QString::number(point.y()), u"click"_s, u"1"_s });
}

// The command bar by its hot key, shown and taking keys.
bool openCommandBar()
{
    runXdotool({ u"key"_s, u"ctrl+alt+space"_s });
    return QTest::qWaitFor([] { return !windowNamed(u"Halvorn Command Bar"_s).isEmpty(); }, 10000);
}

} // namespace

// The whole program on an X server with a window manager, its data folder holding what a user's
// may hold after a crash, a bad copy or a prank, driven with xdotool as a user would: it neither
// ends nor stops answering.
class HostileDataX11Test : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;

    QString data() const { return m_home->filePath(u"data"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QApplication::platformName() == u"xcb"_s, "run on X11 (tests/support/with-x.sh)");
    }

    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
    }

    // A history of a later version: the command bar opens without its entries and the program
    // carries on, the history kept as it was.
    void anUnreadableHistoryLeavesTheCommandBarWorking()
    {
        writeDockOf(u"clipboard"_s, data());
        const QByteArray later = R"({"entries": [], "version": 2})";
        QVERIFY(writeFile(data() + u"/Halvorn/Clipboard/index.json"_s, later));
        RunningDock halvorn(temporaryHomeEnvironment(m_home->path()));
        QVERIFY(halvorn.started());
        QVERIFY(!RunningDock::settledWindow().isEmpty());

        QVERIFY(openCommandBar());
        runXdotool({ u"type"_s, u"--delay"_s, u"30"_s, u"quokka"_s });
        runXdotool({ u"key"_s, u"Escape"_s });
        QTRY_VERIFY_WITH_TIMEOUT(windowNamed(u"Halvorn Command Bar"_s).isEmpty(), 5000);
        // Still there, and still answering its hot key.
        QVERIFY(openCommandBar());
        QVERIFY(!windowNamed(u"Halvorn Dock"_s).isEmpty());
        QCOMPARE(readFile(data() + u"/Halvorn/Clipboard/index.json"_s), later);
    }

    // A launcher tile on an app whose desktop entry's icon is a FIFO, named by path or found in
    // the user's icon theme, or a FIFO where a theme's index belongs: the dock appears, the
    // command bar shows the app, and SIGTERM still ends the program.
    void aHostileIconNeverHoldsTheDock_data()
    {
        QTest::addColumn<QString>("fifo");
        QTest::addColumn<QString>("icon");
        QTest::newRow("icon named by path") << u"pictures/halvorn-fifo-app.png"_s << QString();
        QTest::newRow("icon in the user's theme")
            << u"icons/hicolor/48x48/apps/halvorn-fifo-app.png"_s << u"halvorn-fifo-app"_s;
        QTest::newRow("hicolor's index") << u"icons/hicolor/index.theme"_s << u"halvorn-fifo-app"_s;
        QTest::newRow("Adwaita's index") << u"icons/Adwaita/index.theme"_s << u"halvorn-fifo-app"_s;
    }

    void aHostileIconNeverHoldsTheDock()
    {
        QFETCH(QString, fifo);
        QFETCH(QString, icon);
        const QString path = data() + u'/' + fifo;
        QVERIFY(HostileFiles::make(HostileFiles::Kind::fifo, path));
        const QString entry = data() + u"/applications/halvorn-fifo-app.desktop"_s;
        QVERIFY(writeFile(entry,
                          "[Desktop Entry]\nType=Application\nName=Quokka Viewer\nExec=true\nIcon="
                              + (icon.isEmpty() ? path : icon).toUtf8() + '\n'));
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        configuration.layout = DockLayout::fixed;
        DockWidget launcher { QUuid::createUuid(), u"appLauncher"_s, QString(), {} };
        launcher.options.insert(u"path"_s, entry);
        configuration.profiles[0].widgets = { launcher };
        Persistence::save(configuration, data() + u"/Halvorn/config.json"_s);

        RunningDock halvorn(temporaryHomeEnvironment(m_home->path()));
        QVERIFY(halvorn.started());
        QVERIFY(!RunningDock::settledWindow().isEmpty());
        QVERIFY(openCommandBar());
        runXdotool({ u"type"_s, u"--delay"_s, u"30"_s, u"quokka"_s });
        QTest::qWait(500);
        runXdotool({ u"key"_s, u"Escape"_s });
        QTRY_VERIFY_WITH_TIMEOUT(windowNamed(u"Halvorn Command Bar"_s).isEmpty(), 5000);
        QVERIFY(halvorn.endsOnSigterm(10000));
    }

    // Whatever lies where the list of customized folders belongs, the Folder Icons window opens
    // from the Downloads panel and the program keeps answering.
    void aHostileFolderListLeavesFolderIconsWorking_data() { HostileFiles::addRows(); }
    void aHostileFolderListLeavesFolderIconsWorking()
    {
        QFETCH(std::optional<HostileFiles::Kind>, hostile);
        writeDockOf(u"downloads"_s, data());
        QVERIFY(HostileFiles::make(*hostile, data() + u"/Halvorn/customized-folders.json"_s));
        RunningDock halvorn(temporaryHomeEnvironment(m_home->path()));
        QVERIFY(halvorn.started());
        const QRect dock = RunningDock::settledWindow();
        QVERIFY(!dock.isEmpty());

        // The tile stands 10 points in from the dock's left, on its 84-point surface; the
        // panel's "Folder Icon…" button is its first control, under the title.
        clickOnScreen(QPoint(dock.left() + 30, dock.bottom() - 42));
        QRect panel;
        QTRY_VERIFY_WITH_TIMEOUT(!(panel = windowNamed(u"Downloads"_s)).isEmpty(), 10000);
        QTest::qWait(300);
        clickOnScreen(panel.topLeft() + QPoint(64, 93));
        QTRY_VERIFY_WITH_TIMEOUT(!windowNamed(u"Folder Icons"_s).isEmpty(), 10000);
        QVERIFY(openCommandBar());
    }
};

QTEST_MAIN(HostileDataX11Test)
#include "HostileDataX11Test.moc"
