/*
 * Checks how the Exec line of a desktop entry becomes commands to start, and that starting them
 * involves no shell. Most of the work is in two tables: one pairs Exec lines and files with the
 * exact programs and arguments expected, the other lists lines that must yield no command at all.
 * These call the command builder on entries parsed from memory, so nothing is started. The last
 * tests go through launch with entry files in a temporary folder and look at what the started
 * program leaves there.
 */
#include "platform/files/DesktopEntryLauncher.h"

#include "platform/files/DesktopEntry.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets the nested list be used as a column type and be fetched again by QFETCH.
Q_DECLARE_METATYPE(QList<QStringList>)

namespace {

// Only its text matters, as what %k expands to; the tests hand the parsed entry over beside it.
const QString entryPath = u"/usr/share/applications/viewer.desktop"_s;

// An application entry named Viewer with an icon; `keys` adds Exec and whatever else a case needs.
DesktopEntry entryWith(const QByteArray &keys)
{
    // The fixed keys come first and the row's keys follow in the same group, so a row has to end
    // its own lines with a newline.
    const QByteArray text = "[Desktop Entry]\nType=Application\nName=Viewer\nIcon=viewer-icon\n" + keys;
    const std::optional<DesktopEntry> entry = DesktopEntry::parse(text);
    Q_ASSERT(entry);
    return *entry;
}

// Each command as its program followed by its arguments.
QList<QStringList> lines(const QList<LaunchCommand> &commands)
{
    // Flattened so that a whole row can be compared at once. The working folder is not part of it;
    // startsInTheEntrysFolder looks at that.
    QList<QStringList> result;
    for (const LaunchCommand &command : commands) {
        result.append(QStringList { command.program } + command.arguments);
    }
    return result;
}

} // namespace

class DesktopEntryLauncherTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildsCommands_data();
    void buildsCommands();
    void refusesBrokenLines_data();
    void refusesBrokenLines();
    void startsInTheEntrysFolder();
    void launchesWithoutShell();
    void refusesUnreadableEntries();
};

void DesktopEntryLauncherTest::buildsCommands_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<QStringList>>("commands");

    const QStringList none;
    // One path holds a space and the other a semicolon, characters that would split an argument if
    // the line were put together as text and cut up again.
    const QStringList two { u"/home/u/a b.txt"_s, u"/home/u/c;d.txt"_s };

    QTest::newRow("program alone") << "Exec=viewer\n"_ba << none << QList<QStringList> { { u"viewer"_s } };
    // Files are handed over only where a field code asks for them. The program is still started,
    // once.
    QTest::newRow("files ignored without a field code")
        << "Exec=viewer --new\n"_ba << two << QList<QStringList> { { u"viewer"_s, u"--new"_s } };
    QTest::newRow("file list, each its own argument")
        << "Exec=viewer --new %U\n"_ba << two
        << QList<QStringList> { { u"viewer"_s, u"--new"_s, two.at(0), two.at(1) } };
    QTest::newRow("file list left out without files")
        << "Exec=viewer %F --end\n"_ba << none << QList<QStringList> { { u"viewer"_s, u"--end"_s } };
    // %f takes one file, so two files give two commands, where %U above puts both into one.
    QTest::newRow("single file, one start per file")
        << "Exec=viewer %f\n"_ba << two
        << QList<QStringList> { { u"viewer"_s, two.at(0) }, { u"viewer"_s, two.at(1) } };
    // The file reaches the program as a plain path for %u too; it is not rewritten as a file URL.
    QTest::newRow("single URL code with one file")
        << "Exec=viewer %u\n"_ba << two.mid(0, 1) << QList<QStringList> { { u"viewer"_s, two.at(0) } };
    QTest::newRow("file inside a longer argument stays one argument")
        << "Exec=viewer --open=%f\n"_ba << two.mid(1, 1)
        << QList<QStringList> { { u"viewer"_s, u"--open=/home/u/c;d.txt"_s } };
    // %i becomes two arguments, --icon and the icon's name. %c is the entry's Name, %k its path,
    // and %% a single percent sign.
    QTest::newRow("icon, name, location and percent")
        << "Exec=viewer %i --title=%c %k 100%%\n"_ba << none
        << QList<QStringList> { { u"viewer"_s, u"--icon"_s, u"viewer-icon"_s, u"--title=Viewer"_s, entryPath,
                                  u"100%"_s } };
    // A dropped code that stood alone leaves no empty argument behind, while -x%m keeps its own
    // text and becomes -x.
    QTest::newRow("deprecated codes dropped") << "Exec=viewer %d %D %n %N %v %m -x%m\n"_ba << none
                                              << QList<QStringList> { { u"viewer"_s, u"-x"_s } };
    QTest::newRow("quoted program with spaces")
        << "Exec=\"/opt/My Viewer/bin/viewer\" --x\n"_ba << none
        << QList<QStringList> { { u"/opt/My Viewer/bin/viewer"_s, u"--x"_s } };
    // The file's own escapes come first: "\\" becomes one backslash, which then quotes.
    QTest::newRow("escapes inside double quotes")
        << "Exec=sh -c \"echo \\\\\"hi\\\\\" \\\\$HOME \\\\\\\\ `x`\"\n"_ba << none
        << QList<QStringList> { { u"sh"_s, u"-c"_s, u"echo \"hi\" $HOME \\ `x`"_s } };
    // The two quoted pieces 'it' and 's' touch and so join into its. The backslash keeps the space
    // in x y, and the pair of empty quotes stays as an empty argument.
    QTest::newRow("shell characters inside quotes are plain text")
        << "Exec=viewer \"a|b;c>d\" 'it''s' x\\ y \"\"\n"_ba << none
        << QList<QStringList> { { u"viewer"_s, u"a|b;c>d"_s, u"its"_s, u"x y"_s, QString() } };
    QTest::newRow("tabs and repeated spaces separate")
        << "Exec=viewer\t  -a   -b\n"_ba << none << QList<QStringList> { { u"viewer"_s, u"-a"_s, u"-b"_s } };
    // The terminal becomes the program and the entry's own command follows -e as separate
    // arguments.
    QTest::newRow("in a terminal") << "Exec=top -d 1\nTerminal=true\n"_ba << none
                                   << QList<QStringList> { { u"x-terminal-emulator"_s, u"-e"_s, u"top"_s,
                                                             u"-d"_s, u"1"_s } };
}

