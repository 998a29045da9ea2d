/*
 * Checks a guard that looks over the desktop's configuration and font files before Qt and
 * fontconfig read them. Building the guard does the checking: troublesome configuration files lead
 * to a view, a folder of links to the rest that XDG_CONFIG_HOME points to until applicationMade is
 * called, while troublesome font files only set flags that keep fontconfig from the settings
 * concerned. Destroying the guard removes its view. The tests work in a temporary home, plant a
 * FIFO, an endless device link or a huge file there, and compare what was set aside, the
 * environment, and the user's files before and after.
 */
#include "platform/files/DesktopFileGuard.h"

#include "support/HostileFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A home of the test's own, with the desktop's usual files in their places.
struct GuardedHome
{
    // Every path used by the fixture lies below this folder, which is deleted with the fixture, so
    // the real home is not touched.
    QTemporaryDir root;

    DesktopFileGuard::Folders folders() const
    {
        // Six paths are filled in and whatever else Folders holds keeps its default. The test of
        // the font variables therefore starts from Folders::current() instead.
        DesktopFileGuard::Folders result;
        result.home = root.filePath(u"home"_s);
        result.configHome = root.filePath(u"home/.config"_s);
        result.dataHome = root.filePath(u"home/.local/share"_s);
        result.cacheHome = root.filePath(u"home/.cache"_s);
        result.runtime = root.filePath(u"run"_s);
        result.spareParent = root.filePath(u"tmp"_s);
        return result;
    }

    GuardedHome()
    {
        // The mode 0700 set on this folder matters: a runtime folder that others may enter is
        // passed over for the spare one, as viewsOfEndedRunsGo shows with 0755.
        QDir().mkpath(root.filePath(u"run"_s));
        ::chmod(QFile::encodeName(root.filePath(u"run"_s)).constData(), 0700);
        QDir().mkpath(root.filePath(u"tmp"_s));
        // One file sits inside QtProject, one in a folder of its own and one at the top, the three
        // places where the view has to link things differently.
        for (const char *file : { "home/.config/QtProject/other.ini", "home/.config/autostart/app.desktop",
                                  "home/.config/kept.conf" }) {
            write(file, "kept");
        }
        // An ordinary fontconfig file that must not be objected to. If it were, its path would
        // turn up in setAside and break the exact comparisons in the tests.
        write("home/.config/fontconfig/conf.d/10-mine.conf",
              "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
              "<fontconfig><match target=\"font\"><edit name=\"rgba\" mode=\"assign\"><const>rgb</const>"
              "</edit></match></fontconfig>\n");
    }

    void write(const char *file, const QByteArray &bytes) const
    {
        const QString path = root.filePath(QString::fromLatin1(file));
        // The parent folders are made on demand, so tests can name deep paths without preparing
        // them.
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
};

QString kindOf(const QString &path)
{
    struct stat info
    { };
    // lstat looks at the path itself: a link is reported as a link even when its target is
    // missing, and a FIFO is not opened, which would block until something writes to it.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return u"none"_s;
    }
    if (S_ISLNK(info.st_mode)) {
        // The target is part of the answer, so a link that leads to the wrong place does not
        // compare equal.
        return u"link to "_s + QFile::symLinkTarget(path);
    }
    return S_ISFIFO(info.st_mode) ? u"fifo"_s : S_ISDIR(info.st_mode) ? u"folder"_s : u"file"_s;
}

} // namespace

// The desktop's files that Qt and its libraries read by themselves, checked before any of them
// starts: what cannot be read safely is set aside from their sight, and the user's files stay
// as they are.
class DesktopFileGuardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void configurationFilesAreSetAside_data();
    void configurationFilesAreSetAside();
    void fontconfigLeavesTheUsersFilesAside_data();
    void fontconfigLeavesTheUsersFilesAside();
    void fontconfigFollowsWhatTheSettingsName_data();
    void fontconfigFollowsWhatTheSettingsName();
    void fontSettingsTheEnvironmentNamesAreCheckedToo_data();
    void fontSettingsTheEnvironmentNamesAreCheckedToo();
    void sensibleFilesChangeNothing();
    void qtSettingsGoToThePrivateFolder();
    void viewsOfEndedRunsGo_data();
    void viewsOfEndedRunsGo();
};

