/*
 * Runs an UpdateController against a FakeUpdater and a temporary folder tree, and checks the
 * decision it takes in its constructor, the values it copies from the updater and the answers it
 * gives through the delegate. A test builds a Setup with setup(), hands it to a fresh controller
 * and then reads both sides: notices and values on the controller, counters and the delegate
 * pointer on the fake. The tree is laid out once in initTestCase() and shared afterwards. Mirrored
 * values arrive with the event loop, so tests let it turn before they expect new ones.
 */
#include "services/updates/UpdateController.h"
#include "support/FakeUpdater.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

BuildInfo sound()
{
    // Settings with which the controller starts its updater from an ordinary folder. The key is 32
    // bytes in Base64 and is expected decoded on the delegate. The build number is text, since a
    // numeric QVariant reads as 0.
    return BuildInfo {
        { BuildInfoKey::buildNumber, u"1234"_s },
        { BuildInfoKey::feedAddress, u"https://brackenfold.com/updates/appcast.xml"_s },
        { BuildInfoKey::publicKey, QString::fromLatin1(QByteArray(32, 'k').toBase64()) },
        { BuildInfoKey::signedFeed, true },
        { BuildInfoKey::verifyBeforeExtraction, true },
        { BuildInfoKey::systemProfiling, false },
        { BuildInfoKey::scripting, false },
    };
}

} // namespace

// The controller decides once whether the updater runs, explains why not, and mirrors its values
// a turn of the event loop later.
class UpdateControllerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void decidesWhetherToRun_data();
    void decidesWhetherToRun();
    void readsTheBuildNumber_data();
    void readsTheBuildNumber();
    void mirrorsTheUpdaterLater();
    void answersTheUpdater();
    void inertDoesNothing();

private:
    // The bundle is given relative to m_root. The updater may be null, as in
    // readsTheBuildNumber().
    UpdateController::Setup setup(const BuildInfo &info, const QString &bundle, FakeUpdater *updater) const;

    // Removed with its contents when the test object is destroyed.
    QTemporaryDir m_root;
};

void UpdateControllerTest::initTestCase()
{
    QVERIFY(m_root.isValid());
    // An ordinary folder, one on removable media and a temporary one; setup() names the parents of
    // the last two in the location facts. An empty program file is enough, as nothing here runs
    // it.
    for (const QString &folder : { u"apps/Halvorn"_s, u"media/stick/Halvorn"_s, u"tmp/Halvorn"_s }) {
        QVERIFY(QDir().mkpath(m_root.filePath(folder + u"/bin"_s)));
        QFile program(m_root.filePath(folder + u"/bin/halvorn"_s));
        QVERIFY(program.open(QIODevice::WriteOnly));
    }
}

UpdateController::Setup UpdateControllerTest::setup(const BuildInfo &info, const QString &bundle,
                                                    FakeUpdater *updater) const
{
    UpdateController::Setup result;
    result.info = info;
    result.bundle = m_root.filePath(bundle);
    result.updater = updater;
    result.location.temporaryFolders = { m_root.filePath(u"tmp"_s) };
    result.location.removableFolders = { m_root.filePath(u"media"_s) };
    // Writing is allowed everywhere, so a refusal cannot come from permissions and has to come
    // from the folder lists above.
    result.location.writable = [](const QString &) { return true; };
    // The minimum of an offered item is measured against this: 11 passes and 13 does not.
    result.systemVersion = u"12"_s;
    return result;
}

