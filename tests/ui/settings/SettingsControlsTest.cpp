// Every button and switch of the settings window that acts does exactly one store operation and
// nothing more: pressed in the window on one store, and called directly on a twin store that
// started alike, both end with the same configuration, message, files and number of changes.
// On a private session bus with a stand-in notification service; the autostart entry goes to a
// temporary configuration folder.

#include "model/configuration/Persistence.h"
#include "platform/dbus/DBusNotifier.h"
#include "platform/files/LoginItem.h"
#include "store/AppStore.h"
#include "support/AnsweringFilePicker.h"
#include "support/Files.h"
#include "support/MemoryPermissionProbes.h"
#include "support/Pictures.h"
#include "support/TestStore.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/AppearanceSection.h"
#include "ui/settings/DockSection.h"
#include "ui/settings/GeneralSection.h"
#include "ui/settings/PrivacySection.h"
#include "ui/settings/ProfilesSection.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/SettingsView.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Encodes a flat 64 by 48 picture as PNG bytes. Two colours are used: dark blue for the picture
// both stores start with and dark green for the one chosen later, so the background row can tell
// the new picture from the old.
QByteArray pictureBytes(const QColor &colour)
{
    return Pictures::png(Pictures::solid(64, 48, colour));
}

// Two profiles of three widgets.
DockConfiguration startingConfiguration()
{
    DockConfiguration configuration;
    // Emptied first, so the two profiles below are the whole list whatever a default configuration
    // brings.
    configuration.profiles.clear();
    for (const QString &name : { u"Work"_s, u"Home"_s }) {
        // The ids are random, so two calls give configurations that do not compare equal. A row
        // therefore makes one and hands it to both stores.
        DockProfile profile { QUuid::createUuid(), name, {} };
        for (const QString &kind : { u"timer"_s, u"digitalClock"_s, u"cpu"_s }) {
            profile.widgets.append(DockWidget { QUuid::createUuid(), kind, name + u" "_s + kind, {} });
        }
        configuration.profiles.append(profile);
    }
    // The first profile is active, which leaves the last row of the Profiles section for a profile
    // that can be both selected and deleted.
    configuration.activeProfileID = configuration.profiles.first().id;
    return configuration;
}

// A store of the test with its own panel answers, autostart folder and files.
struct Side
{
    TestStore test;
    AnsweringFilePicker panel;
    MemoryPermissionProbes permissions;
    std::unique_ptr<LoginItem> login;

    // The notifier is borrowed and shared by both sides, while the panel, permissions and login
    // item are the side's own. Everything goes into the environment before create() makes the
    // store.
    Side(const QString &autostart, Notifier &notifier, const DockConfiguration &configuration)
        : login(std::make_unique<LoginItem>(autostart, u"/opt/Halvorn/halvorn"_s))
    {
        test.environment.filePicker = &panel;
        test.environment.permissions = &permissions;
        test.environment.loginItem = login.get();
        test.environment.notifier = &notifier;
        test.environment.build = BuildInfo { { u"CFBundleShortVersionString"_s, u"1.4.2"_s } };
        AppStore &store = test.create();
        store.setConfig(configuration);
        // Done after setConfig(), since the picture is part of the configuration and would be
        // replaced with it. Starting with a picture gives "Remove" something to remove.
        store.setBackgroundImage(pictureBytes(Qt::darkBlue), u"Harbour.png"_s);
    }

    AppStore &store() { return *test.store; }
    QString file(const QString &name) const { return test.folder.filePath(name); }
};

template<typename Section>
Section &as(SettingsSection &shown)
{
    // A reference cannot be null and QVERIFY cannot be used in a function that returns a value, so
    // a wrong section ends the run with qFatal instead of failing the row.
    auto *section = qobject_cast<Section *>(&shown);
    if (!section) {
        qFatal("the window shows another section");
    }
    return *section;
}

