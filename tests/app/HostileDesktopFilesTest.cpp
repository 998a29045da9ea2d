// The real program in a home whose desktop files, the ones Qt and the libraries it loads read by
// themselves, are a FIFO, a link to /dev/zero or a 2 GB file: it draws, ends, and leaves them as
// they were.

#include "support/HostileFiles.h"
#include "support/ProcessSignal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

using Hostile = QList<std::pair<QString, HostileFiles::Kind>>;
using Variables = QMap<QString, QString>;

// The desktop's files that Qt and its libraries read by themselves, each made hostile.
const Hostile desktopFiles {
    { u"config/user-dirs.dirs"_s, HostileFiles::Kind::fifo },
    { u"config/QtProject/qtlogging.ini"_s, HostileFiles::Kind::sparse2GB },
    { u"config/QtProject.conf"_s, HostileFiles::Kind::linkToZeroDevice },
    { u"config/kdeglobals"_s, HostileFiles::Kind::fifo },
    { u"config/fontconfig/conf.d/50-x.conf"_s, HostileFiles::Kind::fifo },
    { u"home/.fonts.conf"_s, HostileFiles::Kind::sparse2GB },
};

// A fresh home whose files at `hostile` (relative to it) are of the given kinds, with the user's
// font settings (fonts.conf, "%1" standing for the home's root) when given.
struct HostileHome
{
    // Removes the whole tree when the home goes, so a home must outlive the process that uses it.
    QTemporaryDir root;
    Hostile files;

    explicit HostileHome(Hostile hostile = desktopFiles, const QString &fontSettings = {})
        : files(std::move(hostile))
    {
        // A runtime folder is meant for its owner alone, and the umask may leave a new folder open
        // to others.
        QDir().mkpath(root.filePath(u"run"_s));
        ::chmod(QFile::encodeName(root.filePath(u"run"_s)).constData(), 0700);
        // Walks the member, since the parameter has been moved from by now.
        for (const auto &[file, kind] : std::as_const(files)) {
            QVERIFY(HostileFiles::make(kind, root.filePath(file)));
        }
        if (!fontSettings.isEmpty()) {
            QDir().mkpath(root.filePath(u"config/fontconfig"_s));
            QFile settings(root.filePath(u"config/fontconfig/fonts.conf"_s));
            QVERIFY(settings.open(QIODevice::WriteOnly));
            // The root's name is known only now, so "%1/elsewhere/x.conf" becomes a path inside
            // this home here. The copy is needed because `replace` changes the string in place.
            settings.write(QString(fontSettings).replace(u"%1"_s, root.path()).toUtf8());
        }
    }

    // HOME is a folder beside config, not above it: home/.fonts.conf is reached through HOME,
    // config/kdeglobals through XDG_CONFIG_HOME. The result is handed to the program alone; the
    // test's own environment stays as it is.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, root.filePath(u"home"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, root.filePath(u"config"_s));
        environment.insert(u"XDG_DATA_HOME"_s, root.filePath(u"data"_s));
        environment.insert(u"XDG_CACHE_HOME"_s, root.filePath(u"cache"_s));
        environment.insert(u"XDG_RUNTIME_DIR"_s, root.filePath(u"run"_s));
        // Qt's KDE theme reads kdeglobals.
        environment.insert(u"XDG_CURRENT_DESKTOP"_s, u"KDE"_s);
        environment.insert(u"KDE_FULL_SESSION"_s, u"true"_s);
        environment.insert(u"KDE_SESSION_VERSION"_s, u"5"_s);
        return environment;
    }

    // Each file is still what it was made as; the program left nothing in the runtime folder but
    // its own lock and socket.
    void unchanged() const
    {
        for (const auto &[file, kind] : files) {
            const QString path = root.filePath(file);
            struct stat info
            { };
            // `lstat` looks at the link itself instead of /dev/zero, and nothing here opens a
            // file, since opening a FIFO for reading would wait for a writer.
            QVERIFY2(::lstat(QFile::encodeName(path).constData(), &info) == 0, qPrintable(file));
            switch (kind) {
            case HostileFiles::Kind::fifo:
                QVERIFY2(S_ISFIFO(info.st_mode), qPrintable(file));
                break;
            case HostileFiles::Kind::linkToZeroDevice:
                QCOMPARE(QFile::symLinkTarget(path), u"/dev/zero"_s);
                break;
            default:
                // The remaining kind in use is the sparse file. Its exact size shows that it was
                // neither cut short nor replaced by a new one.
                QVERIFY2(S_ISREG(info.st_mode) && info.st_size == 2'000'000'000, qPrintable(file));
            }
        }
        // Only names beginning with Halvorn-config- count as leftovers, so other entries in the
        // folder do not matter here.
        const QStringList left
            = QDir(root.filePath(u"run"_s)).entryList({ u"Halvorn-config-*"_s }, QDir::AllEntries);
        QCOMPARE(left, QStringList());
    }
};

} // namespace

