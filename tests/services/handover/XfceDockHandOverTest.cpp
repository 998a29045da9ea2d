/*
 * Checks handing over and restoring the Xfce panels' auto-hide behaviour through a real xfconfd.
 * Most tests write a channel file, start the daemon on it, take a sorted snapshot of the panel
 * properties, act, and compare a second snapshot with the first. The snapshots carry the type of
 * each value, so a restore that changes a type or leaves an extra property is noticed. Some tests
 * drive NativeDockState directly, while those about waiting and threads use DockHandOver and its
 * applied signal. cleanup() stops the daemon after each test row, so the next one starts from its
 * own files.
 */
#include "HandOverChild.h"
#include "platform/dbus/XfconfChannel.h"
#include "services/handover/DockHandOver.h"
#include "services/handover/XfceDockPreferences.h"
#include "support/PreferencesProbe.h"
#include "support/ProcessSignal.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <pwd.h>
#include <unistd.h>

namespace {

// Expected when the properties could be read but the change was refused.
const QString xfceHandOverSentence
    = "The desktop dock preferences could not be saved. Recovery data was retained if restoration failed.";
// Expected when the daemon is missing or does not answer, so the hand-over ends at the reading.
const QString xfceUnreadSentence
    = "The desktop dock preferences could not be read, so they were left unchanged.";

// Four listed panels: one along the top, one in the middle of the bottom edge, a vertical one in
// the bottom-left corner (which stands on the left side), one along the whole bottom; and a
// fifth at the bottom that the panel list no longer names. The two bottom panels' behaviours
// come from the test row.
QByteArray channel(const QString &middle, const QString &whole)
{
    // Turns "uint:1" into a property line of type uint with value 1. Empty text gives no line at
    // all, so the property is unset, which is a different state from 0.
    const auto behaviour = [](const QString &typed) -> QString {
        if (typed.isEmpty()) {
            return {};
        }
        const QStringList parts = typed.split(':');
        return QString("      <property name=\"autohide-behavior\" type=\"%1\" value=\"%2\"/>\n")
            .arg(parts[0], parts[1]);
    };
    // The placeholders stand at the start of a line because the inserted text brings its own
    // indentation and line break. With empty text the closing tag simply follows, and the XML
    // stays valid.
    return QString(R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <value type="int" value="2"/>
    <value type="int" value="3"/>
    <value type="int" value="4"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="autohide-behavior" type="uint" value="0"/>
    </property>
    <property name="panel-2" type="empty">
      <property name="position" type="string" value="p=10;x=0;y=0"/>
%1    </property>
    <property name="panel-3" type="empty">
      <property name="position" type="string" value="p=8;x=0;y=0"/>
      <property name="mode" type="uint" value="1"/>
    </property>
    <property name="panel-4" type="empty">
      <property name="position" type="string" value="p=12;x=0;y=0"/>
%2    </property>
    <property name="panel-5" type="empty">
      <property name="position" type="string" value="p=12;x=0;y=0"/>
    </property>
  </property>
</channel>
)")
        .arg(behaviour(middle), behaviour(whole))
        .toUtf8();
}

// Every property of the panels as "path=type:value", the D-Bus type included, sorted.
QStringList panelProperties()
{
    // The channel is opened anew for each call, so the lines show what the daemon holds at that
    // moment.
    const std::optional<QVariantMap> properties = XfconfChannel("xfce4-panel").properties("/panels");
    if (!properties) {
        // An unreachable daemon gives a value that can be compared instead of a failure. The
        // restore test with no daemon relies on it, as its snapshots before and after are then
        // equal.
        return { "unreachable" };
    }
    QStringList lines;
    for (auto it = properties->cbegin(); it != properties->cend(); ++it) {
        QString value = it.value().toString();
        // toString() gives an empty string for a list, so the items are written one by one. The
        // panel list becomes "int:1,int:2,int:3,int:4".
        if (it.value().metaType().id() == QMetaType::QVariantList) {
            QStringList items;
            for (const QVariant &item : it.value().toList()) {
                items.append(QString(item.metaType().name()) + ':' + item.toString());
            }
            value = items.join(',');
        }
        // An example is "/panels/panel-2/autohide-behavior=uint:1". With the type name in the
        // line, int:0 and uint:0 count as different.
        lines.append(it.key() + '=' + it.value().metaType().name() + ':' + value);
    }
    // In the order handedOver() gives its lines.
    lines.sort();
    return lines;
}

// Empty when nothing was thrown, so an action that wrongly succeeds does not match the sentence a
// test expects.
QString xfceErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

// The Xfce panels through a real xfconfd on the private session bus the test runs in, started
// for each test on a channel file of the test's.
class XfceDockHandOverTest : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> m_config;
    // Declared after the directory and therefore destroyed before it, so the process is gone
    // before its files are removed.
    QProcess m_xfconfd;