void UpdateControllerTest::decidesWhetherToRun_data()
{
    QTest::addColumn<BuildInfo>("info");
    QTest::addColumn<QString>("bundle");
    QTest::addColumn<bool>("benchmarking");
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<bool>("runs");
    // Empty for none: a build without update settings and a benchmark run never check, silently.
    QTest::addColumn<QString>("notice");

    // One switched value is enough to make the settings count as wrong, although the rest match
    // sound().
    BuildInfo wrong = sound();
    wrong.insert(BuildInfoKey::scripting, true);
    const QString misconfigured
        = u"This copy's update settings are not the ones it was built with, so it will not check for updates."_s;
    QTest::newRow("no settings") << BuildInfo() << u"apps/Halvorn"_s << false << true << false << QString();
    QTest::newRow("no settings on removable media")
        << BuildInfo() << u"media/stick/Halvorn"_s << false << true << false << QString();
    // The settings are judged before the location. A sound copy on this stick gets the notice
    // about removable media, a wrong one the notice about its settings.
    QTest::newRow("wrong settings beat the location")
        << wrong << u"media/stick/Halvorn"_s << false << true << false << misconfigured;
    QTest::newRow("benchmark") << sound() << u"apps/Halvorn"_s << true << true << false << QString();
    // Benchmarking also comes before the location, so the notice this folder would otherwise bring
    // is left out.
    QTest::newRow("benchmark on removable media")
        << sound() << u"media/stick/Halvorn"_s << true << true << false << QString();
    QTest::newRow("removable media") << sound() << u"media/stick/Halvorn"_s << false << true << false
                                     << u"Halvorn is running from removable or read-only media. Copy it to a "
                                        u"folder in your home folder to "
                                        u"keep it up to date."_s;
    QTest::newRow("temporary copy") << sound() << u"tmp/Halvorn"_s << false << true << false
                                    << u"This copy of Halvorn runs from a temporary folder. Move it to a "
                                       u"folder in your home folder and open "
                                       u"it from there to keep it up to date."_s;
    QTest::newRow("runs") << sound() << u"apps/Halvorn"_s << false << true << true << QString();
    // Here runs is true although the start fails: it was tried once, the controller keeps its
    // updater and the delegate stays set. What differs from the row above is the notice.
    QTest::newRow("failed start")
        << sound() << u"apps/Halvorn"_s << false << false << true
        << u"Updates could not start. Download the latest version from brackenfold.com."_s;
}

void UpdateControllerTest::decidesWhetherToRun()
{
    QFETCH(BuildInfo, info);
    QFETCH(QString, bundle);
    QFETCH(bool, benchmarking);
    QFETCH(bool, startSucceeds);
    QFETCH(bool, runs);
    QFETCH(QString, notice);

    // Declared before the controller that points to it, so it is destroyed after it.
    FakeUpdater updater;
    updater.startSucceeds = startSucceeds;
    UpdateController::Setup given = setup(info, bundle, &updater);
    given.benchmarking = benchmarking;
    UpdateController controller(given);
    QCOMPARE(controller.notice().value_or(QString()), notice);
    QCOMPARE(controller.updater() != nullptr, runs);
    // The fake counts its starts, so this catches a second start as well as a missing one.
    QCOMPARE(updater.starts, runs ? 1 : 0);
    QCOMPARE(updater.delegate != nullptr, runs);
    if (!runs) {
        // Nothing moves and a check does nothing.
        QTest::qWait(0);
        // Pending mirror updates get their chance to run here. Without this, canCheck() could be
        // false just because it is still early.
        QCoreApplication::processEvents();
        QVERIFY(!controller.canCheck());
        controller.check();
        QCOMPARE(updater.checks, 0);
    }
}

void UpdateControllerTest::readsTheBuildNumber_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("build");
    QTest::newRow("decimal") << QVariant(u"1234"_s) << qint64(1234);
    // The text is not cut to 1: what is not a whole number gives 0, as a missing value does.
    QTest::newRow("dotted") << QVariant(u"1.2"_s) << qint64(0);
    QTest::newRow("missing") << QVariant() << qint64(0);
    // A number stored as a number also gives 0; the setting has to be a string.
    QTest::newRow("not text") << QVariant(1234) << qint64(0);
}

void UpdateControllerTest::readsTheBuildNumber()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, build);
    BuildInfo info;
    if (value.isValid()) {
        info.insert(BuildInfoKey::buildNumber, value);
    }
    // With no updater and at most one setting there is nothing to run, yet currentBuild() still
    // answers from the settings.
    UpdateController controller(setup(info, u"apps/Halvorn"_s, nullptr));
    QCOMPARE(controller.currentBuild(), build);
}

