// The General section's startup switches against what they change outside the program: the
// autostart entry in the user's configuration folder, and the icon in the desktop's status area
// (a stand-in watcher on a private session bus). Clicked with the pointer on a virtual X server.

#include "platform/files/LoginItem.h"
#include "store/AppStore.h"
#include "support/StatusAreaWatcher.h"
#include "support/TestStore.h"
#include "support/XPointer.h"
#include "ui/settings/GeneralSection.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/shell/StatusItem.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The section in a window of its own, on the screen and taking clicks.
struct ShownSection
{
    GeneralSection section;

    explicit ShownSection(AppStore &store)
        : section(store)
    {
        section.resize(640, 720);
        section.show();
    }

    bool exposed() { return QTest::qWaitForWindowExposed(&section); }
};

bool onTheBus(const QString &service)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(service).value();
}

} // namespace

class GeneralSectionX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb"_s, "run on X11 (tests/support/with-x.sh)");
    }

    void loginWritesAndRemovesTheAutostartEntry()
    {
        QTemporaryDir config;
        const QByteArray before = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", before); });
        const QString entry = config.filePath(u"autostart/halvorn.desktop"_s);
        LoginItem login(LoginItem::defaultFolder(), u"/opt/Halvorn/halvorn"_s);
        QCOMPARE(login.path(), entry);

        TestStore test;
        test.environment.loginItem = &login;
        AppStore &store = test.create();
        ShownSection shown(store);
        QVERIFY(shown.exposed());
        SettingsSwitch *launch = shown.section.loginSwitch();
        QVERIFY(!launch->isChecked());

        XPointer::click(*launch);
        QTRY_VERIFY(QFile::exists(entry));
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        QVERIFY(text.contains("Exec=\"/opt/Halvorn/halvorn\"\n"));
        QVERIFY(store.config().launchAtLogin);
        QVERIFY(launch->isChecked());

        XPointer::click(*launch);
        QTRY_VERIFY(!QFile::exists(entry));
        QVERIFY(!store.config().launchAtLogin);
        QVERIFY(!launch->isChecked());
        QVERIFY(!store.error());
    }

    // The status item follows the stored option as the program makes it: hidden, it leaves the
    // status area; shown again, it registers anew.
    void statusIconSwitchHidesTheTrayIcon()
    {
        StatusAreaWatcher::Running area;
        QVERIFY2(area.isRegistered(), "run on a private session bus (tests/support/with-session-bus.sh)");
        TestStore test;
        AppStore &store = test.create();
        StatusItem item(store);
        const auto follow = [&] { item.setVisible(store.config().desktopOptions().showMenuBarIcon); };
        connect(&store, &AppStore::layoutChanged, &item, follow);
        follow();
        QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
        QTRY_COMPARE(area.watcher().items().size(), 1);
        const QString registered = area.watcher().items().constFirst();
        QVERIFY(onTheBus(registered));

        ShownSection shown(store);
        QVERIFY(shown.exposed());
        SettingsSwitch *status = shown.section.statusIconSwitch();
        QVERIFY(status->isChecked());
        XPointer::click(*status);
        QTRY_VERIFY(!store.config().desktopOptions().showMenuBarIcon);
        QVERIFY(!item.icon().isVisible());
        QTRY_VERIFY(!onTheBus(registered));

        XPointer::click(*status);
        QTRY_VERIFY(item.icon().isVisible());
        QTRY_COMPARE(area.watcher().items().size(), 2);
    }
};

QTEST_MAIN(GeneralSectionX11Test)
#include "GeneralSectionX11Test.moc"
