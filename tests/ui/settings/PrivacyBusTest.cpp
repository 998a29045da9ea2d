// Timer alerts in the Privacy settings against a notification service on a private bus, and
// without one.

#include "platform/dbus/DBusNotifier.h"
#include "store/AppStore.h"
#include "support/TestStore.h"
#include "ui/settings/PrivacySection.h"
#include "ui/settings/SettingsAlert.h"
#include "ui/settings/SettingsView.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// Starts a mock notification daemon as a child process, clicks the section's button while the
// daemon owns its bus name, then stops it and clicks again. Both halves share one store and view,
// so the second depends on the state the first leaves. Results are read back from the store's
// configuration and error, and from the button and alert.
class PrivacyBusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enableAsksTheNotificationService()
    {
        QProcess daemon;
        daemon.setStandardOutputFile(QProcess::nullDevice());
        daemon.start(u"/usr/bin/python3"_s,
                     { u"-m"_s, u"dbusmock"_s, u"--template"_s, u"notification_daemon"_s });
        QVERIFY(daemon.waitForStarted());
        const QString service = u"org.freedesktop.Notifications"_s;
        // A started process has not yet claimed its bus name, so this waits for the name itself.
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(service),
                                 15000);

        // Declared before the TestStore, so it is destroyed after the environment that points to
        // it.
        DBusNotifier notifier;
        TestStore test;
        test.environment.notifier = &notifier;
        AppStore &store = test.create();
        SettingsView view(store, u"Privacy"_s);
        // A shown window follows the store; a hidden one catches up when shown.
        view.show();
        auto *section = qobject_cast<PrivacySection *>(view.details());
        QVERIFY(section);
        QCOMPARE(section->notificationsButton()->text(), u"Enable…"_s);
        section->notificationsButton()->click();
        QTRY_VERIFY(store.config().notificationsEnabled);
        QCOMPARE(section->notificationsButton()->text(), u"Enabled"_s);
        QVERIFY(!section->notificationsButton()->isEnabled());
        QVERIFY(!store.error());

        daemon.terminate();
        QVERIFY(daemon.waitForFinished());
        // The bus drops the name separately from the process exit; the next click must not find it
        // still registered.
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(service));

        // Without a service the alerts stay off, and the window says why.
        DockConfiguration configuration = store.config();
        // The button is disabled while alerts are on, and click() does nothing on a disabled
        // button.
        configuration.notificationsEnabled = false;
        store.setConfig(configuration);
        section->notificationsButton()->click();
        QTRY_VERIFY(store.error());
        QVERIFY(!store.config().notificationsEnabled);
        QCOMPARE(section->notificationsButton()->text(), u"Enable…"_s);
        QTRY_VERIFY(view.alert().box() && view.alert().box()->isVisible());
    }
};

QTEST_MAIN(PrivacyBusTest)
#include "PrivacyBusTest.moc"