void DesktopFileGuardTest::configurationFilesAreSetAside_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<HostileFiles::Kind>("hostile");
    // The names come from the guard itself, so a file added to its list is tested here without a
    // change. Each one gives three rows.
    for (const QString &file : DesktopFileGuard::configurationFiles()) {
        for (const auto &[kind, name] :
             { std::pair { HostileFiles::Kind::fifo, "FIFO" },
               std::pair { HostileFiles::Kind::linkToZeroDevice, "link to /dev/zero" },
               std::pair { HostileFiles::Kind::sparse2GB, "2 GB" } }) {
            QTest::addRow("%s, %s", qPrintable(file), name) << file << kind;
        }
    }
}

void DesktopFileGuardTest::configurationFilesAreSetAside()
{
    QFETCH(QString, file);
    QFETCH(HostileFiles::Kind, hostile);
    GuardedHome home;
    const QString configHome = home.folders().configHome;
    const QString path = configHome + u'/' + file;
    QVERIFY(HostileFiles::make(hostile, path));
    // Taken before the guard is built and compared after it is gone, which shows that the hostile
    // file was neither removed nor replaced.
    const QString before = kindOf(path);
    // The value to be given back later; it is read before the guard changes the variable.
    const QByteArray environment = qgetenv("XDG_CONFIG_HOME");
    {
        // The inner scope ends the guard's life before the last checks, which are about what its
        // destructor leaves behind.
        DesktopFileGuard guard(home.folders());
        // Exactly one path may be listed, so this also fails if one of the ordinary files of
        // GuardedHome is set aside.
        QCOMPARE(guard.setAside(), QStringList { path });
        QVERIFY(guard.configurationView());
        const QString view = *guard.configurationView();
        // Libraries find their configuration through this variable, so pointing it at the view is
        // what hides the file from them.
        QCOMPARE(qgetenv("XDG_CONFIG_HOME"), QFile::encodeName(view));
        QVERIFY(view.startsWith(home.root.filePath(u"run/"_s)));
        // The view shows everything of the user's folder but that file, through links.
        QVERIFY(!QFileInfo::exists(view + u'/' + file));
        QCOMPARE(kindOf(view + u"/kept.conf"_s), u"link to "_s + configHome + u"/kept.conf"_s);
        // Nothing in this folder is left out, so one link to the whole folder is enough.
        QCOMPARE(kindOf(view + u"/autostart"_s), u"link to "_s + configHome + u"/autostart"_s);
        if (file.startsWith(u"QtProject/"_s)) {
            // A link to the whole of QtProject would show the hostile file as well. The view
            // therefore has a real folder here, with links to the other files in it.
            QCOMPARE(kindOf(view + u"/QtProject"_s), u"folder"_s);
            QCOMPARE(kindOf(view + u"/QtProject/other.ini"_s),
                     u"link to "_s + configHome + u"/QtProject/other.ini"_s);
        }
        // Qt's dialog settings are written to the user's folder, also when they are not there yet.
        if (file != u"QtProject.conf"_s) {
            // GuardedHome makes no QtProject.conf, so this link has no target yet; kindOf reads
            // the link itself and still sees it. Writing through it creates the file in the user's
            // folder.
            QCOMPARE(kindOf(view + u"/QtProject.conf"_s), u"link to "_s + configHome + u"/QtProject.conf"_s);
        }

        // Once the application exists, the environment is the user's again.
        guard.applicationMade();
        QCOMPARE(qgetenv("XDG_CONFIG_HOME"), environment);
        // Giving the variable back does not remove the view; it stays until the guard is
        // destroyed.
        QVERIFY(QFileInfo(view).isDir());
    }
    // The view goes with the guard; the user's files are as they were.
    QVERIFY(QDir(home.root.filePath(u"run"_s)).isEmpty());
    QCOMPARE(kindOf(path), before);
    // The view held a link to the autostart folder. Had the removal followed that link, this file
    // would be gone.
    QFile kept(configHome + u"/autostart/app.desktop"_s);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("kept"));
}

