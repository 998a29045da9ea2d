#include "model/configuration/DockConfiguration.h"
#include "model/configuration/Persistence.h"
#include "platform/Compositing.h"
#include "support/RunningDock.h"
#include "support/TemporaryHome.h"
#include "support/XTools.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using XTools::run;
using XTools::windowNamed;

// What the desktop shows where no window is.
const QColor liveDesktopColour(0x30, 0x70, 0xb0);

void drive(const QStringList &arguments)
{
    run(u"xdotool"_s, arguments);
}

// Moves the pointer there. An absolute move through XTest makes the server send no raw motion
// events, as a real pointer's moves do; the last pixel is therefore a relative step.
void movePointer(const QPoint &point)
{
    drive({ u"mousemove"_s, QString::number(point.x() - 1), QString::number(point.y()),
            u"mousemove_relative"_s, u"--"_s, u"1"_s, u"0"_s });
}

void clickPointer(const QPoint &point, int button = 1)
{
    movePointer(point);
    drive({ u"click"_s, QString::number(button) });
}

bool nearColour(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8
        && std::abs(a.blue() - b.blue()) <= 8;
}

// The desktop's status area, as a panel's tray offers it: takes the items' registrations and
// says a host is there to show them.
class StatusArea : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return m_items; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service, const QDBusMessage &message)
    {
        // An item may register by its object path alone: then its bus name is the sender's.
        m_items.append(service.startsWith(u'/') ? message.service() : service);
    }
    void RegisterStatusNotifierHost(const QString &) { }

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierItemUnregistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    QStringList m_items;
};

// A calculator on a fixed dock at the bottom, its first tile at the left.
void writeConfiguration(const QString &data)
{
    DockConfiguration configuration;
    configuration.onboardingComplete = true;
    configuration.layout = DockLayout::fixed;
    configuration.alignment = u"left"_s;
    configuration.edgeGap = 0;
    configuration.profiles[0].widgets
        = { DockWidget { QUuid::createUuid(), u"calculator"_s, QString(), {} } };
    Persistence::save(configuration, data + u"/Halvorn/config.json"_s);
}

} // namespace

