/*
 * Tests how AppStore exports its configuration to a chosen file and imports one again, and what
 * becomes of remote answers that are under way meanwhile. A fake file panel keeps the store's
 * callback until the test chooses a path or cancels, and a gate holds back remote answers until
 * its signal is sent, so the test decides the order of events. prepare() places both in the
 * environment and has to run before create(). An export is checked as soon as the path is chosen,
 * while an import ends later and is awaited through the store's signals.
 */
#include "model/configuration/Persistence.h"
#include "platform/FilePicker.h"
#include "support/Files.h"
#include "support/HostileFiles.h"
#include "support/TestStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <qcoro/qcorosignal.h>

using namespace std::chrono_literals;

// Lets a whole widget be a QTest data column, used by the rows of anExportedWidgetComesBackWhole.
Q_DECLARE_METATYPE(DockWidget)

// A panel the test answers: it keeps each request and its chooser until then.
class FakeFilePicker : public FilePicker
{
public:
    // Returns without answering, as a panel that is still open would. A second request replaces
    // the waiting callback, but the list of requests keeps both.
    void pick(const Request &request, std::function<void(const QStringList &)> chosen) override
    {
        requests.append(request);
        m_chosen = std::move(chosen);
    }

    // Empties the member before the callback runs, so one request is answered once and a new
    // pick() made from inside the callback is kept. It needs a waiting request, because calling an
    // empty std::function throws.
    void choose(const QString &path) { std::exchange(m_chosen, {})(QStringList { path }); }
    // Drops the callback without calling it, so the store hears nothing about a cancelled panel.
    void cancel() { m_chosen = {}; }

    QList<Request> requests;

private:
    std::function<void(const QStringList &)> m_chosen;
};

namespace {

// Holds every loader answer until the test opens it.
class ImportGate : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // One emission releases all the loaders waiting at that moment. A loader that begins to wait
    // later needs another.
    void opened();
};

DockWidget remoteWidget(const QString &endpoint)
{
    // The endpoint doubles as a mark: the fake loader sends it back as the value, so a test can
    // tell whose answer was published.
    return DockWidget { QUuid::createUuid(), "analyticsGitHub", {}, { { "endpoint", endpoint } } };
}

// A chosen file is read off the main thread: chooses it and waits until the store took it or
// said why not.
bool importChosen(AppStore &store, FakeFilePicker &picker, const QString &path)
{
    // The spies must be in place before the path is chosen, or an early signal would be missed.
    // Either signal ends the wait, so true means only that the import is over; callers look at
    // error() to learn how it went. False means that neither signal came in time.
    QSignalSpy configs(&store, &AppStore::configChanged);
    QSignalSpy errors(&store, &AppStore::errorChanged);
    picker.choose(path);
    return QTest::qWaitFor([&] { return configs.count() + errors.count() > 0; });
}

// A configuration whose only profile holds the widget.
DockConfiguration configurationWith(const DockWidget &widget)
{
    DockConfiguration configuration;
    // Relies on a default configuration having a profile already, since first() needs a list that
    // is not empty.
    configuration.profiles.first().widgets = { widget };
    return configuration;
}

} // namespace

class AppStoreImportExportTest : public QObject
{
    Q_OBJECT

    // A store with a file panel and a remote loader that waits for the gate; every answer
    // carries the endpoint it was asked for.
    void prepare(TestStore &t, FakeFilePicker &picker, ImportGate &gate)
    {
        t.environment.filePicker = &picker;
        t.environment.loaders.metric = [&gate](DockWidget w) -> QCoro::Task<RemoteValue> {
            // Waits for the next emission and knows nothing of earlier ones, so the gate may be
            // opened only once the loader has got this far.
            co_await qCoro(&gate, &ImportGate::opened);
            RemoteValue value;
            value.value = w.options.value("endpoint");
            co_return value;
        };
    }