// Two ways through the program: the rendering check, which draws offscreen and ends by itself, and
// the dock, which shows a real window and ends on a signal. Both build a `HostileHome`, run the
// program in its environment and finish with `unchanged`.
class HostileDesktopFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theRenderingCheckEnds();
    void theDockDrawsAndEndsOnASignal_data();
    void theDockDrawsAndEndsOnASignal();
};

void HostileDesktopFilesTest::theRenderingCheckEnds()
{
    // Takes the default set of hostile files. Declared before the process, so on an early return
    // the process is destroyed, and killed if still running, before its folder is removed.
    HostileHome home;
    QProcess halvorn;
    QProcessEnvironment environment = home.environment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    halvorn.setProcessEnvironment(environment);
    halvorn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString report = home.root.filePath(u"report.json"_s);
    halvorn.start(HALVORN_EXECUTABLE,
                  { u"--snapshot"_s, u"--snapshot-densities"_s, u"1"_s, u"--output"_s, report });
    // The result is kept so that a program stuck on one of the files is killed first and reported
    // afterwards.
    const bool ended = halvorn.waitForFinished(240000);
    if (!ended) {
        halvorn.kill();
        halvorn.waitForFinished();
    }
    QVERIFY2(ended, "the rendering check did not end");
    QCOMPARE(halvorn.exitCode(), 0);
    QFile file(report);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A report that is not valid JSON gives an empty object and so 0, which fails as well.
    QVERIFY(QJsonDocument::fromJson(file.readAll()).object().value(u"renders"_s).toInt() > 0);
    home.unchanged();
}