// The whole program on an X server with a window manager, a desktop window and a status area,
// driven with xdotool as a user would.
class LiveShellX11Test : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<QProcess> m_desktop;
    StatusArea m_statusArea;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QApplication::platformName() == u"xcb"_s, "run on X11 (tests/support/with-x.sh)");
        QVERIFY(m_home.isValid());
        QCOMPARE(QProcess::execute(u"xsetroot"_s, { u"-solid"_s, liveDesktopColour.name() }), 0);
        // A desktop under every window, as a file manager draws one.
        const QSize screen = QApplication::primaryScreen()->geometry().size();
        m_desktop = std::make_unique<QProcess>();
        m_desktop->start(QStringLiteral(HALVORN_X11_TEST_WINDOW),
                         { u"--title"_s, u"Desktop"_s, u"--type"_s, u"desktop"_s, u"--size"_s,
                           u"%1x%2"_s.arg(screen.width()).arg(screen.height() / 2) });
        QTRY_VERIFY_WITH_TIMEOUT(!windowNamed(u"Desktop"_s).isEmpty(), 10000);
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.registerObject(u"/StatusNotifierWatcher"_s, &m_statusArea,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties
                                       | QDBusConnection::ExportAllSignals));
        QVERIFY(bus.registerService(u"org.kde.StatusNotifierWatcher"_s));
    }

    void cleanupTestCase()
    {
        m_desktop->terminate();
        m_desktop->waitForFinished(5000);
    }

    // A click on the calculator opens its panel. It stays while the user clicks the dock's
    // background, opens the dock's menu or clicks the desktop; Escape, its close button and a
    // click on its tile (which opens a fresh one) end it.
    void anOpenPanelLastsUntilItIsClosed()
    {
        const QString data = m_home.filePath(u"data"_s);
        const QProcessEnvironment env = temporaryHomeEnvironment(m_home.path());
        QVERIFY(!env.isEmpty());
        writeConfiguration(data);
        RunningDock halvorn(env);
        QVERIFY(halvorn.started());
        const QRect dock = RunningDock::settledWindow();
        QVERIFY(!dock.isEmpty());
        // The tile stands 10 points in from the dock's left, on its 84-point surface.
        const QPoint tile(dock.left() + 10 + 20, dock.bottom() - 42);
        const QPoint background(dock.left() + 4, dock.bottom() - 42);
        const QPoint desktop = windowNamed(u"Desktop"_s).center();
        const auto panelIds = [] {
            return run(u"xdotool"_s, { u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"Calculator"_s })
                .split(u'\n', Qt::SkipEmptyParts);
        };

        const auto openPanel = [&] {
            clickPointer(tile);
            QTRY_VERIFY_WITH_TIMEOUT(!windowNamed(u"Calculator"_s).isEmpty(), 10000);
            QTest::qWait(300);
        };
        // Given time to go, it is still there, alone.
        const auto stays = [&] {
            QTest::qWait(500);
            return panelIds().size() == 1;
        };
        openPanel();
        drive({ u"key"_s, u"Escape"_s });
        QTRY_VERIFY_WITH_TIMEOUT(windowNamed(u"Calculator"_s).isEmpty(), 5000);

        openPanel();
        const QStringList first = panelIds();
        clickPointer(background);
        QVERIFY(stays());
        clickPointer(tile, 3);
        QTRY_VERIFY_WITH_TIMEOUT(!XTools::shownMenu().isEmpty(), 5000);
        drive({ u"key"_s, u"Escape"_s });
        QTRY_VERIFY_WITH_TIMEOUT(XTools::shownMenu().isEmpty(), 5000);
        QVERIFY(stays());
        clickPointer(desktop);
        QVERIFY(stays());
        QCOMPARE(panelIds(), first);

        // Its tile again: a fresh panel in its place.
        clickPointer(tile);
        QTRY_VERIFY_WITH_TIMEOUT(panelIds().size() == 1 && panelIds() != first, 10000);
        QTest::qWait(300);

        // The close button in its top left corner.
        clickPointer(windowNamed(u"Calculator"_s).topLeft() + QPoint(13, 13));
        QTRY_VERIFY_WITH_TIMEOUT(windowNamed(u"Calculator"_s).isEmpty(), 5000);
    }

    // The command bar's and the status panel's rounded corners show the desktop, with a
    // compositor and without one; the status panel's last row, Quit, is in reach.
    void roundedWindowsShowTheDesktopInTheirCorners_data()
    {
        QTest::addColumn<bool>("compositor");
        QTest::newRow("without a compositor") << false;
        QTest::newRow("with a compositor") << true;
    }

    void roundedWindowsShowTheDesktopInTheirCorners()
    {
        QFETCH(bool, compositor);
        QProcess manager;
        if (compositor) {
            manager.start(u"xcompmgr"_s, {});
            QVERIFY(manager.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(Compositing::running(), 10000);
            QTest::qWait(500);
        }
        const QString data = m_home.filePath(u"data"_s);
        const QProcessEnvironment env = temporaryHomeEnvironment(m_home.path());
        writeConfiguration(data);
        RunningDock halvorn(env);
        QVERIFY(halvorn.started());
        QVERIFY(!RunningDock::settledWindow().isEmpty());

        // The window's corners show what the screen showed there before it came.
        const auto cornersShowTheDesktop = [](const QString &title, const QImage &before) {
            QRect frame;
            QTRY_VERIFY2_WITH_TIMEOUT(!(frame = windowNamed(title)).isEmpty(), qPrintable(title), 10000);
            // Grown in and drawn.
            QTest::qWait(700);
            frame = windowNamed(title);
            const QImage screen = QApplication::primaryScreen()->grabWindow(0).toImage();
            for (const QPoint &corner :
                 { frame.topLeft() + QPoint(1, 1), frame.topRight() + QPoint(-1, 1),
                   frame.bottomLeft() + QPoint(1, -1), frame.bottomRight() + QPoint(-1, -1) }) {
                const QColor seen = screen.pixelColor(corner);
                QVERIFY2(nearColour(seen, before.pixelColor(corner)),
                         qPrintable(title + u": "_s + seen.name() + u" instead of "_s
                                    + before.pixelColor(corner).name()));
            }
        };
        const auto screenNow = [] {
            QTest::qWait(300);
            return QApplication::primaryScreen()->grabWindow(0).toImage();
        };

        // The command bar, by its hot key.
        movePointer(QPoint(600, 200));
        QImage before = screenNow();
        drive({ u"key"_s, u"ctrl+alt+space"_s });
        cornersShowTheDesktop(u"Halvorn Command Bar"_s, before);
        drive({ u"key"_s, u"Escape"_s });
        QTRY_VERIFY_WITH_TIMEOUT(windowNamed(u"Halvorn Command Bar"_s).isEmpty(), 5000);

        // The status panel, by a click on the item in the status area at the top right.
        QTRY_VERIFY_WITH_TIMEOUT(!m_statusArea.items().isEmpty(), 10000);
        const QRect screen = QApplication::primaryScreen()->geometry();
        movePointer(QPoint(screen.right() - 40, screen.top() + 2));
        QDBusMessage activate
            = QDBusMessage::createMethodCall(m_statusArea.items().constLast(), u"/StatusNotifierItem"_s,
                                             u"org.kde.StatusNotifierItem"_s, u"Activate"_s);
        activate << screen.right() - 40 << screen.top() + 2;
        before = screenNow();
        QDBusConnection::sessionBus().asyncCall(activate);
        cornersShowTheDesktop(u"Halvorn Panel"_s, before);

        // Its last row quits the program.
        const QRect panel = windowNamed(u"Halvorn Panel"_s);
        clickPointer(QPoint(panel.center().x(), panel.bottom() - 30));
        QTRY_VERIFY_WITH_TIMEOUT(windowNamed(u"Halvorn Dock"_s).isEmpty(), 10000);
        if (compositor) {
            manager.terminate();
            manager.waitForFinished(5000);
        }
    }
};

QTEST_MAIN(LiveShellX11Test)
#include "LiveShellX11Test.moc"