    // Starts xfconfd on the given panel channel; `lockedBySystem` adds an administrator's copy
    // that locks the channel for this user (xfconf locks for the users it names).
    void startXfconf(const QByteArray &panelChannel, bool lockedBySystem = false)
    {
        // Replaces the previous test's directory with an empty one, so no saved setting is carried
        // over. cleanup() has stopped the daemon that used the old one by then.
        m_config.emplace();
        const QString user = m_config->filePath("user/xfce4/xfconf/xfce-perchannel-xml");
        const QString system = m_config->filePath("system/xfce4/xfconf/xfce-perchannel-xml");
        QVERIFY(QDir().mkpath(user));
        QVERIFY(QDir().mkpath(system));
        QFile file(user + "/xfce4-panel.xml");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(panelChannel);
        // Closing writes out the buffered bytes, which have to be in the file before xfconfd
        // starts at the end of this method.
        file.close();
        if (lockedBySystem) {
            QFile locked(system + "/xfce4-panel.xml");
            QVERIFY(locked.open(QIODevice::WriteOnly));
            const passwd *account = ::getpwuid(::getuid());
            QVERIFY(account);
            const QByteArray lockedFor = "version=\"1.0\" locked=\"" + QByteArray(account->pw_name) + "\">";
            // Only the channel tag has "version" directly followed by the closing bracket. In the
            // XML declaration the encoding comes next, so that line is left alone. The replacement
            // works on a copy, as replace() changes the array it is called on.
            locked.write(QByteArray(panelChannel).replace("version=\"1.0\">", lockedFor));
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both the user's and the system's configuration directories are redirected, so the daemon
        // reads the test's files and not those of the account running it.
        environment.insert("XDG_CONFIG_HOME", m_config->filePath("user"));
        environment.insert("XDG_CONFIG_DIRS", m_config->filePath("system"));
        HandOverChild::startService(m_xfconfd, XFCONFD, "org.xfce.Xfconf", environment);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the tests, which would otherwise change panel settings
        // on whatever session bus they found.
        QVERIFY2(qEnvironmentVariableIsSet("HALVORN_PRIVATE_BUS"), "run under with-session-bus.sh");
    }

    void cleanup()
    {
        // Runs after failed tests too. The check is needed because some tests never start the
        // daemon.
        if (m_xfconfd.state() != QProcess::NotRunning) {
            HandOverChild::stopService(m_xfconfd, "org.xfce.Xfconf");
        }
    }

    void bottomPanelsAreTheOnesAlongTheBottomEdge()
    {
        // Panels 2, 4 and 6 count as bottom panels, the last although its p= comes after the
        // coordinates. Panel 1 is at the top, panel 3 is vertical because of its mode, panel 5 is
        // not in the list, and panel 7 has p=0, which does not count even with y=900.
        QVariantMap properties {
            { "/panels", QVariantList { 1, 2, 3, 4, 6, 7 } },
            { "/panels/panel-1/position", "p=6;x=0;y=0" },
            { "/panels/panel-2/position", "p=10;x=0;y=0" },
            { "/panels/panel-3/position", "p=8;x=0;y=0" },
            { "/panels/panel-3/mode", 1u },
            { "/panels/panel-4/position", "p=4;x=10;y=20" },
            { "/panels/panel-5/position", "p=12;x=0;y=0" },
            { "/panels/panel-6/position", "x=0;y=0;p=12" },
            { "/panels/panel-7/position", "p=0;x=100;y=900" },
        };
        QCOMPARE(XfceDockPreferences::bottomPanels(properties),
                 QStringList({ "/panels/panel-2/autohide-behavior", "/panels/panel-4/autohide-behavior",
                               "/panels/panel-6/autohide-behavior" }));
        // Without the list the panels are taken from the property names, so panel 5 joins 2, 4 and
        // 6 and the count is four.
        properties.remove("/panels");
        QCOMPARE(XfceDockPreferences::bottomPanels(properties).size(), 4);
    }

    void layouts_data()
    {
        // The bottom panels' behaviours as "type:value", empty for unset.
        QTest::addColumn<DockLayout>("layout");
        QTest::addColumn<QString>("middle");
        QTest::addColumn<QString>("whole");
        // The second panel has no behaviour at first, so giving back must remove the property
        // again and not write a 0.
        QTest::newRow("swap over intelligent hiding") << DockLayout::swap << "uint:1" << QString();
        // The int:0 has to come back as an int, although the hand-over writes a uint in its place.
        QTest::newRow("replace over panels that never hide, one typed int") << DockLayout::replace << "uint:0"
                                                                            << "int:0";
        // The first panel already has the value the hand-over sets, so it looks the same
        // throughout. The second goes from unset to uint:2 and back.
        QTest::newRow("replaceAutoHide over an always hidden panel")
            << DockLayout::replaceAutoHide << "uint:2" << QString();
    }

    // The bottom panels always hide; nothing else changed.
    static QStringList handedOver(QStringList properties)
    {
        // The old lines are removed and new ones appended, since a behaviour that was unset has no
        // line to edit. The result is sorted again because panelProperties() returns its lines
        // sorted.
        properties.removeIf([](const QString &line) {
            return line.contains("panel-2/autohide") || line.contains("panel-4/autohide");
        });
        properties.append("/panels/panel-2/autohide-behavior=uint:2");
        properties.append("/panels/panel-4/autohide-behavior=uint:2");
        properties.sort();
        return properties;
    }

    void handsOverAndBack_data() { layouts_data(); }
    void handsOverAndBack()
    {
        QFETCH(DockLayout, layout);
        QFETCH(QString, middle);
        QFETCH(QString, whole);
        startXfconf(channel(middle, whole));
        // Taken from the running daemon and not from the XML, so both sides of the later
        // comparisons come from the same source.
        const QStringList before = panelProperties();
        QTemporaryDir data;
        DesktopDockPreferences preferences(DesktopDock::Kind::xfce, data.filePath("own"));
        NativeDockState state(data.path(), preferences);

        state.apply(layout);
        QCOMPARE(panelProperties(), handedOver(before));
        QVERIFY(QFile::exists(state.desktopUrl()));

        // Another layout that gives the panels back. The snapshot must equal the first one line
        // for line, including the types and any property that was missing.
        state.apply(DockLayout::revealBottom);
        QCOMPARE(panelProperties(), before);
        QVERIFY(!QFile::exists(state.url()));
        QVERIFY(!QFile::exists(state.desktopUrl()));
    }

    void aCrashIsRecoveredAtTheNextStart_data() { layouts_data(); }
    void aCrashIsRecoveredAtTheNextStart()
    {
        QFETCH(DockLayout, layout);
        QFETCH(QString, middle);
        QFETCH(QString, whole);
        startXfconf(channel(middle, whole));
        const QStringList before = panelProperties();
        QTemporaryDir data;

        // Leaves the panels hidden with the recovery files in the directory, as the next
        // comparison confirms, and nothing in this process has applied a layout.
        HandOverChild::handOverAndDie(DesktopDock::Kind::xfce, layout, data.path());
        QCOMPARE(panelProperties(), handedOver(before));

        DesktopDockPreferences preferences(DesktopDock::Kind::xfce, data.filePath("own"));
        // The constructor finds the files and restores the panels, so the checks below need no
        // apply().
        NativeDockState next(data.path(), preferences);
        QCOMPARE(next.recoveryError(), std::nullopt);
        QCOMPARE(panelProperties(), before);
        QVERIFY(!QFile::exists(next.url()));
    }

    // The administrator's lock refuses the change. The panels never lost their values, so
    // putting them back succeeds and no recovery file is left to block the next start.
    void aLockedChannelFailsTheHandOver()
    {
        // The locked copy has the same content as the user's file, so the values still read
        // normally and only the write is refused. That is why the hand-over sentence is expected
        // and not the unread one.
        startXfconf(channel("uint:1", QString()), true);
        const QStringList before = panelProperties();
        QTemporaryDir data;
        DesktopDockPreferences preferences(DesktopDock::Kind::xfce, data.filePath("own"));
        NativeDockState state(data.path(), preferences);
        QCOMPARE(xfceErrorOf([&] { state.apply(DockLayout::replace); }), xfceHandOverSentence);
        // A failed hand-over must not count as the current layout.
        QVERIFY(!state.current());
        QCOMPARE(panelProperties(), before);
        QVERIFY(!QFile::exists(state.url()));
        QVERIFY(!QFile::exists(state.desktopUrl()));
    }

    void noPanelDaemonNoHandOver()
    {
        // No daemon is started here, so the very first reading fails and there is nothing to
        // record for a recovery.
        QTemporaryDir data;
        DesktopDockPreferences preferences(DesktopDock::Kind::xfce, data.filePath("own"));
        NativeDockState state(data.path(), preferences);
        QCOMPARE(xfceErrorOf([&] { state.apply(DockLayout::replace); }), xfceUnreadSentence);
        QVERIFY(!QFile::exists(state.url()));
        QVERIFY(!QFile::exists(state.desktopUrl()));
    }

    // xfconfd stopped (SIGSTOP): the hand-over waits out one short call, not each of its calls,
    // and leaves the panels alone.
    void aStoppedDaemonHoldsTheHandOverUpBriefly()
    {
        startXfconf(channel("uint:1", QString()));
        QTemporaryDir data;
        DesktopDockPreferences preferences(DesktopDock::Kind::xfce, data.filePath("own"));
        // Constructed before the daemon is stopped, so apply() is the first to meet the silence.
        NativeDockState state(data.path(), preferences);
        const pid_t daemon = pid_t(m_xfconfd.processId());
        QVERIFY(signalProcess(daemon, SIGSTOP));
        // Resumes the daemon even when a check fails and returns early. A stopped process does not
        // act on a termination request until it is continued, so cleanup() depends on this.
        const auto resume = qScopeGuard([daemon] { signalProcess(daemon, SIGCONT); });
        QElapsedTimer handing;
        handing.start();
        QCOMPARE(xfceErrorOf([&] { state.apply(DockLayout::replace); }), xfceUnreadSentence);
        // The limit is well above one short wait but would be passed if several calls each ran
        // into a longer timeout.
        QVERIFY2(handing.elapsed() < 4000, "the hand-over waited for the stopped daemon call after call");
        QVERIFY(!QFile::exists(state.url()));
    }

    // The restore mode on Xfce with nothing saved resets the bottom panels only where a panel
    // runs; without one there is nothing to restore, and it says so.
    void theRestoreModeResetsOnlyARunningPanel_data()
    {
        QTest::addColumn<bool>("daemon");
        QTest::addColumn<bool>("panel");
        QTest::addColumn<QByteArray>("said");
        QTest::addColumn<bool>("changed");
        const QByteArray none = "No desktop dock runs in this session, so there was none to restore.\n";
        QTest::newRow("xfconfd without a panel") << true << false << none << false;
        // Both snapshots read "unreachable" in this row, so they count as unchanged.
        QTest::newRow("neither xfconfd nor a panel") << false << false << none << false;
        QTest::newRow("a panel") << true << true
                                 << QByteArray("No saved settings were available. The desktop dock has been "
                                               "reset to system defaults.\n")
                                 << true;
    }
    void theRestoreModeResetsOnlyARunningPanel()
    {
        QFETCH(bool, daemon);
        QFETCH(bool, panel);
        QFETCH(QByteArray, said);
        QFETCH(bool, changed);
        if (daemon) {
            startXfconf(channel("uint:1", QString()));
        }
        const QStringList before = panelProperties();
        QDBusConnection panelBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "panel");
        // Disconnecting frees the connection's name for the next row. The service name goes with
        // the connection, so that row does not find a panel left over from this one.
        const auto leave = qScopeGuard([] { QDBusConnection::disconnectFromBus("panel"); });
        if (panel) {
            // Owning the service name is all it takes for a panel to count as running here. No
            // panel process is started.
            QVERIFY(panelBus.registerService(XfceDockPreferences::panelService));
        }
        QTemporaryDir data;

        QCOMPARE(HandOverChild::restoreMode("XFCE", data.path()), said);
        // Only the difference is checked, not the value the reset leaves. The panel starts with
        // uint:1, so that there is something for a reset to change.
        QCOMPARE(panelProperties() != before, changed);
    }

