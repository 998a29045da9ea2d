/*
 * Drives the Claude activity section of a real WidgetPanel: clicks its install and remove buttons,
 * answers the folder chooser from a stub, then compares the widget's options, the message line and
 * the settings file on disk. ClaudeConnectPanel builds the store, widget and panel for one test,
 * with a temporary folder standing for the Claude folder. A successful install has to leave the
 * hooks in settings.json and four options on the widget, and removal has to undo both. The
 * refused, cancelled and half-finished paths must leave the widget unconnected.
 */
#include "ui/panels/sections/ClaudeActivityConnect.h"

#include "model/configuration/WidgetOption.h"
#include "platform/FilePicker.h"
#include "services/usage/ClaudeHooks.h"
#include "support/AnsweringFilePicker.h"
#include "support/TestStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/ServiceDetailsSection.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A Claude activity widget's panel in a store of its own; its readings are counted.
struct ClaudeConnectPanel
{
    // Members are destroyed in reverse order, so the panel goes before the folder, the picker and
    // the store it refers to. Keep the panel declared after them.
    TestStore t;
    AnsweringFilePicker picker;
    QTemporaryDir claude;
    AppStore *store = nullptr;
    std::unique_ptr<WidgetPanel> panel;
    QUuid id;
    int readings = 0;

    // The environment is filled in before create(), so the store starts with the stub picker and
    // the counting loader. The loader captures this, so the object must stay where it was built.
    explicit ClaudeConnectPanel(const QMap<QString, QString> &options = {})
    {
        t.environment.filePicker = &picker;
        t.environment.loaders.metric = [this](DockWidget) -> QCoro::Task<RemoteValue> {
            ++readings;
            co_return RemoteValue {};
        };
        store = &t.create();
        store->add(u"analyticsClaudeCodeStatus"_s);
        // add() puts the new widget last, which is how its id is found.
        DockWidget widget = store->widgets().constLast();
        // Merges the given options over the widget's own; a key present in both takes the given
        // value.
        widget.options.insert(options);
        store->update(widget);
        id = widget.id;
        panel = std::make_unique<WidgetPanel>(id, *store, widget);
        panel->show();
    }

    // Looks the section up again on each call, so no pointer is held across a rebuild of the
    // panel. The assertion vanishes in builds without Q_ASSERT, where a missing section would be a
    // null dereference.
    ClaudeActivityConnect &view() const
    {
        ClaudeActivityConnect *found = panel->findChild<ClaudeActivityConnect *>();
        Q_ASSERT(found);
        return *found;
    }
    // Read from the panel's copy of the widget, so a comparison also shows that a change in the
    // store has reached the panel.
    QMap<QString, QString> options() const { return panel->widget().options; }
    QString settings() const { return claude.filePath(u"settings.json"_s); }
};

