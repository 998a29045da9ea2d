/*
 * Starts the program with `--command-bar-latency` and a count, in a home holding three desktop
 * entries and with no display to use, then checks its report line by line. `initTestCase` runs
 * once and builds a German locale that the German row needs; the data function pairs each count
 * with the iterations the report must show. Each row gets a fresh home, whose tree is recorded
 * before the run and compared after it, so a measurement that writes there fails.
 */
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Every file and folder below the folder, with its size and time.
QStringList treeOf(const QString &folder)
{
    QStringList entries;
    // Hidden and System bring in dotfiles, sockets, FIFOs and broken links, which a plain listing
    // would miss.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        // The time catches a file rewritten with the same bytes, where path and size would still
        // agree.
        entries.append(
            u"%1 %2 %3"_s.arg(info.filePath()).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch()));
    }
    // The file system gives entries in no fixed order, so two listings compare equal only once
    // sorted.
    entries.sort();
    return entries;
}

} // namespace

class CommandBarLatencyModeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void printsTheReport_data();
    void printsTheReport();

private:
    // Serves as LOCPATH for the program, so the compiled locale's folder in it must bear the name
    // that LC_ALL asks for.
    QTemporaryDir m_locales;
    bool m_hasGerman = false;
};

void CommandBarLatencyModeTest::initTestCase()
{
    // A German locale of the C library, whose printf writes a decimal comma, made for the test.
    QProcess localedef;
    localedef.start(u"localedef"_s,
                    { u"-i"_s, u"de_DE"_s, u"-f"_s, u"UTF-8"_s, m_locales.filePath(u"de_DE.UTF-8"_s) });
    // A localedef that is not installed fails the first test, which leaves the flag false and
    // skips the German row instead of failing it.
    m_hasGerman = localedef.waitForFinished(60000) && localedef.exitStatus() == QProcess::NormalExit
        && localedef.exitCode() == 0;
}

void CommandBarLatencyModeTest::printsTheReport_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("iterations");

    QTest::newRow("five in German") << u"5"_s << u"de_DE.UTF-8"_s << 5;
    // A negative count is cut to 0, while text that is no number, or an empty argument, falls back
    // to 200.
    QTest::newRow("negative") << u"-3"_s << u"C.UTF-8"_s << 0;
    QTest::newRow("a word") << u"x"_s << u"C.UTF-8"_s << 200;
    QTest::newRow("empty") << QString() << u"C.UTF-8"_s << 200;
    QTest::newRow("plus sign") << u"+5"_s << u"C.UTF-8"_s << 5;
}

void CommandBarLatencyModeTest::printsTheReport()
{
    QFETCH(QString, count);
    QFETCH(QString, locale);
    QFETCH(int, iterations);
    if (locale.startsWith(u"de"_s) && !m_hasGerman) {
        QSKIP("localedef could not make a German locale here.");
    }

    QTemporaryDir home;
    const QDir folder(home.path());
    // The config and cache folders named below are left unmade: if the program creates either, the
    // closing comparison fails.
    QVERIFY(folder.mkpath(u"data/applications"_s) && folder.mkpath(u"system"_s) && folder.mkpath(u"run"_s));
    for (const QString &name : { u"Mail"_s, u"Maps"_s, u"Safari"_s }) {
        QFile entry(folder.filePath(u"data/applications/"_s + name.toLower() + u".desktop"_s));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write(u"[Desktop Entry]\nType=Application\nName=%1\nExec=true\n"_s.arg(name).toUtf8());
    }
    const QStringList before = treeOf(home.path());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL outranks LANG and LC_NUMERIC, but LANGUAGE is looked up separately for translations.
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "LANG",
                              "LANGUAGE", "LC_NUMERIC" }) {
        env.remove(QString::fromLatin1(name));
    }
    env.insert(u"HOME"_s, home.path());
    env.insert(u"XDG_DATA_HOME"_s, folder.filePath(u"data"_s));
    // An empty folder in place of the system's keeps installed applications out, so exactly the
    // three entries above are counted.
    env.insert(u"XDG_DATA_DIRS"_s, folder.filePath(u"system"_s));
    env.insert(u"XDG_CONFIG_HOME"_s, folder.filePath(u"config"_s));
    env.insert(u"XDG_CACHE_HOME"_s, folder.filePath(u"cache"_s));
    env.insert(u"XDG_RUNTIME_DIR"_s, folder.filePath(u"run"_s));
    env.insert(u"LOCPATH"_s, m_locales.path());
    env.insert(u"LC_ALL"_s, locale);
    QProcess halvorn;
    halvorn.setProcessEnvironment(env);
    halvorn.setWorkingDirectory(home.path());
    halvorn.start(HALVORN_EXECUTABLE, { u"--command-bar-latency"_s, count });
    QVERIFY(halvorn.waitForFinished(120000));
    QCOMPARE(halvorn.exitStatus(), QProcess::NormalExit);
    QCOMPARE(halvorn.readAllStandardError(), QByteArray());

    const QStringList lines = QString::fromUtf8(halvorn.readAllStandardOutput()).split(u'\n');
    // Thirty lines and the empty piece after the last newline. A wrong size returns here, before
    // any `at()` could go out of range.
    QCOMPARE(lines.size(), 31);
    QCOMPARE(lines.at(0), u"candidates: 3 applications, 163 widgets, 78 symbols, 30 clipboard entries"_s);
    QCOMPARE(lines.at(1), u"iterations: %1 per query, 18 queries"_s.arg(iterations));
    QCOMPARE(lines.at(2), QString());
    QCOMPARE(lines.at(3), u"keystroke to first result, milliseconds"_s);
    const QStringList names { u"p50"_s, u"p95"_s, u"p99"_s, u"max"_s };
    for (int i = 0; i < 4; ++i) {
        QVERIFY2(
            QRegularExpression(u"^  %1  \\d+\\.\\d{3}$"_s.arg(names.at(i))).match(lines.at(4 + i)).hasMatch(),
            qPrintable(lines.at(4 + i)));
    }
    QCOMPARE(lines.at(8), QString());
    QCOMPARE(lines.at(9), u"results per query"_s);
    QCOMPARE(lines.at(10), u"  m: %1"_s.arg(iterations ? 12 : 0));
    QCOMPARE(lines.at(19), u"  2+2: %1"_s.arg(iterations ? 2 : 0));
    QCOMPARE(lines.at(25), u"  qqqqzz: %1"_s.arg(iterations ? 1 : 0));
    QCOMPARE(lines.at(28), QString());
    const QRegularExpressionMatch verdict
        = QRegularExpression(u"^budget 16 ms \\(one frame at 60Hz\\) — p99 (\\d+\\.\\d{3}) ms — (ok|OVER)$"_s)
              .match(lines.at(29));
    QVERIFY2(verdict.hasMatch(), qPrintable(lines.at(29)));
    QCOMPARE(lines.at(30), QString());
    // Speed depends on the machine, so either verdict passes, provided exit code, verdict and
    // printed p99 agree: 16.000 goes with ok and 0, 16.001 with OVER and 1.
    QCOMPARE(halvorn.exitCode(), verdict.captured(2) == u"OVER"_s ? 1 : 0);
    QCOMPARE(verdict.captured(1).toDouble() > 16, verdict.captured(2) == u"OVER"_s);

    // Nothing was written, in the data folder or anywhere else in the home.
    QCOMPARE(treeOf(home.path()), before);
}

QTEST_GUILESS_MAIN(CommandBarLatencyModeTest)
#include "CommandBarLatencyModeTest.moc"
