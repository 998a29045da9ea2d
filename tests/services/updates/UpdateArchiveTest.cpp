#include "services/updates/UpdateArchive.h"

#include "support/UpdateFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace UpdateFixtures;

Q_DECLARE_METATYPE(UpdateFixtures::Entry)

// The archive module unpacks real .tar.xz files into a temporary folder; links are followed as
// the system follows them, through the update's other links.
class UpdateArchiveTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linksStayInside_data();
    void linksStayInside();
};

void UpdateArchiveTest::linksStayInside_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    // Empty when the update is refused; otherwise a link and what reading through it gives.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("two deep: back out through a link to the top")
        << QList<Entry> { { "a", {}, "." }, { "b", {}, "a/.." } } << QString() << QByteArray();
    QTest::newRow("three deep: through a link to a link to the top")
        << QList<Entry> { { "a", {}, "." }, { "b", {}, "a" }, { "c", {}, "b/.." } } << QString()
        << QByteArray();
    QTest::newRow("three deep in folders") << QList<Entry> {
        { "lib/", {}, {} }, { "lib/here", {}, "." }, { "lib/up", {}, "here/.." }, { "c", {}, "lib/up/.." }
    } << QString() << QByteArray();
    QTest::newRow("a link where an earlier target went through a folder")
        << QList<Entry> { { "b", {}, "a/.." }, { "a", {}, "." } } << QString() << QByteArray();
    QTest::newRow("a link through itself")
        << QList<Entry> { { "a", {}, "b" }, { "b", {}, "a/.." } } << QString() << QByteArray();
    QTest::newRow("a link out of a folder, spelled plainly")
        << QList<Entry> { { "share/", {}, {} }, { "share/up", {}, "../.." } } << QString() << QByteArray();

    QTest::newRow("a library's chain of names") << QList<Entry> { { "lib/", {}, {} },
                                                                  { "lib/libx.so.1.2", "library", {} },
                                                                  { "lib/libx.so.1", {}, "libx.so.1.2" },
                                                                  { "lib/libx.so", {}, "libx.so.1" } }
                                                << u"lib/libx.so"_s << QByteArray("library");
    QTest::newRow("through a link to the top and down again") << QList<Entry> {
        { "share/", {}, {} }, { "share/data", "data", {} }, { "a", {}, "." }, { "b", {}, "a/share/data" }
    } << u"b"_s << QByteArray("data");
    QTest::newRow("up a folder and into its sibling") << QList<Entry> {
        { "bin/", {}, {} }, { "lib/", {}, {} }, { "lib/tool", "tool", {} }, { "bin/tool", {}, "../lib/tool" }
    } << u"bin/tool"_s << QByteArray("tool");
}

void UpdateArchiveTest::linksStayInside()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(QString, link);
    QFETCH(QByteArray, content);

    const UpdateArchive *unpacker = UpdateArchive::load();
    QVERIFY2(unpacker, "the archive module did not load");
    QTemporaryDir sandbox;
    QVERIFY(sandbox.isValid());
    QFile archive(sandbox.filePath(u"update.tar.xz"_s));
    QVERIFY(archive.open(QIODevice::WriteOnly));
    archive.write(tarXz(entries));
    archive.close();
    const QString folder = sandbox.filePath(u"new"_s);
    QVERIFY(QDir().mkpath(folder));

    const std::atomic<bool> stop { false };
    const std::optional<QString> refused = unpacker->unpack(archive.fileName(), folder, {}, stop);
    if (link.isEmpty()) {
        QCOMPARE(refused.value_or(QString()),
                 u"The update holds something it should not and was not installed."_s);
    } else {
        QVERIFY2(!refused, qPrintable(refused.value_or(QString())));
        QFile through(QDir(folder).filePath(link));
        QVERIFY(through.open(QIODevice::ReadOnly));
        QCOMPARE(through.readAll(), content);
    }
    // Whatever was unpacked leads nowhere outside the folder.
    const QString inside = QFileInfo(folder).canonicalFilePath() + u'/';
    for (const QFileInfo &entry :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isSymLink() && entry.exists()) {
            QVERIFY2(QString(entry.canonicalFilePath() + u'/').startsWith(inside), qPrintable(entry.fileName()));
        }
    }
}

QTEST_GUILESS_MAIN(UpdateArchiveTest)
#include "UpdateArchiveTest.moc"