    // Lets started jobs reach their loaders, then answers them.
    static void settle(ImportGate &gate)
    {
        // The first wait runs the event loop so that jobs get to the gate; opening it sooner would
        // leave them waiting. The second gives the released loaders time to return and the store
        // time to publish.
        QTest::qWait(20);
        Q_EMIT gate.opened();
        QTest::qWait(20);
    }

private Q_SLOTS:
    void exportLeavesTheClipboardOut()
    {
        TestStore t;
        FakeFilePicker picker;
        ImportGate gate;
        prepare(t, picker, gate);
        AppStore &store = t.create();
        DockConfiguration configuration = store.config();
        configuration.clipboard = QStringList { "copied once", "copied twice" };
        // Something that must come through, so an export that left out more than the clipboard
        // would fail the comparison below.
        configuration.todos.append(TodoItem { QUuid::createUuid(), "water the plants", false });
        store.setConfig(configuration);

        store.exportConfiguration();
        QCOMPARE(picker.requests.size(), 1);
        const FilePicker::Request request = picker.requests.first();
        QVERIFY(request.save);
        QCOMPARE(request.suggestedName, QStringLiteral("Halvorn.json"));
        QCOMPARE(request.title, QStringLiteral("Export Configuration"));
        QCOMPARE(request.mimeTypes, QStringList { "application/json" });

        const QString path = t.folder.filePath("exported.json");
        picker.choose(path);
        // Read without waiting, so the export must be complete by the time the chooser returns.
        const QByteArray bytes = readFile(path);
        const QJsonObject written = QJsonDocument::fromJson(bytes).object();
        // The key stays in the file with an empty list instead of being left out.
        QCOMPARE(written.value("clipboard"), QJsonValue(QJsonArray()));
        DockConfiguration expected = configuration;
        expected.clipboard.clear();
        QCOMPARE(DockConfiguration::fromJson(bytes), expected);
        QCOMPARE(bytes, Persistence::encode(expected));
        // Only the file goes without the clipboard. An export that cleared the store's own
        // configuration would lose the user's entries.
        QCOMPARE(store.config().clipboard, configuration.clipboard);
        QVERIFY(!store.error());
    }

    void exportFailureLeavesTheFileAlone_data()
    {
        QTest::addColumn<bool>("credentialInConfiguration");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        // One row fails because of what would be written, the other because of where. Each has its
        // own message, and neither may touch a file.
        QTest::newRow("validation refuses") << true << "exported.json"
                                            << "Credentials belong in the keyring, not configuration.";
        QTest::newRow("folder missing")
            << false << "missing/exported.json"
            << "The configuration could not be exported: its folder does not exist. Choose another place and "
               "try again.";
    }

    void exportFailureLeavesTheFileAlone()
    {
        QFETCH(bool, credentialInConfiguration);
        QFETCH(QString, target);
        QFETCH(QString, message);
        TestStore t;
        FakeFilePicker picker;
        ImportGate gate;
        prepare(t, picker, gate);
        AppStore &store = t.create();
        // The credential sits in the store's own configuration, so the export has to refuse what
        // the store itself holds and not only what comes from outside.
        if (credentialInConfiguration) {
            DockWidget widget = remoteWidget("https://example.org");
            widget.options.insert("token", "secret");
            DockConfiguration configuration = store.config();
            configuration.profiles.first().widgets = { widget };
            store.setConfig(configuration);
        }
        const QString path = t.folder.filePath(target);
        // In the row with the missing folder there is nowhere to put an earlier file, so the
        // checks on the file below are skipped there as well.
        if (QFileInfo(path).dir().exists()) {
            writeFile(path, "earlier export");
        }
        const DockConfiguration before = store.config();

        store.exportConfiguration();
        picker.choose(path);
        QCOMPARE(store.error(), std::optional<QString>(message));
        QCOMPARE(store.config(), before);
        if (QFileInfo(path).dir().exists()) {
            QCOMPARE(readFile(path), QByteArray("earlier export"));
            // Looks for hidden files whose names begin like the target's: a refused export must
            // leave no half-written file beside the old one.
            QCOMPARE(QDir(t.folder.path()).entryList({ ".exported*" }, QDir::Hidden | QDir::Files),
                     QStringList());
        }
    }

    void refusedImportChangesNothing_data()
    {
        using HostileFiles::Kind;
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<std::optional<Kind>>("hostile");
        QTest::addColumn<QString>("message");
        // Has the exact type of its column, because QTest compares the type of each value with the
        // column's; a bare std::nullopt would not match.
        const std::optional<Kind> none;
        DockWidget withKey = remoteWidget("https://example.org");
        withKey.options.insert("apiKey", "sk-123");
        QTest::newRow("credential key") << QJsonDocument(configurationWith(withKey).toJson()).toJson() << none
                                        << "Credentials belong in the keyring, not configuration.";
        QTest::newRow("not JSON") << QByteArray("{ \"profiles\": [") << none
                                  << "The data is not valid JSON: it breaks off before its end.";
        QTest::newRow("a mistake in the JSON")
            << QByteArray(R"({"profiles": nope})") << none << "The data is not valid JSON: it has a mistake near character 15.";
        // An empty message means that the test asks only for some error and does not compare the
        // wording.
        QTest::newRow("profiles missing") << QByteArray(R"({"schema": 1})") << none << QString();
        // With neither contents nor a hostile kind nothing is created, so the path leads to no
        // file.
        QTest::newRow("unreadable") << QByteArray() << none
                                    << "The configuration could not be read: that file is not there.";
        const QString notAFile = "The configuration could not be read: that file is not a regular file.";
        // Opening a FIFO can block and /dev/zero never ends, so these have to be refused for what
        // they are and not after an attempt to read them through.
        QTest::newRow("FIFO") << QByteArray() << std::optional(Kind::fifo) << notAFile;
        QTest::newRow("link to /dev/zero")
            << QByteArray() << std::optional(Kind::linkToZeroDevice) << notAFile;
        QTest::newRow("folder") << QByteArray() << std::optional(Kind::folder) << notAFile;
        // A sparse file has the full length but takes up hardly any disk space. It is a regular
        // file, so here it is the size that must be refused.
        QTest::newRow("2 GB sparse file")
            << QByteArray() << std::optional(Kind::sparse2GB)
            << "The configuration could not be read: that file is 2 GB, and the largest read is 16.8 MB.";
    }

