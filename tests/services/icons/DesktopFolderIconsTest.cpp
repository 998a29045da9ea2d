/*
 * Sets, reads and clears custom folder icons through a real `gio` command and real .directory
 * files in a temporary home. initTestCase points the process environment at that home before
 * anything else runs, so setters and the processes they start work on the same stores. Each test
 * builds a setter for a desktop name, runs its coroutine to the end through set() or sentenceOf(),
 * and then checks the outcome by a separate route: `gio info` for the metadata, the bytes on disk
 * for .directory. The home is shared by the tests, so they keep apart by folder name.
 */
#include "model/common/DomainError.h"
#include "platform/files/DesktopFolderIconSetter.h"
#include "services/icons/FolderIconService.h"
#include "services/icons/FolderIdentities.h"
#include "support/Files.h"
#include "support/HostileFiles.h"
#include "support/TemporaryHome.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;
using Outcome = FolderIconSetter::Outcome;

namespace {

// The custom icon gvfs keeps for the folder, as `gio info` reports it; empty without one.
QString customIcon(const QString &folder)
{
    QProcess gio;
    gio.start(u"gio"_s, { u"info"_s, u"-a"_s, u"metadata::custom-icon"_s, folder });
    // A timeout or a `gio` that can't start gives a marker that isn't empty, so it can't pass for
    // "no icon" where a test expects an empty string.
    if (!gio.waitForFinished(60'000)) {
        return u"<gio did not answer>"_s;
    }
    for (const QString &line : QString::fromUtf8(gio.readAllStandardOutput()).split(u'\n')) {
        const QString prefix = u"metadata::custom-icon:"_s;
        if (line.trimmed().startsWith(prefix)) {
            return line.trimmed().mid(prefix.size()).trimmed();
        }
    }
    return {};
}

// The sentence the write ends with; empty when it succeeds.
QCoro::Task<QString> sentenceOf(QCoro::Task<> task)
{
    // Only DomainError becomes a sentence; another exception passes through to the caller and
    // isn't mistaken for an expected refusal.
    try {
        co_await std::move(task);
    } catch (const DomainError &failure) {
        co_return failure.message();
    }
    co_return QString();
}

// Blocks the caller but keeps an event loop running until the task ends, so timers still fire
// meanwhile. An icon of nullopt asks for a reset.
Outcome set(FolderIconSetter &setter, const QString &folder, const std::optional<QString> &icon)
{
    return QCoro::waitFor(setter.set(folder, icon));
}

} // namespace

// Folder icons through the desktop's own stores: gvfs's metadata daemon, started on demand by a
// private session bus for a temporary home, and Plasma's .directory files.
class DesktopFolderIconsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Path of the icon file that initTestCase writes; the tests compare its path or URL, and its
    // content is just the text "png".
    QString m_icon;

    // An existing folder is returned as it is, so asking twice for one name gives the same folder.
    QString makeFolder(const QString &name) const
    {
        const QString path = m_home.filePath(u"Documents/"_s + name);
        QDir().mkpath(path);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QProcessEnvironment env = temporaryHomeEnvironment(m_home.path());
        QVERIFY2(!env.isEmpty(), "the private session bus refused the temporary home");
        // Child processes inherit these variables, so they must be set before the first setter or
        // `gio` call. If this setup fails, Qt Test runs none of the tests.
        for (const QString &key : { u"HOME"_s, u"XDG_DATA_HOME"_s, u"XDG_CONFIG_HOME"_s, u"XDG_CACHE_HOME"_s,
                                    u"XDG_RUNTIME_DIR"_s }) {
            qputenv(key.toLatin1(), env.value(key).toUtf8());
        }
        m_icon = m_home.filePath(u"data/Halvorn/FolderIcons/icon.png"_s);
        QVERIFY(writeFile(m_icon, "png"));
    }

    void gvfsKeepsTheIconUntilReset()
    {
        DesktopFolderIconSetter setter({ u"GNOME"_s });
        const QString folder = makeFolder(u"Projects"_s);
        QCOMPARE(set(setter, folder, m_icon), Outcome::done);
        // The metadata holds a file URL, while the setter's own customIcon gives the local path
        // back.
        QCOMPARE(customIcon(folder), QUrl::fromLocalFile(m_icon).toString());
        QCOMPARE(QCoro::waitFor(setter.customIcon(folder)), std::optional(m_icon));
        // gvfs, not a file of ours beside the folder, holds it.
        QVERIFY(!QFileInfo::exists(folder + u"/.directory"_s));
        QVERIFY(QDir(m_home.filePath(u"data/gvfs-metadata"_s)).exists());

        QCOMPARE(set(setter, folder, std::nullopt), Outcome::done);
        QCOMPARE(customIcon(folder), QString());
        QCOMPARE(QCoro::waitFor(setter.customIcon(folder)), std::nullopt);
    }