void HostileDesktopFilesTest::theDockDrawsAndEndsOnASignal_data()
{
    // Each row gives the files to make, the text of the user's fonts.conf (none when empty) and
    // extra variables. The rows about fonts make only the files they need, so a failure points at
    // one cause.
    QTest::addColumn<Hostile>("hostile");
    QTest::addColumn<QString>("fontSettings");
    // What the environment tells fontconfig to read ("%1" standing for the home's root).
    QTest::addColumn<Variables>("variables");
    QTest::newRow("the desktop's files") << desktopFiles << QString() << Variables();
    // What the user's own font settings name: fontconfig opens it, and waits for a writer.
    const QString includesFifo
        = u"<?xml version=\"1.0\"?>\n<fontconfig><include>%1/elsewhere/x.conf</include></fontconfig>\n"_s;
    QTest::newRow("font settings that include a FIFO")
        << Hostile { { u"elsewhere/x.conf"_s, HostileFiles::Kind::fifo } } << includesFifo << Variables();
    QTest::newRow("font settings that name a folder holding a FIFO")
        << Hostile { { u"elsewhere/fonts/x.ttf"_s, HostileFiles::Kind::fifo } }
        << u"<?xml version=\"1.0\"?>\n<fontconfig><dir>%1/elsewhere/fonts</dir></fontconfig>\n"_s << Variables();
    // Settings the environment names in place of the system's.
    const Variables settingsFile { { u"FONTCONFIG_FILE"_s, u"%1/config/fontconfig/fonts.conf"_s } };
    // The same include as in the row above, but reached through the variable: `settingsFile` names
    // the fonts.conf that `HostileHome` writes.
    QTest::newRow("FONTCONFIG_FILE naming settings that include a FIFO")
        << Hostile { { u"elsewhere/x.conf"_s, HostileFiles::Kind::fifo } } << includesFifo << settingsFile;
    QTest::newRow("FONTCONFIG_FILE naming a FIFO")
        << Hostile { { u"elsewhere/fonts.conf"_s, HostileFiles::Kind::fifo } } << QString()
        << Variables { { u"FONTCONFIG_FILE"_s, u"%1/elsewhere/fonts.conf"_s } };
    QTest::newRow("FONTCONFIG_FILE naming a link to /dev/zero")
        << Hostile { { u"elsewhere/fonts.conf"_s, HostileFiles::Kind::linkToZeroDevice } } << QString()
        << Variables { { u"FONTCONFIG_FILE"_s, u"%1/elsewhere/fonts.conf"_s } };
    // Here the variable names the folder, and fontconfig looks for fonts.conf in it by itself.
    QTest::newRow("FONTCONFIG_PATH naming a folder whose settings are a FIFO")
        << Hostile { { u"elsewhere/fonts.conf"_s, HostileFiles::Kind::fifo } } << QString()
        << Variables { { u"FONTCONFIG_PATH"_s, u"%1/elsewhere"_s } };
    // The settings include their own path, so a reader that follows includes without remembering
    // where it has been would never finish. No hostile file is made, which leaves `unchanged` only
    // the runtime folder to check.
    QTest::newRow("FONTCONFIG_FILE naming settings that include each other")
        << Hostile()
        << u"<?xml version=\"1.0\"?>\n<fontconfig><include>/etc/fonts/fonts.conf</include>"
           u"<include>%1/config/fontconfig/fonts.conf</include></fontconfig>\n"_s
        << settingsFile;
}

void HostileDesktopFilesTest::theDockDrawsAndEndsOnASignal()
{
    QFETCH(Hostile, hostile);
    QFETCH(QString, fontSettings);
    QFETCH(Variables, variables);
    HostileHome home(hostile, fontSettings);
    QProcess halvorn;
    QProcessEnvironment environment = home.environment();
    // The dock must be a real X window for xdotool to find it.
    environment.remove(u"QT_QPA_PLATFORM"_s);
    // The values carry the same "%1" as the font settings and can be filled in only once the home
    // exists.
    for (auto variable = variables.cbegin(); variable != variables.cend(); ++variable) {
        environment.insert(variable.key(), QString(variable.value()).replace(u"%1"_s, home.root.path()));
    }
    halvorn.setProcessEnvironment(environment);
    halvorn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    halvorn.start(HALVORN_EXECUTABLE, {});
    QVERIFY(halvorn.waitForStarted());
    const auto docks = [] {
        QProcess search;
        search.start(u"xdotool"_s, { u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"^Halvorn Dock$"_s });
        search.waitForFinished(20000);
        return !search.readAllStandardOutput().trimmed().isEmpty();
    };
    // A program that ends early stops the wait at once instead of using up the 60 seconds; the
    // next line then tells the two outcomes apart.
    QTRY_VERIFY_WITH_TIMEOUT(docks() || halvorn.state() == QProcess::NotRunning, 60000);
    QCOMPARE(halvorn.state(), QProcess::Running);

    QElapsedTimer quitting;
    quitting.start();
    signalProcess(halvorn.processId(), SIGTERM);
    // The limit is short because a shutdown held up by one of the files would otherwise look like
    // a slow one.
    const bool ended = halvorn.waitForFinished(5000);
    if (!ended) {
        halvorn.kill();
        halvorn.waitForFinished();
    }
    QVERIFY2(ended, "SIGTERM did not end the program within 5 s");
    QCOMPARE(halvorn.exitCode(), 0);
    // Checked after the program has ended, so whatever it does while shutting down is covered too.
    home.unchanged();
}

QTEST_GUILESS_MAIN(HostileDesktopFilesTest)
#include "HostileDesktopFilesTest.moc"