void DesktopFileGuardTest::fontconfigLeavesTheUsersFilesAside_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<HostileFiles::Kind>("hostile");
    // Four pairs: settings, settings folders, caches and fonts, each in its XDG place and in its
    // older place in the home folder. The font below deep/er shows that font folders are searched
    // downwards.
    for (const char *file :
         { "home/.config/fontconfig/fonts.conf", "home/.config/fontconfig/conf.d/50-x.conf",
           "home/.fonts.conf", "home/.fonts.conf.d/50-x.conf", "home/.cache/fontconfig/0123-le64.cache-8",
           "home/.fontconfig/0123-le64.cache-8", "home/.local/share/fonts/deep/er/x.ttf",
           "home/.fonts/x.otf" }) {
        QTest::addRow("%s, FIFO", file) << QString::fromLatin1(file) << HostileFiles::Kind::fifo;
        QTest::addRow("%s, link to /dev/zero", file)
            << QString::fromLatin1(file) << HostileFiles::Kind::linkToZeroDevice;
    }
    // Size is tried on a settings file. A font may be large, as the 4 MB one in
    // sensibleFilesChangeNothing is.
    QTest::addRow("a 2 GB settings file")
        << u"home/.config/fontconfig/fonts.conf"_s << HostileFiles::Kind::sparse2GB;
}

void DesktopFileGuardTest::fontconfigLeavesTheUsersFilesAside()
{
    QFETCH(QString, file);
    QFETCH(HostileFiles::Kind, hostile);
    GuardedHome home;
    const QString path = home.root.filePath(file);
    QVERIFY(HostileFiles::make(hostile, path));
    const QString before = kindOf(path);
    {
        const DesktopFileGuard guard(home.folders());
        QCOMPARE(guard.setAside(), QStringList { path });
        // Fontconfig is kept from the user's files as a whole once one of them is unfit, so a flag
        // is enough.
        QVERIFY(guard.fontconfigHomeOff());
        // Fontconfig's files need no view: nothing else changes.
        QVERIFY(!guard.configurationView());
    }
    // The file is still what it was, since the guard hides it from fontconfig and does not touch
    // it.
    QCOMPARE(kindOf(path), before);
}

using Files = QMap<QString, QString>;