    void refusedImportChangesNothing()
    {
        QFETCH(QByteArray, contents);
        QFETCH(std::optional<HostileFiles::Kind>, hostile);
        QFETCH(QString, message);
        TestStore t;
        FakeFilePicker picker;
        ImportGate gate;
        prepare(t, picker, gate);
        const DockWidget shown = remoteWidget("https://kept.example.org");
        writeFile(t.configPath(), Persistence::encode(configurationWith(shown)));
        AppStore &store = t.create();
        // Starts a refresh that stays at the gate during the whole import. Its answer at the end
        // shows that a refused import neither cancels nor replaces work under way.
        store.refreshAll();
        const QString path = t.folder.filePath("import.json");
        if (!contents.isEmpty()) {
            writeFile(path, contents);
        }
        if (hostile) {
            QVERIFY(HostileFiles::make(*hostile, path));
        }
        const DockConfiguration before = store.config();
        QSignalSpy configChanges(&store, &AppStore::configChanged);

        store.importConfiguration();
        QCOMPARE(picker.requests.size(), 1);
        QVERIFY(!picker.requests.first().save);
        QCOMPARE(picker.requests.first().mimeTypes, QStringList { "application/json" });
        QVERIFY(importChosen(store, picker, path));
        QVERIFY(store.error());
        if (!message.isEmpty()) {
            QCOMPARE(*store.error(), message);
        }
        QCOMPARE(store.config(), before);
        // The unchanged configuration is not enough: a change that was made and taken back would
        // still have told listeners to redraw.
        QCOMPARE(configChanges.count(), 0);
        // The refresh that was under way is still the one that publishes.
        settle(gate);
        QCOMPARE(store.remote().value(shown.id).value, std::optional<QString>("https://kept.example.org"));
    }

    void importReplacesTheConfigurationAndStartsRemoteAfresh()
    {
        TestStore t;
        FakeFilePicker picker;
        ImportGate gate;
        prepare(t, picker, gate);
        const DockWidget old = remoteWidget("https://old.example.org");
        writeFile(t.configPath(), Persistence::encode(configurationWith(old)));
        AppStore &store = t.create();
        // The old widget's loader is left waiting at the gate, so its answer is still to come when
        // the configuration is replaced.
        store.refreshAll();
        QVERIFY(store.remote().contains(old.id));

        // A failure first: its message outlives the later success.
        store.importConfiguration();
        QVERIFY(importChosen(store, picker, t.folder.filePath("absent.json")));
        const std::optional<QString> firstFailure = store.error();
        QVERIFY(firstFailure);

        const DockWidget incoming = remoteWidget("https://new.example.org");
        DockConfiguration imported = configurationWith(incoming);
        imported.clipboard = QStringList { "from the other machine" };
        imported.launchAtLogin = true;
        const QString path = t.folder.filePath("import.json");
        writeFile(path, Persistence::encode(imported));

        store.importConfiguration();
        QVERIFY(importChosen(store, picker, path));
        // The expected value is read from the same file through fromJson(), so the test fails only
        // if the import itself alters something.
        QCOMPARE(store.config(), DockConfiguration::fromJson(readFile(path)));
        // Checked before the gate opens: the import alone must remove the old entry and start
        // loading the new one, without waiting for an answer.
        QVERIFY(!store.remote().contains(old.id));
        QVERIFY(store.remote().value(incoming.id).loading);
        QCOMPARE(store.error(), firstFailure);

        // The old widget's answer arrives after the import and is dropped.
        settle(gate);
        QVERIFY(!store.remote().contains(old.id));
        QCOMPARE(store.remote().value(incoming.id).value, std::optional<QString>("https://new.example.org"));

        // And the new configuration is saved.
        t.clock.advance(1s);
        // Saving follows the test clock, which is why it is moved on, but the file may be written
        // a little later, so the check waits for it.
        QTRY_COMPARE(t.saved(), std::optional(store.config()));
    }