    // xfconfd stopped (SIGSTOP) when the layout goes back to Fixed: the panels stay hidden while
    // the change waits for the daemon, quietly, and come back once it answers again.
    void aChangeWaitsForAStoppedDaemon()
    {
        startXfconf(channel("uint:1", QString()));
        const QStringList before = panelProperties();
        QTemporaryDir data;
        DesktopDockPreferences preferences(DesktopDock::Kind::xfce, data.filePath("own"));
        DockHandOver handOver(data.path(), preferences);
        // DockHandOver reports its results by signal, so the spy has to be connected before the
        // first apply(). Its second argument is the error, and nullopt means success.
        QSignalSpy applied(&handOver, &DockHandOver::applied);
        handOver.apply(DockLayout::replace);
        QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 1, 20000);
        QCOMPARE(applied.first().at(1).value<std::optional<QString>>(), std::nullopt);
        QCOMPARE(panelProperties(), handedOver(before));

        const pid_t daemon = pid_t(m_xfconfd.processId());
        QVERIFY(signalProcess(daemon, SIGSTOP));
        const auto resume = qScopeGuard([daemon] { signalProcess(daemon, SIGCONT); });
        // Going to Fixed gives the panels back, which needs the daemon that has just been stopped.
        handOver.apply(DockLayout::fixed);
        QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 2, 20000);
        // The first failed attempt is reported with an error. The wanted layout is then kept in
        // waitingFor(), while current() stays at the layout that is really in force.
        QVERIFY(applied.last().at(1).value<std::optional<QString>>());
        QCOMPARE(handOver.waitingFor(), std::optional(DockLayout::fixed));
        QCOMPARE(handOver.current(), std::optional(DockLayout::replace));
        // This retry fails as well, because the daemon is still stopped. The count staying at 2
        // shows that a repeated failure sends no further signal.
        handOver.retry();
        QTRY_VERIFY(handOver.isSettled());
        QCOMPARE(applied.size(), 2);

        // The guard above sends the signal a second time at the end, which does nothing to a
        // process that is already running.
        QVERIFY(signalProcess(daemon, SIGCONT));
        // The macro below evaluates this again on each poll, so it retries until the change is no
        // longer waiting. A single retry could still come too early for a daemon that has just
        // been continued.
        const auto retried = [&] {
            handOver.retry();
            return !handOver.waitingFor();
        };
        QTRY_VERIFY_WITH_TIMEOUT(retried(), 30000);
        // Exactly one more signal, the successful one, however many retries it took.
        QCOMPARE(applied.size(), 3);
        QCOMPARE(applied.last().at(1).value<std::optional<QString>>(), std::nullopt);
        QCOMPARE(handOver.current(), std::optional(DockLayout::fixed));
        QCOMPARE(panelProperties(), before);
        QVERIFY(!QFile::exists(data.filePath("native-dock-recovery.plist")));
    }

    // The shared session connection keeps its last blocking call's error without a lock, so
    // blocking calls on it from two threads at once corrupt the heap. The session's own dock,
    // found running on the bus and reached through xfconfd from the hand-over's thread, leaves
    // the main thread's error as it was.
    void theSessionsDockIsReachedOffTheSharedConnection()
    {
        startXfconf(channel("uint:1", QString()));
        const QStringList before = panelProperties();
        const QString panelName = "xfce panel stand-in";
        const QDBusConnection panel = QDBusConnection::connectToBus(QDBusConnection::SessionBus, panelName);
        const auto panelGoes = qScopeGuard([&] { QDBusConnection::disconnectFromBus(panelName); });
        QVERIFY(panel.interface()->registerService(XfceDockPreferences::panelService).isValid());
        const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
        // With the variable gone the desktop cannot be recognised by it and has to be found
        // through the panel's name on the bus. The preferences below are therefore constructed
        // without a kind.
        qunsetenv("XDG_CURRENT_DESKTOP");
        const auto desktopBack = qScopeGuard([&] { qputenv("XDG_CURRENT_DESKTOP", desktop); });
        const QDBusConnection shared = QDBusConnection::sessionBus();
        // A call to a service nobody owns leaves ServiceUnknown as the shared connection's last
        // error. It serves as a marker, because a later blocking call there would replace it.
        shared.call(
            QDBusMessage::createMethodCall("org.example.Nobody", "/", "org.example.Nobody", "Missing"));
        QCOMPARE(shared.lastError().type(), QDBusError::ServiceUnknown);

        QTemporaryDir data;
        DesktopDockPreferences preferences(data.filePath("own"));
        DockHandOver handOver(data.path(), preferences);
        QSignalSpy applied(&handOver, &DockHandOver::applied);
        handOver.apply(DockLayout::replace);
        QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 1, 20000);
        // The kind was worked out during the hand-over, which shows that the search on the bus
        // took place while the marker was being watched.
        QCOMPARE(preferences.kind(), DesktopDock::Kind::xfce);
        QCOMPARE(shared.lastError().type(), QDBusError::ServiceUnknown);
        // Confirms that the panels were really changed through xfconfd. Without that, an untouched
        // marker would prove nothing.
        QVERIFY(panelProperties() != before);
    }

    // A record may only name the panels' auto-hide behaviours.
    void aRecordOfOtherPropertiesIsRefused()
    {
        startXfconf(channel("uint:1", QString()));
        const QStringList before = panelProperties();
        QTemporaryDir data;
        PlistFile::write(data.filePath("native-dock-recovery.plist"),
                         PropertyList::toBinary(
                             QVariantMap { { "autohide", false }, { "autohide-delay", "__absent__" } }));
        // The record is well formed and names an existing panel, but its property is the position.
        // If it were accepted, panel 2 would go from p=10 to p=6, the value the top panel has.
        PlistFile::write(data.filePath("desktop-dock-recovery.json"),
                         R"({"backend": "xfce", "values": {"channel": "xfce4-panel", "properties": {)"
                         R"("/panels/panel-2/position": {"type": "s", "value": "p=6;x=0;y=0"}}}})");
        DesktopDockPreferences preferences(DesktopDock::Kind::xfce, data.filePath("own"));
        NativeDockState state(data.path(), preferences);
        QCOMPARE(state.recoveryError(),
                 std::optional<QString>(
                     "The saved desktop dock recovery file is invalid. It has been preserved."));
        // The refusal comes before any write, so the snapshot is the same as before the state was
        // constructed.
        QCOMPARE(panelProperties(), before);
    }
};

HANDOVER_TEST_MAIN(XfceDockHandOverTest)
#include "XfceDockHandOverTest.moc"