QAbstractButton *buttonTexted(const QWidget &section, const QString &text)
{
    // Searches all descendants for exactly this text, so "Export…" does not find "Export
    // Diagnostics…". The result is null when no button has it, which the caller checks.
    for (QAbstractButton *button : section.findChildren<QAbstractButton *>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

} // namespace

// Rows share the notification service, the notifier and the configuration folder, but each row
// builds two fresh stores. The login row presses its switch a second time, and so leaves no
// autostart entry for the rows after it.
class SettingsControlsTest : public QObject
{
    Q_OBJECT

    QProcess m_notifications;
    QTemporaryDir m_config;
    std::unique_ptr<DBusNotifier> m_notifier;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(),
                 "run on a private session bus (tests/support/with-session-bus.sh)");
        m_notifications.setStandardOutputFile(QProcess::nullDevice());
        m_notifications.start(u"/usr/bin/python3"_s,
                              { u"-m"_s, u"dbusmock"_s, u"--template"_s, u"notification_daemon"_s });
        QVERIFY(m_notifications.waitForStarted());
        // waitForStarted() only tells that the process runs. The service takes its bus name later,
        // so the name is awaited, for up to 15 seconds, before the notifier is made.
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                     u"org.freedesktop.Notifications"_s),
                                 15000);
        m_notifier = std::make_unique<DBusNotifier>();
        // Set before a row asks for LoginItem::defaultFolder(), so the pressed store's entry lands
        // in the temporary folder as autostart/halvorn.desktop and not in the user's own.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }

    void cleanupTestCase()
    {
        m_notifications.terminate();
        m_notifications.waitForFinished();
    }

    void eachControlMakesItsOneCall_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("control");
        // Each control name is also the row's tag and picks the branches of the test, so it must
        // be unique and match the strings compared there.
        const QList<std::pair<const char *, const char *>> rows {
            { "General", "Launch Halvorn at login" },
            { "General", "Export…" },
            { "General", "Import…" },
            { "General", "Export Diagnostics…" },
            { "Dock", "arrow.up on the first" },
            { "Dock", "arrow.up on the last" },
            { "Dock", "arrow.down on the first" },
            { "Dock", "arrow.down on the last" },
            { "Dock", "minus.circle" },
            { "Profiles", "circle" },
            { "Profiles", "trash" },
            { "Appearance", "Choose Picture…" },
            { "Appearance", "Remove" },
            { "Privacy", "Enable…" },
        };
        for (const auto &[section, control] : rows) {
            QTest::newRow(control) << QString::fromUtf8(section) << QString::fromUtf8(control);
        }
    }

    void eachControlMakesItsOneCall()
    {
        QFETCH(QString, section);
        QFETCH(QString, control);
        const DockConfiguration configuration = startingConfiguration();
        const QUuid first = configuration.profiles[0].widgets.first().id;
        const QUuid middle = configuration.profiles[0].widgets.at(1).id;
        const QUuid last = configuration.profiles[0].widgets.last().id;
        const QUuid other = configuration.profiles[1].id;

        // What the panels answer: a file beside each store, the same picture and the same import.
        QTemporaryDir shared;
        const QString picture = shared.filePath(u"Meadow.png"_s);
        QVERIFY(writeFile(picture, pictureBytes(Qt::darkGreen)));
        DockConfiguration imported = startingConfiguration();
        // A style to recognise the import by: the test waits until both stores have it. The ids
        // differ from the starting configuration's, but both stores read the same file and so
        // still end alike.
        imported.style = u"white"_s;
        const QString importFile = shared.filePath(u"Imported.json"_s);
        QVERIFY(writeFile(importFile, Persistence::encode(imported)));

        // The autostart folders are separate: with one folder for both, either store's entry would
        // count for the other as well and comparing the two would prove nothing.
        Side pressed(LoginItem::defaultFolder(), *m_notifier, configuration);
        Side called(shared.filePath(u"autostart"_s), *m_notifier, configuration);
        for (Side *side : { &pressed, &called }) {
            // Exports go to answer.json in each side's own folder, so neither overwrites the
            // other. The import and picture rows read one shared file instead.
            side->panel.answer = QStringList { side->file(u"answer.json"_s) };
            if (control == u"Import…"_s) {
                side->panel.answer = QStringList { importFile };
            } else if (control == u"Choose Picture…"_s) {
                side->panel.answer = QStringList { picture };
            }
        }
        SettingsView view(pressed.store(), section);
        view.show();
        // Both spies start after the stores are filled and the window is shown, so they count what
        // the control causes and not the setting up.
        QSignalSpy pressedChanges(&pressed.store(), &AppStore::configChanged);
        QSignalSpy calledChanges(&called.store(), &AppStore::configChanged);

        AppStore &twin = called.store();
        SettingsSection &shown = *view.details();
        QAbstractButton *button = nullptr;
        if (control == u"Launch Halvorn at login"_s) {
            button = as<GeneralSection>(shown).loginSwitch();
            twin.login(true);
        } else if (control == u"Export…"_s) {
            twin.exportConfiguration();
        } else if (control == u"Import…"_s) {
            twin.importConfiguration();
        } else if (control == u"Export Diagnostics…"_s) {
            twin.exportDiagnostics();
        } else if (section == u"Dock"_s) {
            const QList<DockSection::Row> &rows = as<DockSection>(shown).rows();
            // Guards the indexes below. "minus.circle" takes the middle row and the arrows take
            // the first or last: "arrow.down on the last" presses rows.last().down against
            // move(last, 1).
            QCOMPARE(rows.size(), 3);
            const bool onFirst = control.endsWith(u"first"_s);
            const DockSection::Row &row = control == u"minus.circle"_s ? rows.at(1)
                : onFirst                                              ? rows.first()
                                                                       : rows.last();
            if (control.startsWith(u"arrow.up"_s)) {
                button = row.up;
                twin.move(onFirst ? first : last, -1);
            } else if (control.startsWith(u"arrow.down"_s)) {
                button = row.down;
                twin.move(onFirst ? first : last, 1);
            } else {
                button = row.remove;
                twin.remove(middle);
            }
        } else if (section == u"Profiles"_s) {
            const ProfilesSection::Row &row = as<ProfilesSection>(shown).rows().last();
            QCOMPARE(row.profile, other);
            button = control == u"circle"_s ? static_cast<QAbstractButton *>(row.mark) : row.remove;
            if (control == u"circle"_s) {
                twin.selectProfile(other);
            } else {
                twin.deleteProfile(other);
            }
        } else if (control == u"Choose Picture…"_s) {
            button = as<AppearanceSection>(shown).chooseButton();
            // This button opens the window's own panel and then hands the store the file's bytes
            // and name, so the twin is given those two directly.
            twin.setBackgroundImage(readFile(picture), u"Meadow.png"_s);
        } else if (control == u"Remove"_s) {
            button = as<AppearanceSection>(shown).removeButton();
            twin.clearBackgroundImage();
        } else if (control == u"Enable…"_s) {
            button = as<PrivacySection>(shown).notificationsButton();
            twin.enableNotifications();
        }
        if (!button) {
            button = buttonTexted(shown, control);
        }
        QVERIFY2(button, qPrintable(control));
        // click() on a disabled button does nothing, so a disabled control is reported here rather
        // than by a later comparison.
        QVERIFY(button->isEnabled());
        // Copied before the click, so the picture and the unmoved order can be compared with it
        // afterwards.
        const DockConfiguration before = pressed.store().config();
        button->click();

        // The answers that come later: the notification service's and the written summary.
        if (control == u"Enable…"_s) {
            QTRY_VERIFY(pressed.store().config().notificationsEnabled);
            QTRY_VERIFY(twin.config().notificationsEnabled);
        } else if (control == u"Export Diagnostics…"_s) {
            // A file can exist before it is fully written, so its content is compared further down
            // with another wait.
            QTRY_VERIFY(QFile::exists(pressed.file(u"answer.json"_s)));
            QTRY_VERIFY(QFile::exists(called.file(u"answer.json"_s)));
        } else if (control == u"Import…"_s) {
            // The chosen file is read off the main thread.
            QTRY_COMPARE(pressed.store().config().style, u"white"_s);
            QTRY_COMPARE(twin.config().style, u"white"_s);
        }
        // The pressed store may still be waiting for its picture while the twin has already been
        // given the bytes, so the counts and configurations are waited for.
        QTRY_COMPARE(pressedChanges.count(), calledChanges.count());
        QTRY_COMPARE(pressed.store().config(), twin.config());
        QCOMPARE(pressed.store().error(), twin.error());
        // Equal errors are not enough, as both stores could fail alike.
        QVERIFY2(!twin.error(), qPrintable(twin.error().value_or(QString())));
        // "Choose Picture…" is the window's own panel, not a store call.
        QCOMPARE(pressed.panel.requests.size(),
                 called.panel.requests.size() + (control == u"Choose Picture…"_s));
        QTRY_COMPARE(readFile(pressed.file(u"answer.json"_s)), readFile(called.file(u"answer.json"_s)));
        QCOMPARE(QFile::exists(pressed.login->path()), QFile::exists(called.login->path()));

        // What each row is known to do, so that two stores doing nothing alike cannot pass.
        const DockConfiguration &after = pressed.store().config();
        if (control == u"Launch Halvorn at login"_s) {
            QVERIFY(QFile::exists(m_config.filePath(u"autostart/halvorn.desktop"_s)));
            QVERIFY(after.launchAtLogin);
            // The second press turns it off again. The twin is not called, as the comparison with
            // it is done.
            button->click();
            QTRY_VERIFY(!QFile::exists(m_config.filePath(u"autostart/halvorn.desktop"_s)));
            QVERIFY(!pressed.store().config().launchAtLogin);
        } else if (control == u"arrow.up on the first"_s || control == u"arrow.down on the last"_s) {
            // A move past either end must not even announce a change.
            QCOMPARE(pressedChanges.count(), 0);
            QCOMPARE(after, before);
        } else if (control.startsWith(u"arrow"_s)) {
            QCOMPARE(pressedChanges.count(), 1);
            // Both remaining rows displace the middle widget: from A, B, C, moving the first down
            // gives B, A, C and moving the last up gives A, C, B.
            QVERIFY(after.profiles[0].widgets.at(1).id != middle);
        } else if (control == u"minus.circle"_s) {
            QCOMPARE(after.profiles[0].widgets.size(), 2);
        } else if (control == u"circle"_s) {
            QCOMPARE(after.activeProfileID, std::optional(other));
        } else if (control == u"trash"_s) {
            QCOMPARE(after.profiles.size(), 1);
        } else if (control == u"Export…"_s || control == u"Export Diagnostics…"_s) {
            QCOMPARE(pressedChanges.count(), 0);
            const QByteArray written = readFile(pressed.file(u"answer.json"_s));
            QVERIFY(written.contains(control == u"Export…"_s ? "\"profiles\"" : "\"widgetKinds\""));
        } else if (control == u"Import…"_s) {
            QCOMPARE(after.style, u"white"_s);
        } else if (control == u"Choose Picture…"_s) {
            QCOMPARE(pressedChanges.count(), 1);
            // Being different from the old picture is not enough, as a cleared picture would
            // differ too.
            QVERIFY(after.desktopOptions().backgroundImage != before.desktopOptions().backgroundImage);
            QVERIFY(!after.desktopOptions().backgroundImage.isEmpty());
        } else if (control == u"Remove"_s) {
            QCOMPARE(pressedChanges.count(), 1);
            QVERIFY(after.desktopOptions().backgroundImage.isEmpty());
        }
    }
};

QTEST_MAIN(SettingsControlsTest)
#include "SettingsControlsTest.moc"