// A file that cannot be opened reads as empty, the same as an empty file; tests that must tell the
// two apart check QFile::exists.
QByteArray claudeConnectRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ClaudeActivityConnectTest : public QObject
{
    Q_OBJECT

    // A home of the test's own: the chooser's folder is made there, never in the user's.
    QTemporaryDir m_home;

private Q_SLOTS:
    // Runs before the first panel is built, because QDir::home() takes the home folder from HOME
    // on Unix.
    void initTestCase() { qputenv("HOME", QFile::encodeName(m_home.path())); }

    // The chooser starts in the home folder's Claude folder, made for it (owner-only) when
    // missing; where it cannot be, in the home folder: always a folder that is there, never the
    // working folder a chooser falls back to.
    void theChooserStartsInTheClaudeFolder_data()
    {
        QTest::addColumn<QString>("there");
        QTest::addColumn<QString>("start");
        // The permission bits expected on the Claude folder afterwards; 0 skips that check, as
        // there is no folder to look at.
        QTest::addColumn<uint>("mode");
        QTest::newRow("missing") << QString() << u".claude"_s << 0700u;
        QTest::newRow("there already") << u"folder"_s << u".claude"_s << 0755u;
        QTest::newRow("a file in its place") << u"file"_s << QString() << 0u;
    }

    // Qt Test runs slots in the order declared, and this one comes first on purpose of its
    // "missing" row: later tests click Install without clearing the shared home, so a .claude
    // folder may already be there after them.
    void theChooserStartsInTheClaudeFolder()
    {
        QFETCH(QString, there);
        QFETCH(QString, start);
        QFETCH(uint, mode);
        // With a mask of 022 a plainly made folder gets 0777 less 022, that is 0755. The "missing"
        // row's 0700 therefore has to come from an explicit mode, and the existing folder's 0755
        // shows its mode was left alone.
        const mode_t saved = ::umask(022);
        const auto restored = qScopeGuard([saved] { ::umask(saved); });
        const QString claude = QDir(m_home.path()).filePath(u".claude"_s);
        // The rows share one home, so whatever stands at the path goes after each: remove() takes
        // a file, removeRecursively() a folder. As a scope guard it also runs when a failed check
        // returns early.
        const auto cleared = qScopeGuard([&claude] {
            QFile::remove(claude);
            QDir(claude).removeRecursively();
        });
        if (there == u"folder"_s) {
            QVERIFY(QDir().mkdir(claude));
        } else if (there == u"file"_s) {
            QFile file(claude);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        ClaudeConnectPanel p;
        // The picker has no answer set, so the click only leaves a request behind to inspect.
        p.view().installButton()->click();
        const QString started = p.picker.requests.constLast().startFolder;
        QCOMPARE(started, start.isEmpty() ? m_home.path() : QDir(m_home.path()).filePath(start));
        QVERIFY(QFileInfo(started).isDir());
        if (mode != 0) {
            struct stat info;
            QCOMPARE(::stat(QFile::encodeName(claude).constData(), &info), 0);
            // The mask drops the file type bits that st_mode carries beside the permissions.
            QCOMPARE(info.st_mode & 0777, mode_t(mode));
        }
    }

    void installsAndRecordsTheConnection()
    {
        ClaudeConnectPanel p;
        // An endpoint from an earlier connection, put there so that its disappearance after the
        // install can be seen.
        p.store->set(p.id, WidgetOption::endpoint, u"https://old.example"_s);
        QVERIFY(!p.view().removeButton()->isVisible());
        p.picker.answer = { p.claude.path() };
        p.view().installButton()->click();

        const FilePicker::Request &request = p.picker.requests.constLast();
        QVERIFY(request.directories);
        QCOMPARE(request.prompt, u"Install Hooks"_s);
        QCOMPARE(request.startFolder, QDir::home().filePath(u".claude"_s));

        const QString folder = p.view().activityFolder();
        QCOMPARE(folder, QDir(p.t.folder.path()).filePath(u"ClaudeActivity"_s));
        const QMap<QString, QString> options = p.options();
        QCOMPARE(options.value(WidgetOption::connectionMode), u"claudeActivity"_s);
        QCOMPARE(options.value(WidgetOption::claudeSettings), p.settings());
        QCOMPARE(options.value(WidgetOption::claudeHookExecutable), QCoreApplication::applicationFilePath());
        QCOMPARE(options.value(WidgetOption::historyDirectory), folder);
        QVERIFY(!options.contains(WidgetOption::endpoint));
        QCOMPARE(p.view().message(), u"Hooks installed. Start a new Claude Code session."_s);
        QVERIFY(p.view().removeButton()->isVisible());
        // Waits with the event loop running, since the reading is a coroutine and need not have
        // started when click() returns.
        QTRY_VERIFY(p.readings > 0);
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
        const QString command = ClaudeActivity::hookCommand(QCoreApplication::applicationFilePath(), folder);
        QVERIFY(QString::fromUtf8(claudeConnectRead(p.settings())).contains(command));

        // Again: the file stays as it is, and the same line shows.
        const QByteArray installed = claudeConnectRead(p.settings());
        p.view().installButton()->click();
        // Compared byte for byte, so a second copy of the hooks or a mere reformatting would both
        // fail.
        QCOMPARE(claudeConnectRead(p.settings()), installed);
        QCOMPARE(p.view().message(), u"Hooks installed. Start a new Claude Code session."_s);
    }

    void removesWithTheCommandItInstalled()
    {
        ClaudeConnectPanel p;
        const QString folder = p.view().activityFolder();
        // Installed by a copy of the program that lived elsewhere.
        const QString moved = u"/opt/old place/halvorn"_s;
        // Written straight to the settings file, not through the panel, so the recorded command
        // names a program other than the running one. Removal must use the path kept in the
        // options, or it would find no matching hook. The space in the path exercises the quoting
        // too.
        ClaudeActivity::install(p.settings(), moved, folder, false);
        DockWidget widget = p.panel->widget();
        widget.options.insert(WidgetOption::claudeSettings, p.settings());
        widget.options.insert(WidgetOption::claudeHookExecutable, moved);
        widget.options.insert(WidgetOption::connectionMode, ConnectionMode::claudeActivity);
        widget.options.insert(WidgetOption::historyDirectory, folder);
        // The four options arrive in one update, and the open panel shows its remove button in
        // response.
        p.store->update(widget);
        QVERIFY(p.view().removeButton()->isVisible());

        p.view().removeButton()->click();
        QCOMPARE(p.view().message(), u"Halvorn\u2019s hooks were removed. Other hooks were preserved."_s);
        // The hooks object stays, emptied. Parsed objects are compared, so layout in the file does
        // not matter; a deleted file would parse to an empty object and fail.
        QCOMPARE(QJsonDocument::fromJson(claudeConnectRead(p.settings())).object(),
                 (QJsonObject { { u"hooks"_s, QJsonObject() } }));
        for (const QLatin1StringView key : { WidgetOption::claudeSettings, WidgetOption::claudeHookExecutable,
                                             WidgetOption::connectionMode, WidgetOption::historyDirectory }) {
            QVERIFY(!p.options().contains(key));
        }
        QVERIFY(!p.view().removeButton()->isVisible());
    }

    void anEmptySettingsPathOffersNoRemoval()
    {
        // The key is present but its value is empty, which must count as having no settings file.
        ClaudeConnectPanel p({ { WidgetOption::claudeSettings, QString() } });
        QVERIFY(!p.view().removeButton()->isVisible());
    }

    void cancellingChangesNothing()
    {
        ClaudeConnectPanel p;
        const QString real = p.claude.filePath(u"real.json"_s);
        QFile file(real);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The link stands where settings.json is expected and its target exists, so the refusal
        // comes from the link itself and not from a missing file.
        QVERIFY(QFile::link(real, p.settings()));
        p.picker.answer = { p.claude.path() };
        p.view().installButton()->click();
        const QString refused
            = u"Choose the real Claude settings file; its current path is a symbolic link."_s;
        QCOMPARE(p.view().message(), refused);
        QVERIFY(!p.options().contains(WidgetOption::connectionMode));

        // A cancelled panel keeps the last line.
        p.picker.answer.clear();
        const QMap<QString, QString> before = p.options();
        p.view().installButton()->click();
        // Two requests show that the second click did reach the chooser, so the unchanged state
        // below is the result of cancelling.
        QCOMPARE(p.picker.requests.size(), 2);
        QCOMPARE(p.options(), before);
        QCOMPARE(p.view().message(), refused);
    }

    // A folder that cannot be made leaves the hooks installed (they make it when they first
    // write) and the widget unconnected.
    void installedButUnconnectedWithoutTheirFolder()
    {
        ClaudeConnectPanel p;
        // A file where the activity folder must go.
        QFile blocker(p.view().activityFolder());
        // Opening for writing creates the file, which then blocks a folder of the same name.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        p.picker.answer = { p.claude.path() };
        p.view().installButton()->click();
        QCOMPARE(p.view().message(),
                 u"The Claude activity folder could not be created: a file stands in its place."_s);
        // The hooks were written before the folder failed, and they are not rolled back.
        QVERIFY(QFile::exists(p.settings()));
        QVERIFY(!p.options().contains(WidgetOption::connectionMode));
        QVERIFY(!p.options().contains(WidgetOption::claudeSettings));
    }
};

QTEST_MAIN(ClaudeActivityConnectTest)
#include "ClaudeActivityConnectTest.moc"