    void replacedFolderIsNotTouched()
    {
        DesktopFolderIconSetter setter({ u"GNOME"_s });
        const QString folder = makeFolder(u"Replaced"_s);
        // The identity is read before the rename, so it belongs to the folder moved away and not
        // to the new one that takes over its path. The path alone would still look right to the
        // write.
        const FolderIdentity chosen = FolderIdentities::read(folder);
        QVERIFY(QDir().rename(folder, folder + u" old"_s));
        makeFolder(u"Replaced"_s);
        const QString sentence
            = QCoro::waitFor(sentenceOf(FolderIconService::write(m_icon, folder, chosen, setter)));
        QCOMPARE(sentence,
                 u"This folder was replaced after you chose it. Choose it again before changing its icon."_s);
        // The newcomer at the old path must have received no icon.
        QCOMPARE(customIcon(folder), QString());
    }

    void plasmaDirectoryFileKeepsOtherLines()
    {
        DesktopFolderIconSetter setter({ u"KDE"_s });
        const QString folder = makeFolder(u"Music"_s);
        const QString directory = folder + u"/.directory"_s;
        QVERIFY(writeFile(directory,
                          "[Desktop Entry]\nIcon=folder-music\n\n[Settings]\nHiddenFilesShown=true\n"));
        QCOMPARE(set(setter, folder, m_icon), Outcome::done);
        // Only the value of Icon changes; the blank line and the other group stay byte for byte.
        QCOMPARE(readFile(directory),
                 "[Desktop Entry]\nIcon=" + m_icon.toUtf8() + "\n\n[Settings]\nHiddenFilesShown=true\n");
        // The KDE setter records the icon in gvfs as well as in .directory.
        QCOMPARE(customIcon(folder), QUrl::fromLocalFile(m_icon).toString());

        QCOMPARE(set(setter, folder, std::nullopt), Outcome::done);
        // A reset removes the Icon line and doesn't bring back the earlier folder-music value. The
        // group header stays because the file still has other content.
        QCOMPARE(readFile(directory), "[Desktop Entry]\n\n[Settings]\nHiddenFilesShown=true\n");
        QCOMPARE(customIcon(folder), QString());

        // A file of our key alone goes with it.
        const QString pictures = makeFolder(u"Pictures"_s);
        QCOMPARE(set(setter, pictures, m_icon), Outcome::done);
        QCOMPARE(readFile(pictures + u"/.directory"_s), "[Desktop Entry]\nIcon=" + m_icon.toUtf8() + "\n");
        QCOMPARE(set(setter, pictures, std::nullopt), Outcome::done);
        QVERIFY(!QFileInfo::exists(pictures + u"/.directory"_s));
    }

    void directoryLinkIsRefused()
    {
        DesktopFolderIconSetter setter({ u"KDE"_s });
        const QString folder = makeFolder(u"Linked"_s);
        const QString elsewhere = m_home.filePath(u"elsewhere.ini"_s);
        QVERIFY(writeFile(elsewhere, "[Desktop Entry]\nName=Other\n"));
        QVERIFY(QFile::link(elsewhere, folder + u"/.directory"_s));
        // Setting and resetting are both refused. The checks below show that the link was neither
        // written through nor replaced by a plain file.
        QCOMPARE(set(setter, folder, m_icon), Outcome::settingsFileRefused);
        QCOMPARE(set(setter, folder, std::nullopt), Outcome::settingsFileRefused);
        QCOMPARE(readFile(elsewhere), "[Desktop Entry]\nName=Other\n");
        QVERIFY(QFileInfo(folder + u"/.directory"_s).isSymLink());
    }

