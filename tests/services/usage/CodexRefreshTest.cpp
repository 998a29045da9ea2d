/*
 * Runs RemoteRefresh against a shell script that plays the Codex tool and watches what appears in
 * values(). codexWidget() writes the script and returns a widget that points to it; refresh()
 * starts the reading, and the tests then poll, because the outcome arrives while the event loop
 * runs. The script's pid file lets a test follow the process itself.
 */
#include "store/RemoteRefresh.h"
#include "support/Files.h"
#include "support/ManualClock.h"

#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

// A Codex widget refreshed by the store's own reader: the windows its gauges show come from the
// tool, and a job that is given up stops the tool.
class CodexRefreshTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    void showsTheToolsWindows()
    {
        RemoteRefresh refresh(m_clock, {});
        const DockWidget widget = codexWidget(
            u"read -r l; echo '{\"id\":1}'; read -r l; read -r l\n"
            u"echo '{\"id\":2,\"result\":{\"rateLimits\":{\"primary\":{\"usedPercent\":25,\"windowDurationMins\":300}}}}'"_s);
        refresh.refresh(widget, false);
        QTRY_VERIFY(!refresh.values().value(widget.id).loading);
        const RemoteValue value = refresh.values().value(widget.id);
        QCOMPARE(value.subtitle, u"Remaining · codex · 5h"_s);
        QCOMPARE(value.value, u"75%"_s);
        // The script answers with a primary limit only, so there is no second window.
        QCOMPARE(value.usageWindows.size(), 1);
    }

    void resettingTheWidgetStopsTheTool()
    {
        RemoteRefresh refresh(m_clock, {});
        const DockWidget widget = codexWidget(u"read -r l; exec sleep 30"_s);
        refresh.refresh(widget, false);
        QTRY_VERIFY(QFile::exists(m_folder.filePath(u"pid"_s)));
        const QString process
            = u"/proc/"_s + QString::fromLatin1(readFile(m_folder.filePath(u"pid"_s)).trimmed());
        // Seen alive first, so that its disappearance below can be put down to the reset. The
        // /proc entry outlasts the exit until the process is reaped, so the later check covers
        // both.
        QVERIFY(QFile::exists(process));
        refresh.reset(widget.id);
        QTRY_VERIFY(!QFile::exists(process));
        // After the reset the widget reads as loading, not as a failed or cancelled reading.
        QVERIFY(refresh.values().value(widget.id).loading);
    }

private:
    DockWidget codexWidget(const QString &body)
    {
        const QString path = m_folder.filePath(u"codex"_s);
        QFile::remove(path);
        // Both tests share the folder; a pid left by the earlier one would be taken for the new
        // tool's.
        QFile::remove(m_folder.filePath(u"pid"_s));
        // The pid is written under another name and then moved, so a reader that finds the file
        // never finds it empty.
        const QString script = u"#!/bin/sh\necho $$ > '%1/pid.part'; mv '%1/pid.part' '%1/pid'\n%2\n"_s.arg(
            m_folder.path(), body);
        writeFile(path, script.toUtf8());
        ::chmod(QFile::encodeName(path).constData(), 0700);
        return { QUuid::createUuid(),
                 u"codexUsage"_s,
                 u"Codex"_s,
                 { { "connectionMode", "codexLocal" }, { "codexExecutable", path } } };
    }

    QTemporaryDir m_folder;
    ManualClock m_clock;
};

QTEST_GUILESS_MAIN(CodexRefreshTest)
#include "CodexRefreshTest.moc"
