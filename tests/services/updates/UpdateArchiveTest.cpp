/*
 * Packs lists of archive entries into a .tar.xz, has the update unpacker extract them, and
 * compares its refusal, or what then lies on disk, with the expected result. The two table-driven
 * tests share one path: a row's entries go through unpackInto(), which hands back the refusal or
 * nothing and reports separately whether unpacking ran at all. Refusals are compared as whole
 * sentences, so a change in the unpacker's wording has to be made here as well. The full-disk test
 * uses the same helper, but first mounts a tiny file system over the sandbox.
 */
#include "services/updates/UpdateArchive.h"

#include "support/UpdateFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sched.h>
#include <sys/mount.h>

using namespace Qt::StringLiterals;
using namespace UpdateFixtures;

// Lets Qt Test carry QList<Entry> as column data. It has to stand at global scope, before the
// first addColumn or QFETCH that names the type.
Q_DECLARE_METATYPE(UpdateFixtures::Entry)

// The archive module unpacks real .tar.xz files into a temporary folder; links are followed as
// the system follows them, through the update's other links.
class UpdateArchiveTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linksStayInside_data();
    void linksStayInside();
    void saysWhatWasRefused_data();
    void saysWhatWasRefused();
    // Qt Test runs the slots in the order declared here. This one moves the process into a mount
    // namespace of its own and never leaves it, so it stays last.
    void aFullDiskSaysSo();
};

namespace {

// The shared frame of the refusals that blame the update itself. The full-disk message gives
// different advice and so does not go through here.
QString refusal(const QString &what)
{
    return u"The update was not installed because %1; download the latest version from brackenfold.com."_s.arg(
        what);
}

// The link `name` leads out of the folder.
QString linkOut(const char *name)
{
    // U+2068 and U+2069 are invisible direction isolates around the name. They are part of the
    // compared text, so a message without them fails even though it looks the same.
    return refusal(
        u"its link \u201c\u2068%1\u2069\u201d leads outside its folder"_s.arg(QLatin1String(name)));
}

// Writes the entries as update.tar.xz in the sandbox and unpacks them into its folder "new".
std::optional<QString> unpackInto(const QTemporaryDir &sandbox, const QList<Entry> &entries, bool *ran)
{
    *ran = false;
    const UpdateArchive *unpacker = UpdateArchive::load();
    QFile archive(sandbox.filePath(u"update.tar.xz"_s));
    // No value means two things to a caller: nothing was refused, or nothing was tried. Only `ran`
    // tells them apart, so callers check it before they trust the result.
    if (!unpacker || !archive.open(QIODevice::WriteOnly)) {
        return std::nullopt;
    }
    archive.write(tarXz(entries));
    archive.close();
    // The target is one level below the sandbox, so an entry that climbs a single step, such as
    // "../x", lands in the sandbox, where a test can look for it.
    const QString folder = sandbox.filePath(u"new"_s);
    if (!QDir().mkpath(folder)) {
        return std::nullopt;
    }
    const std::atomic<bool> stop { false };
    *ran = true;
    return unpacker->unpack(archive.fileName(), folder, {}, stop);
}

} // namespace