void UpdateControllerTest::mirrorsTheUpdaterLater()
{
    FakeUpdater updater;
    // A set date differs from the controller's empty starting value, so its arrival can be seen.
    updater.last = QDateTime(QDate(2026, 9, 10), QTime(16, 9), Qt::UTC);
    UpdateController controller(setup(sound(), u"apps/Halvorn"_s, &updater));
    // Attached before the event loop turns, so it sees the first mirrored values arrive.
    QSignalSpy changes(&controller, &UpdateController::changed);
    QVERIFY(changes.isValid());
    // The starting values until the event loop has turned.
    QVERIFY(!controller.canCheck());
    QVERIFY(!controller.automaticChecks());
    QVERIFY(!controller.lastChecked());
    QTRY_VERIFY_WITH_TIMEOUT(controller.canCheck(), 10000);
    QVERIFY(controller.automaticChecks());
    QVERIFY(!controller.automaticDownloads());
    QCOMPARE(controller.lastChecked(), std::optional(updater.last));

    // A switch writes to the updater; the value comes back a turn later.
    updater.setAutomaticChecks(false);
    QVERIFY(controller.automaticChecks());
    QTRY_VERIFY_WITH_TIMEOUT(!controller.automaticChecks(), 10000);
    updater.setAutomaticDownloads(true);
    QVERIFY(!controller.automaticDownloads());
    QTRY_VERIFY_WITH_TIMEOUT(controller.automaticDownloads(), 10000);
    // Three values leave their starting state (canCheck, automaticChecks, lastChecked) and two
    // switches follow: 3 + 2 = 5. Further signals do not fail the test.
    QVERIFY(changes.count() >= 5);

    controller.check();
    QCOMPARE(updater.checks, 1);
}

void UpdateControllerTest::answersTheUpdater()
{
    FakeUpdater updater;
    UpdateController controller(setup(sound(), u"apps/Halvorn"_s, &updater));
    // The delegate is set during construction, with no turn of the event loop needed.
    QVERIFY(updater.delegate);
    QCOMPARE(updater.delegate->feedAddress(), std::optional(QUrl(u"https://brackenfold.com/updates/appcast.xml"_s)));
    QCOMPARE(updater.delegate->publicKey(), QByteArray(32, 'k'));
    QCOMPARE(updater.delegate->currentBuild(), 1234);

    const auto item = [](const QString &version, std::optional<QString> minimum, std::optional<QString> channel) {
        UpdateItem result;
        result.version = version;
        result.minimumSystemVersion = std::move(minimum);
        result.channel = std::move(channel);
        return result;
    };
    QCOMPARE(updater.delegate->bestItem({}), std::nullopt);
    // The system is 12 and the current build 1234. 1300 needs system 13, 1400 belongs to a channel
    // and 1.5 reads as build 0, which leaves 1250 at index 2.
    const QList<UpdateItem> items { item(u"1300"_s, u"13"_s, std::nullopt), item(u"1400"_s, std::nullopt, u"beta"_s),
                                    item(u"1250"_s, u"11"_s, std::nullopt), item(u"1.5"_s, std::nullopt, std::nullopt) };
    QCOMPARE(updater.delegate->bestItem(items), std::optional<qsizetype>(2));

    QSignalSpy handOver(&controller, &UpdateController::replacementPending);
    // The signal has to be emitted within this call, as the count is read without a turn of the
    // event loop.
    updater.delegate->willInstall();
    QCOMPARE(handOver.count(), 1);
}

void UpdateControllerTest::inertDoesNothing()
{
    UpdateController &inert = UpdateController::inert();
    // Test functions run in the order of their declaration, so in a full run other controllers
    // have come and gone by now, and current() still gives the inert one.
    QCOMPARE(&UpdateController::current(), &inert);
    QVERIFY(!inert.notice());
    QVERIFY(!inert.updater());
    QVERIFY(!inert.configuration());
    QCOMPARE(inert.currentBuild(), 0);
    // A check without an updater has to return quietly, and the turn after it shows that nothing
    // was queued that would switch canCheck() on.
    inert.check();
    QCoreApplication::processEvents();
    QVERIFY(!inert.canCheck());
}

// Starts a QCoreApplication without a GUI, which supplies the event loop that the mirroring needs.
QTEST_GUILESS_MAIN(UpdateControllerTest)
#include "UpdateControllerTest.moc"