void DesktopFileGuardTest::fontconfigFollowsWhatTheSettingsName_data()
{
    // The user's settings files, relative to the test's root ("%1" stands for the root), the file
    // made a FIFO there, and what is set aside (none: fontconfig reads the user's files).
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("fifo");
    QTest::addColumn<QString>("setAside");
    // Wraps a body in the usual header. A "%1" in it is left standing and becomes the root's path
    // when the test writes the file.
    const auto settings = [](const QString &body) -> QString {
        return u"<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
               u"<fontconfig>\n"_s
            + body + u"\n</fontconfig>\n"_s;
    };
    const QString fontsConf = u"home/.config/fontconfig/fonts.conf"_s;

    QTest::newRow("an include of a FIFO")
        << Files { { fontsConf, settings(u"<include>%1/elsewhere/x.conf</include>"_s) } }
        << u"elsewhere/x.conf"_s << u"elsewhere/x.conf"_s;
    // On an include, the prefix xdg means the configuration folder, so more/x.conf is looked for
    // in home/.config. ignore_missing does not excuse a file that is there and unfit.
    QTest::newRow("an include in the configuration folder")
        << Files { { fontsConf, settings(u"<include ignore_missing=\"yes\" prefix=\"xdg\">more/x.conf</include>"_s) } }
        << u"home/.config/more/x.conf"_s << u"home/.config/more/x.conf"_s;
    // Starts from the older settings file, and ~ has to mean the home folder given to the guard.
    QTest::newRow("an include in the home folder")
        << Files { { u"home/.fonts.conf"_s, settings(u"<include>~/mine.conf</include>"_s) } }
        << u"home/mine.conf"_s << u"home/mine.conf"_s;
    // The blanks around the path must be trimmed, and a folder given to include stands for the
    // settings files in it.
    QTest::newRow("an included folder of settings")
        << Files { { fontsConf, settings(u"<include> %1/elsewhere/conf.d </include>"_s) } }
        << u"elsewhere/conf.d/20-x.conf"_s << u"elsewhere/conf.d/20-x.conf"_s;
    QTest::newRow("a font folder")
        << Files { { fontsConf, settings(u"<dir>%1/elsewhere/fonts</dir>"_s) } }
        << u"elsewhere/fonts/sub/x.ttf"_s << u"elsewhere/fonts/sub/x.ttf"_s;
    // The prefix relative counts from the folder of the settings file that holds the element, here
    // home/.config/fontconfig.
    QTest::newRow("a font folder beside the settings")
        << Files { { fontsConf, settings(u"<dir prefix=\"relative\">fonts</dir>"_s) } }
        << u"home/.config/fontconfig/fonts/x.otf"_s << u"home/.config/fontconfig/fonts/x.otf"_s;
    // On a dir the same prefix xdg means the data folder, not the configuration folder as on an
    // include.
    QTest::newRow("a font folder in the data folder")
        << Files { { u"home/.config/fontconfig/conf.d/30-x.conf"_s, settings(u"<dir prefix=\"xdg\">more-fonts</dir>"_s) } }
        << u"home/.local/share/more-fonts/x.ttf"_s << u"home/.local/share/more-fonts/x.ttf"_s;
    QTest::newRow("a font folder in the home folder")
        << Files { { fontsConf, settings(u"<dir>~/my fonts</dir>"_s) } } << u"home/my fonts/x.ttf"_s
        << u"home/my fonts/x.ttf"_s;
    // What gets scanned is the folder in the element's text; as-path is only the name it is shown
    // under.
    QTest::newRow("a remapped font folder")
        << Files { { fontsConf, settings(u"<remap-dir as-path=\"/usr/share/fonts\">%1/elsewhere/fonts</remap-dir>"_s) } }
        << u"elsewhere/fonts/x.ttf"_s << u"elsewhere/fonts/x.ttf"_s;
    QTest::newRow("a cache folder")
        << Files { { fontsConf, settings(u"<cachedir>%1/elsewhere/cache</cachedir>"_s) } }
        << u"elsewhere/cache/0123-le64.cache-8"_s << u"elsewhere/cache/0123-le64.cache-8"_s;
    // The FIFO is two steps away: the settings include a.conf, and only a.conf names the font
    // folder.
    QTest::newRow("what an included file names")
        << Files { { fontsConf, settings(u"<include>%1/elsewhere/a.conf</include>"_s) },
                   { u"elsewhere/a.conf"_s, settings(u"<dir>%1/elsewhere/fonts</dir>"_s) } }
        << u"elsewhere/fonts/x.ttf"_s << u"elsewhere/fonts/x.ttf"_s;

    // What cannot be checked leaves the user's files aside too.
    QTest::newRow("settings that do not read as XML")
        << Files { { fontsConf, u"<fontconfig><dir>%1/elsewhere</fontconfig>"_s } } << QString() << fontsConf;
    // The settings include 1.conf, that includes 2.conf, and so on up to 12.conf, which names a
    // 13.conf that is not made. None of these files is hostile; only the depth is at issue.
    Files chain { { fontsConf, settings(u"<include>%1/elsewhere/1.conf</include>"_s) } };
    for (int link = 1; link <= 12; ++link) {
        // In the key, arg puts the number in for "%1". In the body "%1" has to survive for the
        // root's path, so the number is joined on by hand.
        chain.insert(u"elsewhere/%1.conf"_s.arg(link),
                     settings(u"<include>%1/elsewhere/"_s + QString::number(link + 1) + u".conf</include>"_s));
    }
    // The settings and 1.conf to 8.conf are followed, nine files in a row. 9.conf is one step too
    // many and is what gets reported.
    QTest::newRow("includes nested too deep") << chain << QString() << u"elsewhere/9.conf"_s;
    // Folders 1 to 6 below the named one are accepted and the seventh is reported, although the
    // font in it is ordinary.
    QTest::newRow("font folders nested too deep")
        << Files { { fontsConf, settings(u"<dir>%1/elsewhere/fonts</dir>"_s) },
                   { u"elsewhere/fonts/1/2/3/4/5/6/7/x.ttf"_s, u"font"_s } }
        << QString() << u"elsewhere/fonts/1/2/3/4/5/6/7"_s;

    // What users have.
    QTest::newRow("ordinary settings")
        << Files { { fontsConf,
                     settings(u"<dir>~/my fonts</dir><dir prefix=\"xdg\">fonts</dir>"
                              u"<include ignore_missing=\"yes\">conf.d/10-hinting-slight.conf</include>"
                              u"<include ignore_missing=\"yes\">%1/missing.conf</include>"
                              u"<match target=\"font\"><edit name=\"hinting\"><bool>true</bool></edit></match>"_s) },
                   { u"home/my fonts/x.ttf"_s, u"font"_s },
                   { u"home/.local/share/fonts/y.otf"_s, u"font"_s } }
        << QString() << QString();
    // The two files form a circle. It has to be recognised as files already seen; followed round
    // and round, it would end as nested too deep.
    QTest::newRow("settings that include each other")
        << Files { { fontsConf, settings(u"<include>%1/elsewhere/a.conf</include>"_s) },
                   { u"elsewhere/a.conf"_s, settings(u"<include>%1/"_s + fontsConf + u"</include>"_s) } }
        << QString() << QString();
    // No bytes at all is not well-formed XML either, yet it is accepted, unlike the broken
    // settings above.
    QTest::newRow("an empty settings file") << Files { { fontsConf, QString() } } << QString() << QString();
}