void DesktopEntryLauncherTest::buildsCommands()
{
    QFETCH(QByteArray, keys);
    QFETCH(QStringList, files);
    QFETCH(QList<QStringList>, commands);

    const std::optional<QList<LaunchCommand>> built
        = DesktopEntryLauncher::commands(entryWith(keys), entryPath, files);
    QVERIFY(built);
    QCOMPARE(lines(*built), commands);
}

void DesktopEntryLauncherTest::refusesBrokenLines_data()
{
    QTest::addColumn<QByteArray>("keys");

    QTest::newRow("no Exec") << "Comment=none\n"_ba;
    // An empty line, or one of blanks alone, names no program and is refused like a missing Exec
    // key.
    QTest::newRow("empty Exec") << "Exec=\n"_ba;
    QTest::newRow("blank Exec") << "Exec=   \n"_ba;
    QTest::newRow("unclosed double quote") << "Exec=viewer \"a b\n"_ba;
    // The file holds two backslashes before the quote. Reading the entry makes them one, which
    // then quotes the closing quote, so the argument has no end.
    QTest::newRow("escaped closing quote") << "Exec=viewer \"a\\\\\"\n"_ba;
    QTest::newRow("unclosed single quote") << "Exec=viewer 'a b\n"_ba;
    QTest::newRow("trailing backslash") << "Exec=viewer \\\\\n"_ba;
    // From here to the home folder row, characters a shell would act on stand outside quotes. They
    // are refused, not passed on as text; several of them are accepted inside quotes in
    // buildsCommands_data.
    QTest::newRow("pipe") << "Exec=viewer | tee log\n"_ba;
    QTest::newRow("command separator") << "Exec=viewer;rm -rf x\n"_ba;
    QTest::newRow("redirection") << "Exec=viewer > log\n"_ba;
    QTest::newRow("background") << "Exec=viewer &\n"_ba;
    QTest::newRow("variable") << "Exec=$HOME/bin/viewer\n"_ba;
    QTest::newRow("command substitution") << "Exec=viewer `id`\n"_ba;
    QTest::newRow("subshell") << "Exec=viewer (x)\n"_ba;
    QTest::newRow("glob") << "Exec=viewer *.txt\n"_ba;
    QTest::newRow("home folder") << "Exec=~/bin/viewer\n"_ba;
    QTest::newRow("unknown field code") << "Exec=viewer %x\n"_ba;
    QTest::newRow("lone percent at the end") << "Exec=viewer 50%\n"_ba;
    // A list has to become separate arguments and cannot be part of one, unlike the single file in
    // --open=%f. %i fails inside an argument for the same reason, as it stands for two.
    QTest::newRow("file list inside an argument") << "Exec=viewer --files=%F\n"_ba;
    QTest::newRow("icon inside an argument") << "Exec=viewer -%i\n"_ba;
    QTest::newRow("two file codes") << "Exec=viewer %f %U\n"_ba;
    QTest::newRow("field code as the program") << "Exec=%f\n"_ba;
    // Setting a variable in front of the program is shell syntax. Without a shell, LANG=C would be
    // taken for the program's name.
    QTest::newRow("assignment before the program") << "Exec=LANG=C viewer\n"_ba;
    QTest::newRow("empty program") << "Exec=\"\" viewer\n"_ba;
    QTest::newRow("link, not an application") << "Type=Link\nExec=viewer\n"_ba;
}