    // Whatever lies where Dolphin keeps a folder's settings is refused at once, never read whole
    // or waited on, and left as it was; reading the folder's icon passes over it. The row
    // without a hostile kind is an 8 MB file that begins like settings naming an icon.
    void hostileDirectoryFileIsLeftAlone_data()
    {
        HostileFiles::addRows();
        QTest::newRow("settings far larger than settings") << std::optional<HostileFiles::Kind>();
    }
    void hostileDirectoryFileIsLeftAlone()
    {
        QFETCH(std::optional<HostileFiles::Kind>, hostile);
        // A slash in the row's name would otherwise make nested folders.
        const QString folder
            = makeFolder(u"Hostile "_s + QString::fromLatin1(QTest::currentDataTag()).replace(u'/', u'-'));
        const QString directory = folder + u"/.directory"_s;
        const QByteArray start = "[Desktop Entry]\nIcon=/elsewhere/icon.png\n";
        if (hostile) {
            QVERIFY(HostileFiles::make(*hostile, directory));
        } else {
            QVERIFY(writeFile(directory, start));
            QFile grown(directory);
            // ReadWrite keeps the existing text, so growing the file to 8,000,000 bytes leaves a
            // valid-looking start and only the size speaks against it.
            QVERIFY(grown.open(QIODevice::ReadWrite) && grown.resize(8'000'000));
        }
        const QFileInfo before(directory);
        const QString sentence = u"“\u2068"_s + QFileInfo(folder).fileName()
            + u"\u2069” holds a .directory file that is not a small, plain settings file, so its icon was "
              u"left as "
              u"it "
              u"was. Remove that file, then try again."_s;
        DesktopFolderIconSetter plasma({ u"KDE"_s });
        QCOMPARE(QCoro::waitFor(sentenceOf(FolderIconService::write(m_icon, folder, std::nullopt, plasma))),
                 sentence);
        DesktopFolderIconSetter gnome({ u"GNOME"_s });
        // A reset looks at .directory under GNOME too, so it is refused there as well.
        QCOMPARE(set(gnome, folder, std::nullopt), Outcome::settingsFileRefused);
        QCOMPARE(QCoro::waitFor(plasma.customIcon(folder)), std::nullopt);
        const QFileInfo after(directory);
        QCOMPARE(after.isSymLink(), before.isSymLink());
        QCOMPARE(after.isDir(), before.isDir());
        QCOMPARE(after.size(), before.size());
        if (!hostile) {
            QFile file(directory);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.read(start.size()), start);
        }
        // The refused write left nothing in gvfs either.
        QCOMPARE(customIcon(folder), QString());
    }

    void hungMetadataServiceDoesNotHoldTheThread()
    {
        // A GIO tool that never answers, as when gvfs's metadata daemon hangs.
        const QString hanging = m_home.filePath(u"bin/gio-hangs"_s);
        // With `exec` the sleep takes the shell's place, so ending the started process ends the
        // sleep too.
        QVERIFY(writeFile(hanging, "#!/bin/sh\nexec sleep 600\n"));
        QVERIFY(QFile::setPermissions(hanging, QFile::ReadOwner | QFile::ExeOwner));
        // The setter gives up after 500 ms, far short of the 600 s sleep, and reports the timeout
        // as a missing service.
        DesktopFolderIconSetter setter({ u"GNOME"_s }, hanging, std::chrono::milliseconds(500));
        int ticks = 0;
        QTimer ticking;
        connect(&ticking, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticking.start(10);
        QCOMPARE(set(setter, makeFolder(u"Slow"_s), m_icon), Outcome::noMetadataService);
        // With a tick due every 10 ms, a count of zero would mean the wait had blocked the
        // thread's event loop.
        QVERIFY(ticks > 0);
    }

    void noMetadataServiceWithoutGvfs()
    {
        // GIO's local file system alone stores no metadata.
        const QString local = m_home.filePath(u"bin/gio-local"_s);
        // The variable applies to this one `gio` run, and "$@" hands its arguments on unchanged.
        QVERIFY(writeFile(local, "#!/bin/sh\nGIO_USE_VFS=local exec gio \"$@\"\n"));
        QVERIFY(QFile::setPermissions(local, QFile::ReadOwner | QFile::ExeOwner));
        DesktopFolderIconSetter setter({ u"GNOME"_s }, local);
        QCOMPARE(set(setter, makeFolder(u"Plain"_s), m_icon), Outcome::noMetadataService);
        // Plasma's file manager needs none.
        DesktopFolderIconSetter plasma({ u"KDE"_s }, local);
        // Same folder and same tool as above, yet the outcome is done: under KDE a failed metadata
        // write doesn't fail the whole.
        QCOMPARE(set(plasma, makeFolder(u"Plain"_s), m_icon), Outcome::done);
    }
};

QTEST_MAIN(DesktopFolderIconsTest)
#include "DesktopFolderIconsTest.moc"