void DesktopFileGuardTest::fontconfigFollowsWhatTheSettingsName()
{
    QFETCH(Files, files);
    QFETCH(QString, fifo);
    QFETCH(QString, setAside);
    GuardedHome home;
    const QString root = home.root.path();
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        // The map is read through const iterators, so the text is copied before the root's path is
        // put in.
        home.write(qPrintable(file.key()), QString(file.value()).replace(u"%1"_s, root).toUtf8());
    }
    // An empty name means that the row plants nothing hostile and depends on the settings alone.
    if (!fifo.isEmpty()) {
        QVERIFY(HostileFiles::make(HostileFiles::Kind::fifo, home.root.filePath(fifo)));
    }
    const DesktopFileGuard guard(home.folders());
    QCOMPARE(guard.setAside(), setAside.isEmpty() ? QStringList() : QStringList { home.root.filePath(setAside) });
    // The flag has to agree with the list: set when something was set aside, clear when nothing
    // was.
    QCOMPARE(guard.fontconfigHomeOff(), !setAside.isEmpty());
    QVERIFY(!guard.configurationView());
    if (!fifo.isEmpty()) {
        QCOMPARE(kindOf(home.root.filePath(fifo)), u"fifo"_s);
    }
}

// Settings the environment names in place of the system's are followed as fontconfig follows
// them; when they cannot be read safely, fontconfig is started on the system's settings, and the
// environment stays as it was for the programs started later.
void DesktopFileGuardTest::fontSettingsTheEnvironmentNamesAreCheckedToo_data()
{
    // FONTCONFIG_FILE, FONTCONFIG_PATH and FONTCONFIG_SYSROOT ("%1" stands for the test's root),
    // the files made there (relative to the root), the file made hostile and of what kind, and
    // what is set aside (none: fontconfig reads the settings the environment names).
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("hostile");
    QTest::addColumn<HostileFiles::Kind>("kind");
    QTest::addColumn<QString>("setAside");
    // The same wrapping as in the table before, again with "%1" left in for the test to replace.
    const auto settings = [](const QString &body) -> QString {
        return u"<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
               u"<fontconfig>\n"_s
            + body + u"\n</fontconfig>\n"_s;
    };
    // Rows without a hostile file still fill the kind column with this, but it is not looked at
    // there.
    const auto fifo = HostileFiles::Kind::fifo;
    const QString mine = u"elsewhere/fonts.conf"_s;

    QTest::newRow("a file that includes a FIFO")
        << QStringList { u"%1/elsewhere/fonts.conf"_s, QString(), QString() }
        << Files { { mine, settings(u"<include>%1/elsewhere/x.conf</include>"_s) } } << u"elsewhere/x.conf"_s
        << fifo << u"elsewhere/x.conf"_s;
    // The named file itself is the FIFO, so there are no settings to write first.
    QTest::newRow("a FIFO as the file") << QStringList { u"%1/elsewhere/fonts.conf"_s, QString(), QString() }
                                        << Files() << mine << fifo << mine;
    QTest::newRow("a link to /dev/zero as the file")
        << QStringList { u"%1/elsewhere/fonts.conf"_s, QString(), QString() } << Files() << mine
        << HostileFiles::Kind::linkToZeroDevice << mine;
    QTest::newRow("a 2 GB file") << QStringList { u"%1/elsewhere/fonts.conf"_s, QString(), QString() }
                                 << Files() << mine << HostileFiles::Kind::sparse2GB << mine;
    // The ~ in the variable has to lead to the home folder given to the guard, not to that of the
    // user running the test.
    QTest::newRow("a file in the home folder")
        << QStringList { u"~/fonts.conf"_s, QString(), QString() } << Files() << u"home/fonts.conf"_s << fifo
        << u"home/fonts.conf"_s;
    // A bare file name is looked up in the folders of FONTCONFIG_PATH in turn. Nothing is made in
    // first, so the search has to go on to second.
    QTest::newRow("a file in a folder of the path")
        << QStringList { u"mine.conf"_s, u"%1/first:%1/second"_s, QString() } << Files()
        << u"second/mine.conf"_s << fifo << u"second/mine.conf"_s;
    // With no file named, fonts.conf in the folder of the path is the one to check.
    QTest::newRow("a path whose settings are a FIFO")
        << QStringList { QString(), u"%1/conf"_s, QString() } << Files() << u"conf/fonts.conf"_s << fifo
        << u"conf/fonts.conf"_s;
    // The relative conf.d is found beside the settings that include it, and the FIFO is one of the
    // files in that folder.
    QTest::newRow("a path whose settings include a folder holding a FIFO")
        << QStringList { QString(), u"%1/conf"_s, QString() }
        << Files { { u"conf/fonts.conf"_s, settings(u"<include>conf.d</include>"_s) } }
        << u"conf/conf.d/10-x.conf"_s << fifo << u"conf/conf.d/10-x.conf"_s;
    QTest::newRow("a font folder that holds a FIFO")
        << QStringList { u"%1/elsewhere/fonts.conf"_s, QString(), QString() }
        << Files { { mine, settings(u"<dir>%1/elsewhere/fonts</dir>"_s) } } << u"elsewhere/fonts/x.ttf"_s
        << fifo << u"elsewhere/fonts/x.ttf"_s;
    // The sysroot goes in front of the default settings path and of the absolute include alike:
    // /more.conf is looked for as root/more.conf.
    QTest::newRow("a sysroot whose settings include a FIFO")
        << QStringList { QString(), QString(), u"%1/root"_s }
        << Files { { u"root/etc/fonts/fonts.conf"_s, settings(u"<include>/more.conf</include>"_s) } }
        << u"root/more.conf"_s << fifo << u"root/more.conf"_s;

    // What users have.
    QTest::newRow("files that include each other")
        << QStringList { u"%1/elsewhere/fonts.conf"_s, QString(), QString() }
        << Files { { mine,
                     settings(u"<include>%1/elsewhere/b.conf</include><dir>%1/elsewhere/fonts</dir>"_s) },
                   { u"elsewhere/b.conf"_s, settings(u"<include>%1/elsewhere/fonts.conf</include>"_s) },
                   { u"elsewhere/fonts/x.ttf"_s, u"font"_s } }
        << QString() << fifo << QString();
    // This row reads the real system settings and fonts of the machine and expects nothing in them
    // to be objected to.
    QTest::newRow("a file that includes the system's settings")
        << QStringList { u"%1/elsewhere/fonts.conf"_s, QString(), QString() }
        << Files { { mine,
                     settings(u"<include>/etc/fonts/fonts.conf</include><dir>/usr/share/fonts</dir>"_s) } }
        << QString() << fifo << QString();
    // Both variables lead to nothing that exists. A missing file is no reason to set something
    // aside.
    QTest::newRow("a file that is not there")
        << QStringList { u"%1/elsewhere/fonts.conf"_s, u"%1/conf"_s, QString() } << Files() << QString()
        << fifo << QString();
}