    void anExportCanBeImportedAgain()
    {
        TestStore t;
        FakeFilePicker picker;
        ImportGate gate;
        prepare(t, picker, gate);
        AppStore &store = t.create();
        DockConfiguration configuration = store.config();
        configuration.clipboard = QStringList { "kept only in memory" };
        configuration.screenshotFolder = "/home/someone/Shots";
        store.setConfig(configuration);
        const QString path = t.folder.filePath("round trip.json");
        store.exportConfiguration();
        picker.choose(path);

        store.importConfiguration();
        QVERIFY(importChosen(store, picker, path));
        QVERIFY(!store.error());
        DockConfiguration expected = configuration;
        // The file holds no clipboard entries and an import replaces the configuration instead of
        // merging into it, so the entry kept in memory is gone afterwards. Everything else must be
        // equal.
        expected.clipboard.clear();
        QCOMPARE(store.config(), expected);
    }

    // Export and import carry a configuration to another session or computer: every widget
    // comes back as it was, with what reaches into this computer too.
    void anExportedWidgetComesBackWhole_data()
    {
        QTest::addColumn<DockWidget>("widget");
        const auto widget = [](const char *kind, QMap<QString, QString> options) {
            // The third field is filled as well, so the comparison at the end covers more than the
            // kind and the options.
            return DockWidget { QUuid::createUuid(), kind, "Mine", std::move(options) };
        };
        // The rows hold options that name programs, files and folders of this computer or an
        // address on its network. An import that filtered such values would fail here.
        QTest::newRow("workflow steps")
            << widget("workflow", { { "steps", "/usr/bin/xterm\n/home/someone/Notes.txt" } });
        QTest::newRow("app folder paths") << widget(
            "appFolder",
            { { "paths", "/usr/share/applications/a.desktop\n/home/someone/.local/share/applications/b.desktop" } });
        QTest::newRow("folder launcher path") << widget("folderLauncher", { { "path", "/home/someone/Projects" } });
        QTest::newRow("app launcher path")
            << widget("appLauncher", { { "path", "/usr/share/applications/tool.desktop" } });
        QTest::newRow("Codex reader on this computer") << widget(
            "codexUsage", { { "codexExecutable", "/home/someone/bin/codex" }, { "connectionMode", "codexLocal" } });
        QTest::newRow("endpoint on the local network")
            << widget("analyticsPlausible", { { "endpoint", "http://192.168.1.5:8000/api" } });
    }

    void anExportedWidgetComesBackWhole()
    {
        QFETCH(DockWidget, widget);
        TestStore t;
        FakeFilePicker picker;
        ImportGate gate;
        prepare(t, picker, gate);
        AppStore &store = t.create();
        DockConfiguration configuration = store.config();
        configuration.profiles.first().widgets = { widget };
        store.setConfig(configuration);
        const DockConfiguration exported = store.config();
        // The expectation is taken from the store, so this first makes sure that setConfig() kept
        // the options as given. Otherwise options lost before the export would be missing on both
        // sides and go unnoticed.
        QCOMPARE(exported.profiles.first().widgets.first().options, widget.options);
        const QString path = t.folder.filePath("Halvorn.json");
        store.exportConfiguration();
        picker.choose(path);

        // Into a fresh session, as on another computer.
        TestStore other;
        FakeFilePicker otherPicker;
        ImportGate otherGate;
        prepare(other, otherPicker, otherGate);
        AppStore &fresh = other.create();
        fresh.importConfiguration();
        QVERIFY(importChosen(fresh, otherPicker, path));
        QVERIFY(!fresh.error());
        QCOMPARE(fresh.config(), exported);
    }

    void cancelledPanelsChangeNothing()
    {
        TestStore t;
        FakeFilePicker picker;
        ImportGate gate;
        prepare(t, picker, gate);
        AppStore &store = t.create();
        // Set before the spy is made, so the spy counts only what the cancelled panels cause.
        store.setError(QString("an earlier message"));
        const DockConfiguration before = store.config();
        QSignalSpy errors(&store, &AppStore::errorChanged);

        store.exportConfiguration();
        picker.cancel();
        store.importConfiguration();
        picker.cancel();
        QCOMPARE(store.config(), before);
        QCOMPARE(store.error(), std::optional<QString>("an earlier message"));
        // An earlier message must stay untouched: even clearing it and setting it again would be
        // counted here.
        QCOMPARE(errors.count(), 0);
        // No file at the top of the folder means that neither an export nor a save of the
        // unchanged configuration took place.
        QCOMPARE(QDir(t.folder.path()).entryList(QDir::Files), QStringList());
    }
};

// Creates the QCoreApplication whose event loop the waits above depend on, without needing a
// display.
QTEST_GUILESS_MAIN(AppStoreImportExportTest)
#include "AppStoreImportExportTest.moc"
