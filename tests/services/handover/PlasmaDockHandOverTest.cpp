/*
 * Checks that applying a dock layout sets Plasma's bottom panels to auto-hide and that undoing it
 * gives each panel its former mode back. A test drives NativeDockState on its own thread. The
 * scripts this sends travel over D-Bus to a fake shell on a second thread, whose panel list and
 * script log the test then reads under a mutex. initTestCase() sets the fake up once, and init()
 * resets it before each test row, so a test that wants a failing shell switches that on
 * afterwards. The files in a temporary directory show whether recovery data was kept or cleared.
 */
#include "HandOverChild.h"
#include "services/handover/PlasmaDockPreferences.h"
#include "support/PreferencesProbe.h"

#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Expected once the modes could be read but the change did not take effect.
const QString plasmaHandOverSentence
    = "The desktop dock preferences could not be saved. Recovery data was retained if restoration failed.";
// Expected when the first reading already fails, because the shell refuses it, never answers or is
// not on the bus.
const QString plasmaUnreadSentence
    = "The desktop dock preferences could not be read, so they were left unchanged.";

struct PlasmaPanel
{
    qint64 id;
    QString location;
    // Holds the mode as scripting text, such as "none", "autohide", "dodgewindows" or
    // "windowscover". The fake stores whatever text arrives and does not check it against a list
    // of modes.
    QString hiding;
};

// "id location hiding" of each panel, for comparing.
QStringList described(const QList<PlasmaPanel> &panels)
{
    QStringList lines;
    for (const PlasmaPanel &panel : panels) {
        // Panel 2 of the default desktop becomes "2 bottom none", so a failed comparison shows the
        // panel and its mode as text.
        lines.append(QString::number(panel.id) + ' ' + panel.location + ' ' + panel.hiding);
    }
    return lines;
}

// Stands in for plasmashell's scripting on its own connection and thread: it keeps panels,
// records every script, answers the panel listing with the bottom panels and carries out the
// hiding modes a script gives them. It runs only the two scripts the hand-over sends and takes
// the values out of the script's JSON literal.
class FakePlasmaShell : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")

public:
    explicit FakePlasmaShell(const QDBusConnection &bus)
        : m_bus(bus)
    {
    }

    void reset(const QList<PlasmaPanel> &panels)
    {
        // The failure switches are cleared together with the panels and the log, so a refusal or
        // silence set by one test cannot reach the next.
        const QMutexLocker lock(&m_mutex);
        m_panels = panels;
        m_scripts.clear();
        refusal.clear();
        keepsModes = false;
        silent = false;
    }
    QList<PlasmaPanel> panels() const
    {
        // The list is copied out under the lock, so the caller can go through it while the fake's
        // thread handles another script.
        const QMutexLocker lock(&m_mutex);
        return m_panels;
    }
    QStringList scripts() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_scripts;
    }
    // Set before a test step, read on the fake's thread.
    void refuse(const QString &error)
    {
        const QMutexLocker lock(&m_mutex);
        refusal = error;
    }
    void keepModes()
    {
        const QMutexLocker lock(&m_mutex);
        keepsModes = true;
    }
    // Scripts are taken and never answered, as by a shell that hangs.
    void keepSilent()
    {
        const QMutexLocker lock(&m_mutex);
        silent = true;
    }