void DesktopFileGuardTest::fontSettingsTheEnvironmentNamesAreCheckedToo()
{
    QFETCH(QStringList, variables);
    QFETCH(Files, files);
    QFETCH(QString, hostile);
    QFETCH(HostileFiles::Kind, kind);
    QFETCH(QString, setAside);
    GuardedHome home;
    const QString root = home.root.path();
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        home.write(qPrintable(file.key()), QString(file.value()).replace(u"%1"_s, root).toUtf8());
    }
    if (!hostile.isEmpty()) {
        QVERIFY(HostileFiles::make(kind, home.root.filePath(hostile)));
    }
    // In the order of the variables column, so one index serves the names, the row's values and
    // the values expected at the end.
    const std::array names { "FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT" };
    // The variables belong to the whole process. Unsetting them also when a check returns early
    // keeps one row's values out of the next.
    const auto unset = qScopeGuard([&names] {
        for (const char *name : names) {
            qunsetenv(name);
        }
    });
    QList<QByteArray> environment;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const QString value = variables.at(qsizetype(i));
        // An empty entry leaves the variable unset, which is not the same as setting it to an
        // empty string. The empty array appended for it keeps the indexes in step.
        if (!value.isEmpty()) {
            environment.append(QFile::encodeName(QString(value).replace(u"%1"_s, root)));
            qputenv(names.at(i), environment.constLast());
        } else {
            environment.append(QByteArray());
        }
    }
    // Taken after the variables are set, so that they are picked up from the environment. The six
    // folders are then replaced by the test's own, which keeps the real home out of the result.
    DesktopFileGuard::Folders folders = DesktopFileGuard::Folders::current();
    const DesktopFileGuard::Folders test = home.folders();
    folders.home = test.home;
    folders.configHome = test.configHome;
    folders.dataHome = test.dataHome;
    folders.cacheHome = test.cacheHome;
    folders.runtime = test.runtime;
    folders.spareParent = test.spareParent;

    const DesktopFileGuard guard(folders);
    QCOMPARE(guard.setAside(),
             setAside.isEmpty() ? QStringList() : QStringList { home.root.filePath(setAside) });
    // A different flag from fontconfigHomeOff: here fontconfig falls back to the system's
    // settings, while the user's own files were found in order.
    QCOMPARE(guard.fontconfigSystemSettings(), !setAside.isEmpty());
    // The user's own files are not what kept fontconfig from the settings named.
    QVERIFY(!guard.fontconfigHomeOff());
    QVERIFY(!guard.configurationView());
    // Compared while the guard is still alive, which shows that it does not change the variables
    // even for a time.
    for (std::size_t i = 0; i < names.size(); ++i) {
        QCOMPARE(qgetenv(names.at(i)), environment.at(qsizetype(i)));
    }
}