void UpdateArchiveTest::linksStayInside_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    // Empty when the update is refused; otherwise a link and what reading through it gives.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QByteArray>("content");
    // What the user reads when it is refused.
    QTest::addColumn<QString>("refused");

    // Here a is the top itself, so a/.. is the folder above it. Shortening "a/.." as text would
    // give "." and wrongly pass b.
    QTest::newRow("two deep: back out through a link to the top")
        << QList<Entry> { { "a", {}, "." }, { "b", {}, "a/.." } } << QString() << QByteArray()
        << linkOut("b");
    QTest::newRow("three deep: through a link to a link to the top")
        << QList<Entry> { { "a", {}, "." }, { "b", {}, "a" }, { "c", {}, "b/.." } } << QString()
        << QByteArray() << linkOut("c");
    // lib/here is lib, so lib/up, which is here/.., is the top and still allowed. Only c takes the
    // one further step up that leaves.
    QTest::newRow("three deep in folders") << QList<Entry> {
        { "lib/", {}, {} }, { "lib/here", {}, "." }, { "lib/up", {}, "here/.." }, { "c", {}, "lib/up/.." }
    } << QString() << QByteArray() << linkOut("c");
    // While a does not exist, b's target a/.. stays inside. Once a becomes a link to the top, the
    // same b climbs out, so links already accepted must be judged again, and the newcomer a is the
    // one named.
    QTest::newRow("a link where an earlier target went through a folder")
        << QList<Entry> { { "b", {}, "a/.." }, { "a", {}, "." } } << QString() << QByteArray()
        << linkOut("a");
    // Following b needs a, and a leads back to b, so the walk has no end. Such a loop is expected
    // to be refused with the same words as a link that leaves.
    QTest::newRow("a link through itself") << QList<Entry> { { "a", {}, "b" }, { "b", {}, "a/.." } }
                                           << QString() << QByteArray() << linkOut("b");
    QTest::newRow("a link out of a folder, spelled plainly")
        << QList<Entry> { { "share/", {}, {} }, { "share/up", {}, "../.." } } << QString() << QByteArray()
        << linkOut("share/up");
    // The writer would put a folder in the link's place, and a later link that climbs through
    // that name would climb from the top.
    const auto overLink = [](const char *name) {
        return refusal(u"its entry \u201c\u2068%1\u2069\u201d goes at or through one of its links"_s.arg(
            QLatin1String(name)));
    };
    // With k as a link, k/../.. is sub/deeper/../.., which is the top. With k as a real folder it
    // is the folder above the top, so m would be judged by one and resolved by the other.
    QTest::newRow("a folder in the place of a link") << QList<Entry> { { "sub/", {}, {} },
                                                                       { "sub/deeper/", {}, {} },
                                                                       { "k", {}, "sub/deeper" },
                                                                       { "k/", {}, {} },
                                                                       { "m", {}, "k/../.." } }
                                                     << QString() << QByteArray() << overLink("k");
    QTest::newRow("a file in the place of a link")
        << QList<Entry> { { "sub/", {}, {} }, { "k", {}, "sub" }, { "k", "file", {} } } << QString()
        << QByteArray() << overLink("k");
    // Written through the link, this file would end up as sub/file, not under the name the archive
    // gives it.
    QTest::newRow("a file through a link")
        << QList<Entry> { { "sub/", {}, {} }, { "k", {}, "sub" }, { "k/file", "file", {} } } << QString()
        << QByteArray() << overLink("k/file");
    // The writer would leave the folder where the link was to go, and the link would be judged
    // where none is.
    const QString linkOver
        = refusal(u"its link \u201c\u2068k\u2069\u201d stands in the place of another entry"_s);
    QTest::newRow("a link in the place of a folder") << QList<Entry> { { "sub/", {}, {} },
                                                                       { "sub/deeper/", {}, {} },
                                                                       { "k/", {}, {} },
                                                                       { "k", {}, "sub/deeper" },
                                                                       { "m", {}, "k/../.." } }
                                                     << QString() << QByteArray() << linkOver;
    // No entry lists k as a folder; it exists only because k/file needs it. Such implied folders
    // have to be remembered like listed ones.
    QTest::newRow("a link in the place of a folder made for a file")
        << QList<Entry> { { "sub/", {}, {} },
                          { "sub/deeper/", {}, {} },
                          { "k/file", "file", {} },
                          { "k", {}, "sub/deeper" },
                          { "m", {}, "k/../.." } }
        << QString() << QByteArray() << linkOver;

    QTest::newRow("a library's chain of names") << QList<Entry> { { "lib/", {}, {} },
                                                                  { "lib/libx.so.1.2", "library", {} },
                                                                  { "lib/libx.so.1", {}, "libx.so.1.2" },
                                                                  { "lib/libx.so", {}, "libx.so.1" } }
                                                << u"lib/libx.so"_s << QByteArray("library") << QString();
    // The rows from here to the end use ".." or a link to the top without leaving, so a blanket
    // ban on either would fail. Here b resolves to share/data.
    QTest::newRow("through a link to the top and down again") << QList<Entry> {
        { "share/", {}, {} }, { "share/data", "data", {} }, { "a", {}, "." }, { "b", {}, "a/share/data" }
    } << u"b"_s << QByteArray("data") << QString();
    QTest::newRow("up a folder and into its sibling") << QList<Entry> {
        { "bin/", {}, {} }, { "lib/", {}, {} }, { "lib/tool", "tool", {} }, { "bin/tool", {}, "../lib/tool" }
    } << u"bin/tool"_s << QByteArray("tool") << QString();
}

void UpdateArchiveTest::linksStayInside()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(QString, link);
    QFETCH(QByteArray, content);
    QFETCH(QString, refused);

    QTemporaryDir sandbox;
    QVERIFY(sandbox.isValid());
    bool ran = false;
    const std::optional<QString> refusedWith = unpackInto(sandbox, entries, &ran);
    QVERIFY2(ran, "the archive module did not load");
    const QString folder = sandbox.filePath(u"new"_s);
    // An empty link marks a refused row. There a missing refusal turns into an empty string and
    // fails against the expected sentence.
    if (link.isEmpty()) {
        QCOMPARE(refusedWith.value_or(QString()), refused);
    } else {
        QVERIFY2(!refusedWith, qPrintable(refusedWith.value_or(QString())));
        QFile through(QDir(folder).filePath(link));
        QVERIFY(through.open(QIODevice::ReadOnly));
        QCOMPARE(through.readAll(), content);
    }
    // Whatever was unpacked leads nowhere outside the folder.
    const QString inside = QFileInfo(folder).canonicalFilePath() + u'/';
    // The slash at the end keeps a sibling whose name merely starts with "new" from counting as
    // inside, and a link to the folder itself still matches exactly. System is in the filter
    // because broken links are listed only with it.
    for (const QFileInfo &entry :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // exists() follows the link, so a link without a target is passed over; its canonical path
        // would be empty.
        if (entry.isSymLink() && entry.exists()) {
            QVERIFY2(QString(entry.canonicalFilePath() + u'/').startsWith(inside), qPrintable(entry.fileName()));
        }
    }
}