public Q_SLOTS:
    // Runs on the thread the fake was moved to. Qt D-Bus fills the trailing QDBusMessage with the
    // incoming call, which is needed to hold back the normal reply or to send an error in its
    // place.
    QString evaluateScript(const QString &script, const QDBusMessage &message)
    {
        const QMutexLocker lock(&m_mutex);
        // Logged before any refusal or silence, so a script that fails still counts. The hung
        // shell test relies on this when it expects exactly one.
        m_scripts.append(script);
        if (silent) {
            // A delayed reply tells Qt D-Bus not to send the return value. As nothing is sent
            // later either, the caller waits until its own timeout.
            message.setDelayedReply(true);
            return {};
        }
        if (!refusal.isEmpty()) {
            return fail(message, refusal);
        }
        if (script == PlasmaDockPreferences::readScript()) {
            QJsonArray found;
            for (const PlasmaPanel &panel : std::as_const(m_panels)) {
                if (panel.location == "bottom") {
                    found.append(QJsonObject { { "id", panel.id }, { "hiding", panel.hiding } });
                }
            }
            // For the default desktop this gives
            // [{"hiding":"none","id":2},{"hiding":"windowscover","id":7}], since QJsonObject sorts
            // its keys. The reader also has to cope with the line break after the JSON.
            return QString::fromUtf8(QJsonDocument(found).toJson(QJsonDocument::Compact)) + '\n';
        }
        const QString start = "var wanted = ";
        // The first semicolon followed by a line break ends the literal. A recorded mode cannot
        // end it early, because JSON writes a line break inside a string as a backslash and an n.
        const qsizetype end = script.indexOf(";\n");
        if (!script.startsWith(start) || end < 0) {
            return fail(message, "ReferenceError: unknown script");
        }
        QJsonParseError error;
        const QJsonDocument wanted
            = QJsonDocument::fromJson(script.mid(start.size(), end - start.size()).toUtf8(), &error);
        // The literal is parsed as strict JSON, so a mode that broke out of its string would leave
        // text after the array and come back as an error, with no panel changed.
        if (error.error != QJsonParseError::NoError || !wanted.isArray()) {
            return fail(message, "SyntaxError: " + error.errorString());
        }
        for (const QJsonValue &item : wanted.array()) {
            for (PlasmaPanel &panel : m_panels) {
                // Ids that match no panel are passed over. With keepsModes set the script still
                // succeeds but changes nothing, so the sender can notice only by reading the modes
                // again.
                if (panel.id == item["id"].toInteger() && !keepsModes) {
                    panel.hiding = item["hiding"].toString();
                }
            }
        }
        return {};
    }

private:
    QString fail(const QDBusMessage &message, const QString &error)
    {
        // Without the delayed reply Qt D-Bus would also answer the call with the empty string
        // returned below, and the caller would see a success.
        message.setDelayedReply(true);
        m_bus.send(message.createErrorReply(QDBusError::Failed, error));
        return {};
    }

    QDBusConnection m_bus;
    // Guards the panels, the log and the three switches, which the test thread and the fake's
    // thread share. It is mutable because the const getters lock it too.
    mutable QMutex m_mutex;
    QList<PlasmaPanel> m_panels;
    QStringList m_scripts;
    QString refusal;
    bool keepsModes = false;
    bool silent = false;
};

} // namespace

// The macro specialises a Qt template and has to stand at global scope, so the unnamed namespace
// is closed before it and opened again after it.
Q_DECLARE_METATYPE(PlasmaPanel)

namespace {

// The top panel must stay as it is, and the two bottom panels differ in mode, so a restore that
// gave both the same mode would be noticed.
const QList<PlasmaPanel> desktop { { 1, "top", "none" },
                                   { 2, "bottom", "none" },
                                   { 7, "bottom", "windowscover" } };

} // namespace

// Plasma's panels through desktop scripting, against a stand-in for plasmashell on the private
// session bus the test runs in.
class PlasmaDockHandOverTest : public QObject
{
    Q_OBJECT