void DesktopFileGuardTest::sensibleFilesChangeNothing()
{
    GuardedHome home;
    const DesktopFileGuard::Folders folders = home.folders();
    home.write("home/.config/QtProject/qtlogging.ini", "[Rules]\n");
    home.write("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n");
    // Settings without the XML header and document type have to pass as well.
    home.write("home/.config/fontconfig/fonts.conf", "<fontconfig/>\n");
    // 4 MB of the letter f is not a font. Neither its size nor its contents may count against it,
    // as fontconfig can cope with both.
    home.write("home/.local/share/fonts/big.ttf", QByteArray(4 * 1024 * 1024, 'f'));
    // A folder where a file is looked for is not waited on: readers fail at once.
    QVERIFY(HostileFiles::make(HostileFiles::Kind::folder, folders.configHome + u"/kdeglobals"_s));
    const QByteArray environment = qgetenv("XDG_CONFIG_HOME");
    DesktopFileGuard guard(folders);
    QCOMPARE(guard.setAside(), QStringList());
    QVERIFY(!guard.configurationView());
    QVERIFY(!guard.fontconfigHomeOff());
    QCOMPARE(qgetenv("XDG_CONFIG_HOME"), environment);
    // An empty runtime folder shows that no view was made and then forgotten by the checks above.
    QVERIFY(QDir(home.root.filePath(u"run"_s)).isEmpty());
}

// Qt's open panel writes its settings whenever one closes, with a sync to disk on the main
// thread: they go to the private runtime folder, never to the user's configuration folder.
void DesktopFileGuardTest::qtSettingsGoToThePrivateFolder()
{
    GuardedHome home;
    {
        // The guard is gone before the file names are read, so the place it chose for Qt's
        // settings has to outlast it. QSettings keeps such a path for the whole process.
        DesktopFileGuard guard(home.folders());
        guard.applicationMade();
    }
    const QSettings panel(QSettings::UserScope, u"QtProject"_s);
    // Only the file names are compared and nothing is written. Naming just the organization gives
    // QtProject.conf; adding an application gives QtProject/Other.conf, and both have to lie in
    // the private folder.
    QCOMPARE(panel.fileName(), home.root.filePath(u"run/Halvorn-qt-settings/QtProject.conf"_s));
    QCOMPARE(QSettings(QSettings::NativeFormat, QSettings::UserScope, u"QtProject"_s, u"Other"_s).fileName(),
             home.root.filePath(u"run/Halvorn-qt-settings/QtProject/Other.conf"_s));
}

