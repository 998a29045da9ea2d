/*
 * Checks two decisions made from plain inputs: whether an installation can be updated where it
 * lies, and which offered build is chosen over the current one. For the first, initTestCase() lays
 * out small installations under a temporary root and facts() describes the temporary, removable,
 * shared and unwritable folders in it, so that the verdict follows the fixture and not the
 * machine; one test uses the real system facts instead. For the second, tables feed candidates,
 * build texts and os-release contents to UpdateEligibility.
 */
#include "services/updates/UpdateEligibility.h"
#include "services/updates/UpdateInstallability.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace Qt::StringLiterals;
using Candidate = UpdateEligibility::Candidate;

namespace {

// An installation of Halvorn alone at `folder`, with whatever else `extra` names in it.
void install(const QString &folder, const QStringList &extra = {})
{
    // Folders come first, since opening a file for writing does not create them and extra may name
    // a file inside bin. A failed QVERIFY returns from this helper, not from the test that called
    // it.
    QDir().mkpath(folder + u"/bin"_s);
    QDir().mkpath(folder + u"/lib"_s);
    QDir().mkpath(folder + u"/share"_s);
    QFile program(folder + u"/bin/halvorn"_s);
    QVERIFY(program.open(QIODevice::WriteOnly));
    for (const QString &name : extra) {
        QFile file(folder + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

} // namespace

// Where an installation runs from, judged over a fixture tree, and which offered update is chosen.
class UpdateLocationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void judgesLocation_data();
    void judgesLocation();
    void refusesAFolderTheUserCannotWrite();
    void choosesTheBestUpdate_data();
    void choosesTheBestUpdate();
    void readsBuildNumbers_data();
    void readsBuildNumbers();
    void admitsSystemVersions_data();
    void admitsSystemVersions();

private:
    // Paths in unwritable are relative to m_root; mounts is text in the form of the kernel's
    // mountinfo table.
    InstallLocationFacts facts(const QStringList &unwritable, const QByteArray &mounts) const;

    QTemporaryDir m_root;
};

void UpdateLocationTest::initTestCase()
{
    QVERIFY(m_root.isValid());
    const QString root = m_root.path();
    install(root + u"/home/apps/Halvorn"_s);
    install(root + u"/tmp/unpacked/Halvorn"_s);
    install(root + u"/run/user/1000/Halvorn"_s);
    install(root + u"/media/stick/Halvorn"_s);
    install(root + u"/run/media/me/disk/Halvorn"_s);
    install(root + u"/ro/Halvorn"_s);
    install(root + u"/shut/Halvorn"_s);
    // These two hold more than Halvorn: a stray file at the top, and a foreign program in bin.
    // Both are refused although their folders are writable.
    install(root + u"/home/mixed/Halvorn"_s, { u"README"_s });
    install(root + u"/home/others/Halvorn"_s, { u"bin/firefox"_s });
    // Has a bin folder and CMake's own folder, but no halvorn program, lib or share.
    QDir().mkpath(root + u"/home/build/bin"_s);
    QDir().mkpath(root + u"/home/build/CMakeFiles"_s);
    // Complete in itself, so what refuses it is its entry in sharedFolders.
    install(root + u"/usr"_s);
    // The links cross over: this one lies in a writable folder and leads to the stick, the next
    // lies in the shut folder and leads to a good installation. Together they show that both the
    // target and the link's own folder count.
    QVERIFY(QFile::link(root + u"/media/stick/Halvorn"_s, root + u"/home/apps/LinkToStick"_s));
    QVERIFY(QFile::link(root + u"/home/apps/Halvorn"_s, root + u"/shut/Link"_s));
}

InstallLocationFacts UpdateLocationTest::facts(const QStringList &unwritable, const QByteArray &mounts) const
{
    const QString root = m_root.path();
    InstallLocationFacts result;
    result.temporaryFolders = { root + u"/tmp"_s, root + u"/run/user/1000"_s };
    result.removableFolders = { root + u"/media"_s, root + u"/run/media"_s };
    result.mountInfo = mounts;
    result.sharedFolders = { root + u"/usr"_s };
    // Captured by value, because the function is called after facts() has returned. The folder
    // asked about is made relative to the root, so root/shut becomes shut and is found in the
    // list.
    result.writable = [root, unwritable](const QString &folder) {
        return !unwritable.contains(QDir(root).relativeFilePath(folder));
    };
    return result;
}

void UpdateLocationTest::judgesLocation_data()
{
    QTest::addColumn<QString>("bundle");
    QTest::addColumn<QStringList>("unwritable");
    QTest::addColumn<QByteArray>("mounts");
    QTest::addColumn<UpdateInstallability>("expected");

    const QByteArray root = m_root.path().toUtf8();
    // The root file system, writable, and a second one mounted read-only at root/ro. The fifth
    // field is the mount point and the sixth holds its options.
    const QByteArray mounts = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                              "40 22 8:2 / " + root + "/ro ro,nosuid shared:2 - ext4 /dev/sda2 ro\n";
    // A second entry for the same mount point, stacked on mount 40. The later mount hides the
    // earlier, so its rw has to win over the ro above.
    const QByteArray remounted = mounts + "41 40 8:2 / " + root + "/ro rw,nosuid shared:2 - ext4 /dev/sda2 rw\n";
    const QStringList none;
    QTest::newRow("own folder") << u"home/apps/Halvorn"_s << none << mounts << UpdateInstallability::ready;
    QTest::newRow("temporary folder") << u"tmp/unpacked/Halvorn"_s << none << mounts
                                      << UpdateInstallability::translocated;
    QTest::newRow("runtime folder") << u"run/user/1000/Halvorn"_s << none << mounts
                                    << UpdateInstallability::translocated;
    QTest::newRow("removable media") << u"media/stick/Halvorn"_s << none << mounts << UpdateInstallability::diskImage;
    QTest::newRow("run/media") << u"run/media/me/disk/Halvorn"_s << none << mounts
                               << UpdateInstallability::diskImage;
    // The path itself lies under home/apps; the verdict comes from where the link leads.
    QTest::newRow("link to removable media") << u"home/apps/LinkToStick"_s << none << mounts
                                             << UpdateInstallability::diskImage;
    QTest::newRow("read-only mount") << u"ro/Halvorn"_s << none << mounts << UpdateInstallability::diskImage;
    QTest::newRow("remounted writable") << u"ro/Halvorn"_s << none << remounted << UpdateInstallability::ready;
    // What cannot be written is the folder around the installation, and that is enough to refuse
    // it.
    QTest::newRow("folder not writable") << u"shut/Halvorn"_s << QStringList { u"shut"_s } << mounts
                                         << UpdateInstallability::readOnlyLocation;
    // The target is ready when judged by its own path, as the first row shows, so the refusal
    // comes from the folder that holds the link.
    QTest::newRow("link in a shut folder") << u"shut/Link"_s << QStringList { u"shut"_s } << mounts
                                           << UpdateInstallability::readOnlyLocation;
    QTest::newRow("more than ours") << u"home/mixed/Halvorn"_s << none << mounts
                                    << UpdateInstallability::readOnlyLocation;
    QTest::newRow("other programs") << u"home/others/Halvorn"_s << none << mounts
                                    << UpdateInstallability::readOnlyLocation;
    QTest::newRow("build tree") << u"home/build"_s << none << mounts << UpdateInstallability::readOnlyLocation;
    QTest::newRow("shared folder") << u"usr"_s << none << mounts << UpdateInstallability::readOnlyLocation;
}

void UpdateLocationTest::judgesLocation()
{
    QFETCH(QString, bundle);
    QFETCH(QStringList, unwritable);
    QFETCH(QByteArray, mounts);
    QFETCH(UpdateInstallability, expected);
    // The bundle is joined to the root without resolving links, so judge() is given the link
    // itself.
    QCOMPARE(UpdateInstallabilities::judge(m_root.filePath(bundle), facts(unwritable, mounts)), expected);
}

void UpdateLocationTest::refusesAFolderTheUserCannotWrite()
{
    if (::geteuid() == 0) {
        QSKIP("The superuser writes every folder.");
    }
    QTemporaryDir home;
    install(home.filePath(u"opt/Halvorn"_s));
    InstallLocationFacts system = InstallLocationFacts::system();
    // QTemporaryDir usually lies under the system's temporary folder, which would by itself give
    // translocated.
    system.temporaryFolders.clear();
    // Shows that the folder is accepted while it can be written, so the later refusal can be put
    // down to the changed permissions.
    QCOMPARE(UpdateInstallabilities::judge(home.filePath(u"opt/Halvorn"_s), system), UpdateInstallability::ready);
    // Reading and entering stay, writing goes. This is set on opt, the parent; Halvorn inside
    // keeps its own permissions.
    QVERIFY(QFile::setPermissions(home.filePath(u"opt"_s), QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                      | QFileDevice::ExeOther));
    // Kept in a variable, because a failed QCOMPARE returns from the test and would skip the
    // restore below.
    const UpdateInstallability judged = UpdateInstallabilities::judge(home.filePath(u"opt/Halvorn"_s), system);
    // Without write permission on opt, the temporary folder could not be emptied when home is
    // destroyed.
    QFile::setPermissions(home.filePath(u"opt"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                              | QFileDevice::ExeOwner);
    QCOMPARE(judged, UpdateInstallability::readOnlyLocation);
}

void UpdateLocationTest::choosesTheBestUpdate_data()
{
    QTest::addColumn<QList<Candidate>>("candidates");
    QTest::addColumn<qint64>("current");
    QTest::addColumn<std::optional<qsizetype>>("expected");

    const std::optional<qsizetype> none;
    // A candidate that can run here and has no channel, so that the build number alone decides.
    const auto plain = [](qint64 build) { return Candidate { build, true, std::nullopt }; };
    QTest::newRow("empty") << QList<Candidate>() << qint64(100) << none;
    // An equal build is not newer: 100 against 100 is passed over just as 99 is.
    QTest::newRow("nothing newer") << QList<Candidate> { plain(100), plain(99) } << qint64(100) << none;
    // 120 stands at index 0 and 2. A later equal does not replace the first, so 0 is expected.
    QTest::newRow("highest, first of equals")
        << QList<Candidate> { plain(120), plain(110), plain(120) } << qint64(100) << std::optional<qsizetype>(0);
    QTest::newRow("later higher wins")
        << QList<Candidate> { plain(110), plain(130), plain(120) } << qint64(100) << std::optional<qsizetype>(1);
    // 900 would win by number, but its channel rules it out, which leaves 101 at index 1.
    QTest::newRow("channel never") << QList<Candidate> { Candidate { 900, true, u"beta"_s }, plain(101) }
                                   << qint64(100) << std::optional<qsizetype>(1);
    // The optional holds a value, and its presence rules the candidate out, whatever the text.
    QTest::newRow("empty channel name is a channel")
        << QList<Candidate> { Candidate { 900, true, QString() } } << qint64(100) << none;
    QTest::newRow("not runnable never") << QList<Candidate> { Candidate { 900, false, std::nullopt } }
                                        << qint64(100) << none;
    QTest::newRow("dotted version is build 0")
        << QList<Candidate> { plain(UpdateEligibility::buildNumber(u"1.2.3"_s)) } << qint64(0) << none;
    // With the current build at 0, a candidate of build 0 is still not newer, while 1 is.
    QTest::newRow("unknown current build") << QList<Candidate> { plain(0), plain(1) } << qint64(0)
                                           << std::optional<qsizetype>(1);
}

void UpdateLocationTest::choosesTheBestUpdate()
{
    QFETCH(QList<Candidate>, candidates);
    QFETCH(qint64, current);
    QFETCH(std::optional<qsizetype>, expected);
    QCOMPARE(UpdateEligibility::best(candidates, current), expected);
}

void UpdateLocationTest::readsBuildNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("plain") << u"1234"_s << qint64(1234);
    // A leading sign is accepted, but needs digits after it: a plus alone gives 0.
    QTest::newRow("plus") << u"+7"_s << qint64(7);
    QTest::newRow("minus") << u"-7"_s << qint64(-7);
    QTest::newRow("dotted") << u"1.2"_s << qint64(0);
    // The space is not trimmed; it makes the text unreadable as a number.
    QTest::newRow("space") << u" 12"_s << qint64(0);
    QTest::newRow("sign alone") << u"+"_s << qint64(0);
    QTest::newRow("empty") << QString() << qint64(0);
    // The largest signed 64-bit value, 2^63 - 1. One more gives 0 instead of wrapping or stopping
    // at the limit, while the lowest, -2^63, is still read.
    QTest::newRow("largest") << u"9223372036854775807"_s << std::numeric_limits<qint64>::max();
    QTest::newRow("beyond 64 bits") << u"9223372036854775808"_s << qint64(0);
    QTest::newRow("lowest") << u"-9223372036854775808"_s << std::numeric_limits<qint64>::min();
    // Unicode counts these as decimal digits, but they are refused here.
    QTest::newRow("Arabic-Indic digits") << u"١٢"_s << qint64(0);
}

void UpdateLocationTest::readsBuildNumbers()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    // Unreadable text gives 0, and best() passes over a candidate of build 0 even when the current
    // build is 0.
    QCOMPARE(UpdateEligibility::buildNumber(text), expected);
}

void UpdateLocationTest::admitsSystemVersions_data()
{
    QTest::addColumn<QByteArray>("osRelease");
    QTest::addColumn<std::optional<QString>>("minimum");
    QTest::addColumn<std::optional<QString>>("maximum");
    QTest::addColumn<bool>("admitted");

    // The version is quoted here and bare in the next text, and both spellings have to be read.
    // The third text has no VERSION_ID, so its version is unknown.
    const QByteArray debian = "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\nID=debian\n";
    const QByteArray ubuntu = "NAME=Ubuntu\nVERSION_ID=24.04\n";
    const QByteArray rolling = "NAME=Arch\nID=arch\n";
    const std::optional<QString> none;
    QTest::newRow("no bounds") << debian << none << none << true;
    // 12 lies between 11 and 12.5; a bound may have more parts than the version.
    QTest::newRow("within") << debian << std::optional(u"11"_s) << std::optional(u"12.5"_s) << true;
    QTest::newRow("below minimum") << debian << std::optional(u"13"_s) << none << false;
    QTest::newRow("above maximum") << ubuntu << none << std::optional(u"22.04"_s) << false;
    // A missing part reads as 0, so 24.04 equals 24.04.0, and both bounds are inclusive.
    QTest::newRow("dotted equal") << ubuntu << std::optional(u"24.04"_s) << std::optional(u"24.04.0"_s) << true;
    QTest::newRow("unknown system, no bounds") << rolling << none << none << true;
    // Without a version there is nothing to compare, so one bound is enough to refuse.
    QTest::newRow("unknown system, a bound") << rolling << std::optional(u"1"_s) << none << false;
    // A bound that cannot be read refuses the update instead of being ignored.
    QTest::newRow("bound not a version") << debian << std::optional(u"twelve"_s) << none << false;
}

void UpdateLocationTest::admitsSystemVersions()
{
    QFETCH(QByteArray, osRelease);
    QFETCH(std::optional<QString>, minimum);
    QFETCH(std::optional<QString>, maximum);
    QFETCH(bool, admitted);
    QTemporaryDir folder;
    QFile file(folder.filePath(u"os-release"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(osRelease);
    // Closing writes out the buffered text, so that systemVersion() finds it when it opens the
    // file by name.
    file.close();
    QCOMPARE(UpdateEligibility::admits(minimum, maximum, UpdateEligibility::systemVersion(file.fileName())),
             admitted);
}

QTEST_GUILESS_MAIN(UpdateLocationTest)
#include "UpdateLocationTest.moc"