    QDBusConnection m_shellBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "plasmashell");
    // apply() is checked as soon as it returns, so the fake needs a thread of its own to answer
    // while the test's thread is still inside that call.
    QThread m_shellThread;
    // Has no parent, because moveToThread() refuses an object with one, so cleanupTestCase()
    // deletes it.
    FakePlasmaShell *m_shell = nullptr;

    // Returns an empty string when nothing was thrown, which equals neither expected sentence, so
    // an action that wrongly succeeds fails the comparison.
    static QString errorOf(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what());
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase() makes Qt Test skip the test functions, so without the
        // variable no panels of a running session are touched.
        QVERIFY2(qEnvironmentVariableIsSet("HALVORN_PRIVATE_BUS"), "run under with-session-bus.sh");
        m_shell = new FakePlasmaShell(m_shellBus);
        m_shell->moveToThread(&m_shellThread);
        m_shellThread.start();
        // The object is registered before the service name, so a caller that finds the name also
        // finds the object behind it.
        QVERIFY(m_shellBus.registerObject("/PlasmaShell", m_shell, QDBusConnection::ExportAllSlots));
        QVERIFY(m_shellBus.registerService("org.kde.plasmashell"));
    }

    void cleanupTestCase()
    {
        m_shellBus.unregisterService("org.kde.plasmashell");
        m_shellBus.unregisterObject("/PlasmaShell");
        // The thread is stopped and waited for before the delete, so no script can still be
        // running in the fake when it goes.
        m_shellThread.quit();
        m_shellThread.wait();
        delete m_shell;
    }

    void init() { m_shell->reset(desktop); }

    // Shared rows for the two tests below. Qt Test does not run a slot whose name ends in _data as
    // a test.
    void layouts_data()
    {
        QTest::addColumn<DockLayout>("layout");
        QTest::addColumn<QList<PlasmaPanel>>("before");
        QTest::newRow("swap") << DockLayout::swap << desktop;
        QTest::newRow("replace over a dodging panel")
            << DockLayout::replace
            << QList<PlasmaPanel> { { 3, "bottom", "dodgewindows" }, { 4, "left", "autohide" } };
        // This panel hides already, so handing over leaves its mode as it was, and giving back
        // must not turn it into "none".
        QTest::newRow("replaceAutoHide over an auto-hiding panel")
            << DockLayout::replaceAutoHide << QList<PlasmaPanel> { { 5, "bottom", "autohide" } };
    }

    // Bottom panels auto-hide, the others keep their modes.
    static QStringList handedOver(QList<PlasmaPanel> panels)
    {
        for (PlasmaPanel &panel : panels) {
            // With the second row "3 bottom dodgewindows" becomes "3 bottom autohide", while "4
            // left autohide" stays as it is.
            if (panel.location == "bottom") {
                panel.hiding = "autohide";
            }
        }
        return described(panels);
    }

    void handsOverAndBack_data() { layouts_data(); }
    void handsOverAndBack()
    {
        QFETCH(DockLayout, layout);
        QFETCH(QList<PlasmaPanel>, before);
        // Replaces the panels from init() with the row's and empties the log, so the loop at the
        // end sees this row's scripts alone.
        m_shell->reset(before);
        QTemporaryDir data;
        DesktopDockPreferences preferences(DesktopDock::Kind::plasma, data.filePath("own"));
        NativeDockState state(data.path(), preferences);

        state.apply(layout);
        QCOMPARE(described(m_shell->panels()), handedOver(before));
        QVERIFY(QFile::exists(state.desktopUrl()));

        // Floating needs no hidden panels, so this step gives them back. Both recovery files must
        // then be gone, or the next start would find something to restore.
        state.apply(DockLayout::floating);
        QCOMPARE(described(m_shell->panels()), described(before));
        QVERIFY(!QFile::exists(state.url()));
        QVERIFY(!QFile::exists(state.desktopUrl()));
        for (const QString &script : m_shell->scripts()) {
            QVERIFY(script == PlasmaDockPreferences::readScript()
                    || script.startsWith("var wanted = [{\"hiding\":"));
        }
    }

    void aCrashIsRecoveredAtTheNextStart_data() { layouts_data(); }
    void aCrashIsRecoveredAtTheNextStart()
    {
        QFETCH(DockLayout, layout);
        QFETCH(QList<PlasmaPanel>, before);
        m_shell->reset(before);
        QTemporaryDir data;

        HandOverChild::handOverAndDie(DesktopDock::Kind::plasma, layout, data.path());
        QCOMPARE(described(m_shell->panels()), handedOver(before));

        DesktopDockPreferences preferences(DesktopDock::Kind::plasma, data.filePath("own"));
        // Constructing the state over the directory the dead process left is what recovers the
        // panels. No apply() is needed, and the modes are compared straight afterwards.
        NativeDockState next(data.path(), preferences);
        QCOMPARE(next.recoveryError(), std::nullopt);
        QCOMPARE(described(m_shell->panels()), described(before));
        QVERIFY(!QFile::exists(next.url()));
    }

    // A recorded mode is the shell's own text or whatever was written in the record: either way
    // it reaches the script as a JSON string and comes out of it unchanged.
    void recordedModesReachTheScriptAsJson_data()
    {
        QTest::addColumn<QString>("hiding");
        QTest::addColumn<QString>("inScript");
        // Pasted in raw, this value would close its string and run a statement that removes
        // panels. As JSON its quotes are escaped and it stays one string.
        QTest::newRow("quotes and a statement")
            << "none\"}]; panels().forEach(function (p) { p.remove(); }); var x = [{\"a\":\""
            << "\"hiding\":\"none\\\"}]; panels().forEach(function (p) { p.remove(); }); var x = "
               "[{\\\"a\\\":\\\"\"";
        QTest::newRow("line breaks") << QString("a\nb") + QChar(0x2028) + "c"
                                     << "\"hiding\":\"a\\nb\\u2028c\"";
        QTest::newRow("a backslash") << "\\"
                                     << "\"hiding\":\"\\\\\"";
    }
    void recordedModesReachTheScriptAsJson()
    {
        QFETCH(QString, hiding);
        QFETCH(QString, inScript);
        QTemporaryDir data;
        // Both recovery files are in place before the state is constructed, because its
        // constructor reads them.
        PlistFile::write(data.filePath("native-dock-recovery.plist"),
                         PropertyList::toBinary(
                             QVariantMap { { "autohide", false }, { "autohide-delay", "__absent__" } }));
        const QJsonObject record {
            { "backend", "plasma" },
            { "values",
              QJsonObject { { "panels", QJsonArray { QJsonObject { { "id", 2 }, { "hiding", hiding } } } } } }
        };
        PlistFile::write(data.filePath("desktop-dock-recovery.json"), QJsonDocument(record).toJson());
        DesktopDockPreferences preferences(DesktopDock::Kind::plasma, data.filePath("own"));

        NativeDockState state(data.path(), preferences);
        QCOMPARE(state.recoveryError(), std::nullopt);
        // Index 1 is panel 2, the one the record names. Its mode has been through the script and
        // the fake's JSON parser and must equal the recorded text.
        QCOMPARE(m_shell->panels().at(1).hiding, hiding);
        const QStringList scripts = m_shell->scripts();
        // The first of the two scripts is already the one that writes the mode, so recovery does
        // not read the panels before it.
        QCOMPARE(scripts.size(), 2);
        QVERIFY2(scripts.first().contains(inScript), qPrintable(scripts.first()));
        QVERIFY(!scripts.first().contains(QChar(0x2028)));
        // Panel 7 is missing from the record and keeps "windowscover", although it stands at the
        // bottom too.
        QCOMPARE(described(m_shell->panels()).at(2), described(desktop).at(2));
    }

    void aShellThatDoesNotTakeTheModeFailsTheHandOver_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("error");
        QTest::newRow("widgets locked") << "Widgets are locked" << plasmaUnreadSentence;
        // An empty refusal selects keepModes() in the test body. The reading then succeeds and the
        // failure shows only after the write.
        QTest::newRow("script taken, modes kept") << QString() << plasmaHandOverSentence;
    }
    void aShellThatDoesNotTakeTheModeFailsTheHandOver()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, error);
        QTemporaryDir data;
        DesktopDockPreferences preferences(DesktopDock::Kind::plasma, data.filePath("own"));
        // Constructed while the fake still answers normally, so the failure switched on next meets
        // apply() alone.
        NativeDockState state(data.path(), preferences);
        if (refusal.isEmpty()) {
            m_shell->keepModes();
        } else {
            m_shell->refuse(refusal);
        }
        QCOMPARE(errorOf([&] { state.apply(DockLayout::replace); }), error);
        QVERIFY(!state.current());
        QCOMPARE(described(m_shell->panels()), described(desktop));
    }

    // A shell that never answers holds the hand-over up for one short wait, not one per script.
    void aHungShellHoldsTheHandOverUpBriefly()
    {
        QTemporaryDir data;
        DesktopDockPreferences preferences(DesktopDock::Kind::plasma, data.filePath("own"));
        NativeDockState state(data.path(), preferences);
        m_shell->keepSilent();
        QElapsedTimer handing;
        handing.start();
        QCOMPARE(errorOf([&] { state.apply(DockLayout::replace); }), plasmaUnreadSentence);
        QVERIFY2(handing.elapsed() < 5000, "the hand-over waited for the silent shell script after script");
        // One logged script shows that the hand-over gave up after its first unanswered reading
        // and sent no write.
        QCOMPARE(m_shell->scripts().size(), 1);
        QVERIFY(!QFile::exists(state.url()));
    }

    // The restore mode on Plasma with nothing saved resets the bottom panels only where the shell
    // runs; without it there is nothing to restore, and it says so.
    void theRestoreModeResetsOnlyARunningShell_data()
    {
        QTest::addColumn<bool>("shell");
        QTest::addColumn<QByteArray>("said");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("no shell") << false
                                  << QByteArray("No desktop dock runs in this session, so there was none to "
                                                "restore.\n")
                                  << described(desktop);
        // Expected after a reset: panels 2 and 7 both read "none", so panel 7 loses
        // "windowscover", and the top panel is left alone.
        QList<PlasmaPanel> reset = desktop;
        for (PlasmaPanel &panel : reset) {
            if (panel.location == "bottom") {
                panel.hiding = "none";
            }
        }
        QTest::newRow("the shell") << true
                                   << QByteArray("No saved settings were available. The desktop dock has "
                                                 "been reset to system defaults.\n")
                                   << described(reset);
    }
    void theRestoreModeResetsOnlyARunningShell()
    {
        QFETCH(bool, shell);
        QFETCH(QByteArray, said);
        QFETCH(QStringList, after);
        if (!shell) {
            QVERIFY(m_shellBus.unregisterService("org.kde.plasmashell"));
        }
        // A failed QCOMPARE returns from the function at once. The guard still puts the service
        // name back, which the later tests need.
        const auto back = qScopeGuard([this, shell] {
            if (!shell) {
                m_shellBus.registerService("org.kde.plasmashell");
            }
        });
        QTemporaryDir data;

        QCOMPARE(HandOverChild::restoreMode("KDE", data.path()), said);
        QCOMPARE(described(m_shell->panels()), after);
    }

    void noShellNoHandOver()
    {
        QVERIFY(m_shellBus.unregisterService("org.kde.plasmashell"));
        QTemporaryDir data;
        DesktopDockPreferences preferences(DesktopDock::Kind::plasma, data.filePath("own"));
        NativeDockState state(data.path(), preferences);
        QCOMPARE(errorOf([&] { state.apply(DockLayout::swap); }), plasmaUnreadSentence);
        // The failure comes before anything was changed, so no recovery file may be left behind.
        QVERIFY(!QFile::exists(state.url()));
        QVERIFY(m_shellBus.registerService("org.kde.plasmashell"));
    }
};

HANDOVER_TEST_MAIN(PlasmaDockHandOverTest)
#include "PlasmaDockHandOverTest.moc"