// A run that ended without removing its view (a crash) leaves it to the next start, in the
// runtime folder or, when there is none that only the user may enter, in the spare one, whichever
// the next start has; a running copy's view and anything else in the folder stay.
void DesktopFileGuardTest::viewsOfEndedRunsGo_data()
{
    // The runtime folder of the next start, relative to the test's root, and where the ended run
    // made its views.
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<QString>("views");
    // The spare folder carries the effective user id in its name, such as halvorn-1000 for user
    // 1000, so users who share the parent folder do not meet.
    const QString spare = u"tmp/halvorn-"_s + QString::number(::geteuid());
    QTest::newRow("the runtime folder") << u"run"_s << u"run"_s;
    QTest::newRow("no runtime folder") << QString() << spare;
    QTest::newRow("a runtime folder others may enter") << u"open"_s << spare;
    // The ended run had no usable runtime folder but this one has. The spare folder has to be
    // searched even when it is not the one in use now.
    QTest::newRow("the spare folder, with a runtime folder now") << u"run"_s << spare;
}

void DesktopFileGuardTest::viewsOfEndedRunsGo()
{
    QFETCH(QString, runtime);
    QFETCH(QString, views);
    GuardedHome home;
    DesktopFileGuard::Folders folders = home.folders();
    // An empty path stands for having no runtime folder.
    folders.runtime = runtime.isEmpty() ? QString() : home.root.filePath(runtime);
    // Made for every row, though only the row for a folder others may enter uses it; its mode 0755
    // is what makes it unfit.
    QVERIFY(QDir().mkpath(home.root.filePath(u"open"_s)));
    ::chmod(QFile::encodeName(home.root.filePath(u"open"_s)).constData(), 0755);
    const QString run = home.root.filePath(views);
    QVERIFY(QDir().mkpath(run));
    ::chmod(QFile::encodeName(run).constData(), 0700);
    // Supplies the id of a process that did run and is over. Waiting for it to finish also
    // collects it, so it does not linger as a zombie that still seems to exist.
    QProcess ended;
    ended.start(u"true"_s);
    QVERIFY(ended.waitForStarted());
    // Read before waiting for the end, because QProcess reports 0 once the process has finished.
    const qint64 endedId = ended.processId();
    QVERIFY(ended.waitForFinished());
    const QString left = run + u"/Halvorn-config-"_s + QString::number(endedId);
    // The parent process is alive for as long as the test runs, so its id stands for a copy that
    // is still running.
    const QString running = run + u"/Halvorn-config-"_s + QString::number(::getppid());
    // The third name ends in a word and not a process id, so it has to be left alone.
    for (const QString &folder : QStringList { left, running, run + u"/Halvorn-config-other"_s }) {
        QVERIFY(QDir().mkpath(folder));
    }
    // The view's links are removed, never what they lead to.
    const QString target = home.root.filePath(u"home/.config/kept.conf"_s);
    QVERIFY(QFile::link(target, left + u"/kept.conf"_s));
    // A link to a whole folder: a removal that went through it would empty the user's
    // configuration folder.
    QVERIFY(QFile::link(home.root.filePath(u"home/.config"_s), left + u"/config"_s));

    {
        // Building the guard is what clears old views away; nothing has to be called on it.
        const DesktopFileGuard guard(folders);
    }
    QVERIFY(!QFileInfo::exists(left));
    QVERIFY(QFileInfo(running).isDir());
    // Both folders have to survive in the spare folder as well as in the runtime one, depending on
    // the row.
    QVERIFY(QFileInfo(run + u"/Halvorn-config-other"_s).isDir());
    QCOMPARE(kindOf(target), u"file"_s);
    QCOMPARE(kindOf(home.root.filePath(u"home/.config/autostart/app.desktop"_s)), u"file"_s);
}

QTEST_GUILESS_MAIN(DesktopFileGuardTest)
#include "DesktopFileGuardTest.moc"