void DesktopEntryLauncherTest::refusesBrokenLines()
{
    QFETCH(QByteArray, keys);
    // The first Type wins, so a row's own Type goes before the header's.
    const std::optional<DesktopEntry> entry
        = DesktopEntry::parse(QByteArray("[Desktop Entry]\n" + keys + "Type=Application\nName=Viewer\n"));
    QVERIFY(entry);
    // A file is passed along so that rows with file codes are refused for their line and not for
    // want of a file.
    QVERIFY(!DesktopEntryLauncher::commands(*entry, entryPath, { u"/tmp/a"_s }));
}

void DesktopEntryLauncherTest::startsInTheEntrysFolder()
{
    const std::optional<QList<LaunchCommand>> absolute
        = DesktopEntryLauncher::commands(entryWith("Exec=viewer\nPath=/srv/work\n"), entryPath, {});
    QVERIFY(absolute);
    // The entry's Path is handed on as the command's working folder.
    QCOMPARE(absolute->value(0).workingDirectory, u"/srv/work"_s);

    // A relative folder would depend on where the dock itself was started.
    const std::optional<QList<LaunchCommand>> relative
        = DesktopEntryLauncher::commands(entryWith("Exec=viewer\nPath=work\n"), entryPath, {});
    QVERIFY(relative);
    QVERIFY(relative->value(0).workingDirectory.isEmpty());
}

void DesktopEntryLauncherTest::launchesWithoutShell()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString touch = QStandardPaths::findExecutable(u"touch"_s);
    QVERIFY(!touch.isEmpty());

    // A file name a shell would turn into a second command.
    const QString dropped = folder.filePath(u"a; touch pwned $(touch pwned2)"_s);
    const QString entry = folder.filePath(u"toucher.desktop"_s);
    // Path is the temporary folder, so the relative name made lands there, and %F adds the awkward
    // file name as one more argument. touch then has exactly two files to create.
    QVERIFY(
        writeFile(entry,
                  "[Desktop Entry]\nType=Application\nName=Toucher\nPath=" + QFile::encodeName(folder.path())
                      + "\nExec=" + QFile::encodeName(touch) + " made %F\n"));

    QVERIFY(DesktopEntryLauncher::launch(entry, { dropped }));
    // launch does not wait for the program to end, so the files are polled for.
    QTRY_VERIFY(QFileInfo::exists(dropped));
    QTRY_VERIFY(QFileInfo::exists(folder.filePath(u"made"_s)));
    // Looked at only after both expected files exist. A shell would have run the text after the
    // semicolon as a command of its own and left pwned in the working folder; the test's own
    // folder is checked too, in case Path was not applied.
    QVERIFY(!QFileInfo::exists(folder.filePath(u"pwned"_s)));
    QVERIFY(!QFileInfo::exists(folder.filePath(u"pwned2"_s)));
    QVERIFY(!QFileInfo::exists(QDir::current().filePath(u"pwned"_s)));
}

void DesktopEntryLauncherTest::refusesUnreadableEntries()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(!DesktopEntryLauncher::launch(folder.filePath(u"missing.desktop"_s), {}));
    // A folder's path exists but cannot be read as an entry, so it fails like the missing file
    // above.
    QVERIFY(!DesktopEntryLauncher::launch(folder.path(), {}));

    // A program that does not exist is not started.
    const QString entry = folder.filePath(u"ghost.desktop"_s);
    QVERIFY(
        writeFile(entry, "[Desktop Entry]\nType=Application\nName=Ghost\nExec=/nonexistent/halvorn-ghost\n"));
    // The entry itself is well formed, so the refusal has to come from looking for the program.
    QVERIFY(!DesktopEntryLauncher::launch(entry, {}));
}

QTEST_GUILESS_MAIN(DesktopEntryLauncherTest)
#include "DesktopEntryLauncherTest.moc"
