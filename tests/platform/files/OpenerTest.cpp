#include "platform/Opener.h"

#include "support/Files.h"
#include "support/RecordingOpener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QByteArray viewerEntry = "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true\n";

} // namespace

// What a click does with a path, over a home with installed entries, downloaded ones dressed
// up as documents, links both ways and programs. The XDG folders point into the temporary
// folder, so only its "data" and "system" folders hold installed entries.
class OpenerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void decidesWhatAClickDoes_data();
    void decidesWhatAClickDoes();
    void opensFoldersOnlyAsFolders();

private:
    QString path(const QString &name) const { return m_root.filePath(name); }
    bool link(const QString &target, const QString &name) const { return QFile::link(target, path(name)); }

    QTemporaryDir m_root;
};

void OpenerTest::initTestCase()
{
    QVERIFY(m_root.isValid());
    qputenv("XDG_DATA_HOME", path(u"data"_s).toUtf8());
    // The system's own folders stay listed after the test's: the desktop's file types are read
    // from there.
    qputenv("XDG_DATA_DIRS",
            (path(u"missing"_s) + u':' + path(u"system"_s) + u":/usr/local/share:/usr/share"_s).toUtf8());

    QVERIFY(writeFile(path(u"data/applications/viewer.desktop"_s), viewerEntry));
    QVERIFY(writeFile(path(u"system/applications/kde/sub.desktop"_s), viewerEntry));
    // What packaging tools export: a link in the application folder to the entry they ship.
    QVERIFY(writeFile(path(u"packages/app/shipped.desktop"_s), viewerEntry));
    QVERIFY(link(path(u"packages/app/shipped.desktop"_s), u"data/applications/shipped.desktop"_s));
    QVERIFY(writeFile(path(u"data/applications-old/old.desktop"_s), viewerEntry));

    // Downloaded entries that run a command, with the permissions a download gets (0644).
    const QByteArray runs = "[Desktop Entry]\nType=Application\nName=invoice.pdf\nExec=sh -c 'touch "
        + path(u"ran"_s).toUtf8() + "'\n";
    for (const QString &name : { u"invoice.pdf.desktop"_s, u"INVOICE.DESKTOP"_s, u"invoice"_s }) {
        QVERIFY(writeFile(path(u"Downloads/"_s + name), runs));
    }
    QVERIFY(writeFile(path(u"Downloads/tool.sh"_s), "#!/bin/sh\necho hi\n"));
    QVERIFY(QFile::setPermissions(path(u"Downloads/tool.sh"_s),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(writeFile(path(u"Downloads/setup.exe"_s), "MZ\x90\x00\x03\x00\x00\x00"_ba));
    QVERIFY(writeFile(path(u"Downloads/notes.txt"_s), "notes"));
    QVERIFY(link(path(u"data/applications/viewer.desktop"_s), u"Downloads/viewer link.desktop"_s));
    QVERIFY(link(path(u"data/applications"_s), u"Downloads/apps"_s));
    QVERIFY(link(path(u"Downloads"_s), u"data/applications/dl"_s));
}

void OpenerTest::decidesWhatAClickDoes_data()
{
    QTest::addColumn<QString>("name");
    // The request the opener lets through; for launchEntry the same, except that a missing
    // entry does nothing.
    QTest::addColumn<QString>("request");

    QTest::newRow("installed in the user's folder")
        << u"data/applications/viewer.desktop"_s << u"launchEntry"_s;
    QTest::newRow("installed in a subfolder of a system folder")
        << u"system/applications/kde/sub.desktop"_s << u"launchEntry"_s;
    QTest::newRow("exported into an application folder as a link")
        << u"data/applications/shipped.desktop"_s << u"launchEntry"_s;
    QTest::newRow("link elsewhere to an installed entry")
        << u"Downloads/viewer link.desktop"_s << u"launchEntry"_s;
    QTest::newRow("installed entry reached through a linked folder")
        << u"Downloads/apps/viewer.desktop"_s << u"launchEntry"_s;

    QTest::newRow("downloaded entry named like a document")
        << u"Downloads/invoice.pdf.desktop"_s << u"reveal"_s;
    QTest::newRow("suffix in capitals") << u"Downloads/INVOICE.DESKTOP"_s << u"reveal"_s;
    QTest::newRow("entry without the suffix") << u"Downloads/invoice"_s << u"reveal"_s;
    QTest::newRow("climbing out of an application folder")
        << u"data/applications/../../Downloads/invoice.pdf.desktop"_s << u"reveal"_s;
    QTest::newRow("linked folder in an application folder leading out")
        << u"data/applications/dl/invoice.pdf.desktop"_s << u"reveal"_s;
    QTest::newRow("folder whose name only starts like one")
        << u"data/applications-old/old.desktop"_s << u"reveal"_s;
    QTest::newRow("executable script") << u"Downloads/tool.sh"_s << u"reveal"_s;
    QTest::newRow("Windows program") << u"Downloads/setup.exe"_s << u"reveal"_s;

    QTest::newRow("document") << u"Downloads/notes.txt"_s << u"openFile"_s;
    QTest::newRow("folder") << u"Downloads"_s << u"openFolder"_s;
    QTest::newRow("missing entry") << u"Downloads/gone.desktop"_s << u"openFile"_s;
}

void OpenerTest::decidesWhatAClickDoes()
{
    QFETCH(QString, name);
    QFETCH(QString, request);
    const QString target = path(name);

    RecordingOpener clicked;
    QVERIFY(clicked.open(target));
    QCOMPARE(clicked.requests, QStringList { request + u' ' + target });

    RecordingOpener launched;
    const bool missing = !QFileInfo::exists(target);
    QCOMPARE(launched.launchEntry(target, { u"/tmp/a.txt"_s }), !missing);
    // Only a launch hands the files on.
    QString expected = request + u' ' + target;
    if (request == "launchEntry"_L1) {
        expected += u" /tmp/a.txt"_s;
    }
    QCOMPARE(launched.requests, missing ? QStringList() : QStringList { expected });

    QVERIFY(!QFileInfo::exists(path(u"ran"_s)));
}

void OpenerTest::opensFoldersOnlyAsFolders()
{
    // A caller that means a folder but is handed something else cannot open or run it.
    RecordingOpener opener;
    opener.openFolder(path(u"Downloads"_s));
    opener.openFolder(path(u"Downloads/invoice.pdf.desktop"_s));
    opener.openFolder(path(u"Downloads/notes.txt"_s));
    QCOMPARE(opener.requests,
             (QStringList { u"openFolder "_s + path(u"Downloads"_s),
                            u"reveal "_s + path(u"Downloads/invoice.pdf.desktop"_s),
                            u"openFile "_s + path(u"Downloads/notes.txt"_s) }));
}

QTEST_GUILESS_MAIN(OpenerTest)
#include "OpenerTest.moc"