void UpdateArchiveTest::saysWhatWasRefused_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    // Empty when the update goes in.
    QTest::addColumn<QString>("refused");
    QTest::newRow("a parent's name")
        << QList<Entry> { { "../x", "escaped", {} } }
        << refusal(u"its entry \u201c\u2068../x\u2069\u201d lies outside its folder"_s);
    QTest::newRow("an absolute name")
        << QList<Entry> { { "/tmp/halvorn-escaped", "escaped", {} } }
        << refusal(u"its entry \u201c\u2068/tmp/halvorn-escaped\u2069\u201d lies outside its folder"_s);
    QTest::newRow("a file twice") << QList<Entry> { { "x", "one", {} }, { "x", "two", {} } }
                                  << refusal(u"it holds \u201c\u2068x\u2069\u201d twice"_s);
    // Names are compared after the "." step is dropped, and the message shows that shortened form.
    QTest::newRow("a file twice, spelled apart")
        << QList<Entry> { { "lib/", {}, {} }, { "lib/x", "one", {} }, { "lib/./x", "two", {} } }
        << refusal(u"it holds \u201c\u2068lib/x\u2069\u201d twice"_s);
    const QString both = refusal(u"it holds \u201c\u2068x\u2069\u201d both as a folder and as a file"_s);
    QTest::newRow("a folder, then a file of its name")
        << QList<Entry> { { "x/", {}, {} }, { "x", "one", {} } } << both;
    QTest::newRow("a file, then a folder of its name")
        << QList<Entry> { { "x", "one", {} }, { "x/", {}, {} } } << both;
    // As with links, a folder that only came about through x/y counts as a folder when x arrives
    // as a file.
    QTest::newRow("a folder made for a file, then a file of its name")
        << QList<Entry> { { "x/y", "one", {} }, { "x", "two", {} } } << both;
    QTest::newRow("a file, then a file inside it")
        << QList<Entry> { { "x", "one", {} }, { "x/y", "two", {} } }
        << refusal(u"it puts \u201c\u2068x/y\u2069\u201d inside \u201c\u2068x\u2069\u201d, which is a file"_s);
    // The same folder again changes nothing.
    QTest::newRow("a folder twice") << QList<Entry> {
        { "x/", {}, {} }, { "x/", {}, {} }, { "x/y", "one", {} }
    } << QString();
}

void UpdateArchiveTest::saysWhatWasRefused()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(QString, refused);
    QTemporaryDir sandbox;
    QVERIFY(sandbox.isValid());
    bool ran = false;
    const std::optional<QString> refusedWith = unpackInto(sandbox, entries, &ran);
    QVERIFY2(ran, "the archive module did not load");
    QCOMPARE(refusedWith.value_or(QString()), refused);
    // This is where "../x" from the first row would have landed. Both checks run for all rows, so
    // a file left at the absolute path by something else fails them too.
    QVERIFY(!QFile::exists(sandbox.filePath(u"x"_s)));
    QVERIFY(!QFile::exists(u"/tmp/halvorn-escaped"_s));
}

// A full disk is told apart from a damaged update: freeing space helps, fetching it again does
// not. The disk is a small memory file system of this test's own.
void UpdateArchiveTest::aFullDiskSaysSo()
{
    QTemporaryDir sandbox;
    QVERIFY(sandbox.isValid());
    // The order matters. The process first gets its own mount table, then all mounts are made
    // private so that nothing spreads back to the system, and only then is the sandbox covered.
    // Without the needed rights the first call already fails and the test is skipped.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("tmpfs", QFile::encodeName(sandbox.path()).constData(), "tmpfs", 0, "size=256k") != 0) {
        QSKIP("no memory file system of the test's own can be mounted here (needs root)");
    }
    bool ran = false;
    // A mebibyte of one repeated byte compresses to very little, so the archive fits on the 256
    // KiB disk and space runs out only while bin/halvorn is being written.
    const std::optional<QString> refusedWith
        = unpackInto(sandbox, { { "bin/", {}, {} }, { "bin/halvorn", QByteArray(1024 * 1024, 'x'), {}, 0755 } },
                     &ran);
    ::umount2(QFile::encodeName(sandbox.path()).constData(), MNT_DETACH);
    // The checks come after the unmount because a failing one returns at once and would leave the
    // sandbox mounted when QTemporaryDir removes it.
    QVERIFY2(ran, "the archive module did not load");
    QCOMPARE(refusedWith.value_or(QString()),
             u"The update was not installed because the disk that holds Halvorn is full; free some space and "
             u"check for updates again."_s);
}

QTEST_GUILESS_MAIN(UpdateArchiveTest)
#include "UpdateArchiveTest.moc"
