// The troubleshooting summary a user saves from the settings, through a save panel the test
// answers: what it holds, what it never holds, and what a cancelled panel or a failed write does.

#include "model/catalog/Catalog.h"
#include "support/AnsweringFilePicker.h"
#include "support/Files.h"
#include "support/MemoryPermissionProbes.h"
#include "support/TestStore.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Every call makes a fresh id, so two widgets of one kind remain distinct.
DockWidget widget(const QString &kind, const QString &title = {}, QMap<QString, QString> options = {})
{
    return DockWidget { QUuid::createUuid(), kind, title, std::move(options) };
}

// A store whose save panel answers with `path` (nothing: cancelled).
struct ExportingStore
{
    TestStore test;
    AnsweringFilePicker panel;
    MemoryPermissionProbes permissions;

    // The picker, permissions and build must be in the environment before create() makes the
    // store. The default build carries a text version, which the first test expects to find in the
    // file.
    explicit ExportingStore(const BuildInfo &build = { { u"CFBundleShortVersionString"_s, u"1.4.2"_s } })
    {
        test.environment.filePicker = &panel;
        test.environment.permissions = &permissions;
        test.environment.build = build;
        test.create();
    }

    AppStore &store() { return *test.store; }

    // Sets the panel's answer first, because the export asks for it. The returned path is only
    // where the file should go: the write may still be under way or may fail, so callers poll for
    // the file or for the store's error. The name may hold subfolders, as in "taken/summary.json".
    QString exportTo(const QString &name)
    {
        const QString path = test.folder.filePath(name);
        panel.answer = QStringList { path };
        store().exportDiagnostics();
        return path;
    }
};

// Bytes that do not parse to a JSON object give an empty one, so a broken file shows up as missing
// members in the comparisons that follow.
QJsonObject readObject(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

} // namespace

class AppStoreDiagnosticsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theFileHoldsTheTenMembersInOrder()
    {
        ExportingStore exporting;
        exporting.permissions.answers.insert(Permission::accessibility, true);
        AppStore &store = exporting.store();
        DockConfiguration configuration = store.config();
        const QString clock = u"digitalClock"_s;
        // The empty middle profile counts towards profileCount but adds nothing to widgetKinds,
        // and the clock in two profiles shows whether repeated kinds are kept.
        configuration.profiles = {
            DockProfile { QUuid::createUuid(), u"Work"_s, { widget(clock), widget(u"cpu"_s) } },
            DockProfile { QUuid::createUuid(), u"Empty"_s, {} },
            DockProfile { QUuid::createUuid(), u"Home"_s, { widget(clock) } },
        };
        // The new profiles have new ids, so the active id has to be moved to one of them.
        configuration.activeProfileID = configuration.profiles.first().id;
        configuration.layout = DockLayout::replaceAutoHide;
        configuration.appAppearance = u"light"_s;
        configuration.style = u"white"_s;
        store.setConfig(configuration);

        const QString path = exporting.exportTo(u"Halvorn-Diagnostics.json"_s);
        QCOMPARE(exporting.panel.requests.size(), 1);
        const FilePicker::Request &request = exporting.panel.requests.first();
        QVERIFY(request.save);
        QCOMPARE(request.suggestedName, u"Halvorn-Diagnostics.json"_s);
        QCOMPARE(request.title, u"Export Diagnostics"_s);
        QCOMPARE(request.mimeTypes, QStringList { u"application/json"_s });

        QTRY_VERIFY(QFile::exists(path));
        const QByteArray bytes = readFile(path);
        // The order is read from the raw text, because QJsonObject sorts its keys and would hide
        // it. Only top-level members start with exactly two spaces and a quote; nested lines are
        // indented further. For a line starting with "layout", the name begins at index 3 and its
        // closing quote is at 9, so six characters are taken.
        QStringList keys;
        for (const QByteArray &line : bytes.split('\n')) {
            if (line.startsWith("  \"")) {
                keys.append(QString::fromUtf8(line.mid(3, line.indexOf('"', 3) - 3)));
            }
        }
        // The order ignores case: "appearance" comes before "appVersion", whereas a plain
        // comparison of characters would put the capital V first.
        QCOMPARE(keys,
                 (QStringList { u"accessibilityGranted"_s, u"appearance"_s, u"appVersion"_s,
                                u"catalogEntries"_s, u"displayCount"_s, u"dockStyle"_s, u"layout"_s,
                                u"osVersion"_s, u"profileCount"_s, u"widgetKinds"_s }));
        const QJsonObject summary = readObject(path);
        QCOMPARE(summary.value(u"accessibilityGranted"_s), QJsonValue(true));
        QCOMPARE(summary.value(u"appearance"_s), QJsonValue(u"light"_s));
        QCOMPARE(summary.value(u"appVersion"_s), QJsonValue(u"1.4.2"_s));
        // The catalog and display counts are compared with live values, so the test holds on any
        // machine and as the catalog grows.
        QCOMPARE(summary.value(u"catalogEntries"_s).toInt(), int(Catalog::items().size()));
        QCOMPARE(summary.value(u"displayCount"_s).toInt(), int(QGuiApplication::screens().size()));
        QCOMPARE(summary.value(u"dockStyle"_s), QJsonValue(u"white"_s));
        QCOMPARE(summary.value(u"layout"_s), QJsonValue(u"replaceAutoHide"_s));
        QCOMPARE(summary.value(u"osVersion"_s), QJsonValue(QSysInfo::prettyProductName()));
        QCOMPARE(summary.value(u"profileCount"_s).toInt(), 3);
        // One entry per widget, in profile order and with repeats: two from the first profile,
        // none from the second, one from the third.
        QCOMPARE(summary.value(u"widgetKinds"_s), QJsonValue(QJsonArray { clock, u"cpu"_s, clock }));
        QVERIFY(!store.error());
    }

    // A build without a version, or with one that is not text, and a desktop that cannot say
    // whether window control is granted.
    void whatTheBuildAndDesktopDoNotSay_data()
    {
        QTest::addColumn<BuildInfo>("build");
        QTest::newRow("no version") << BuildInfo();
        // The key is present but holds a number, which must give the same "development" as no key
        // at all.
        QTest::newRow("a number") << BuildInfo { { u"CFBundleShortVersionString"_s, 3 } };
    }

    void whatTheBuildAndDesktopDoNotSay()
    {
        QFETCH(BuildInfo, build);
        ExportingStore exporting(build);
        const QString path = exporting.exportTo(u"summary.json"_s);
        QTRY_VERIFY(QFile::exists(path));
        const QJsonObject summary = readObject(path);
        QCOMPARE(summary.value(u"appVersion"_s), QJsonValue(u"development"_s));
        // No answer was put into the permission probes here, and an unknown grant is written as
        // false rather than left out.
        QCOMPARE(summary.value(u"accessibilityGranted"_s), QJsonValue(false));
    }

    // Taken when the panel answers, from the configuration as it is then.
    void takenWhenThePanelAnswers()
    {
        ExportingStore exporting;
        exporting.permissions.answers.insert(Permission::accessibility, false);
        AppStore &store = exporting.store();
        // Runs the event loop until the coroutine is done. This first summary is taken before the
        // changes below, so an export that reused it would still say false and show the old
        // layout.
        const QJsonObject summary = QCoro::waitFor(store.sanitizedDiagnostics());
        QCOMPARE(summary.size(), 10);
        QCOMPARE(summary.value(u"accessibilityGranted"_s), QJsonValue(false));

        exporting.permissions.answers.insert(Permission::accessibility, true);
        DockConfiguration configuration = store.config();
        configuration.layout = DockLayout::floating;
        store.setConfig(configuration);
        const QString path = exporting.exportTo(u"later.json"_s);
        QTRY_VERIFY(QFile::exists(path));
        QCOMPARE(readObject(path).value(u"layout"_s), QJsonValue(u"floating"_s));
        QCOMPARE(readObject(path).value(u"accessibilityGranted"_s), QJsonValue(true));
    }

    void namesAndSecretsNeverReachTheFile()
    {
        ExportingStore exporting;
        AppStore &store = exporting.store();
        DockConfiguration configuration = store.config();
        // The private values sit in different places: the profile's name, the widget's title, and
        // its endpoint and token options. The loop below looks for each of them in the raw bytes,
        // which would also catch one inside a nested value or a key.
        configuration.profiles.first().name = u"Ingrid's desk"_s;
        configuration.profiles.first().widgets.append(
            widget(u"analyticsGitHub"_s, u"Ingrid Marsh"_s,
                   { { u"endpoint"_s, u"https://metrics.internal.example/v2/octo"_s },
                     { u"connectionMode"_s, u"native"_s } }));
        // A credential left in the options by hand, as an older file could hold.
        configuration.profiles.first().widgets.last().options.insert(u"token"_s, u"hv_tok_5f3a9c"_s);
        store.setConfig(configuration);

        const QString path = exporting.exportTo(u"summary.json"_s);
        QTRY_VERIFY(QFile::exists(path));
        const QByteArray bytes = readFile(path);
        // The widget's kind must get through. This shows the widget was included, so the absences
        // checked next are not merely those of an empty file.
        QVERIFY(bytes.contains("analyticsGitHub"));
        for (const char *secret : { "Ingrid", "metrics.internal.example", "hv_tok_5f3a9c" }) {
            QVERIFY2(!bytes.contains(secret), secret);
        }
        // Without braces, the id is found whether it was written with them or not.
        QVERIFY(!bytes.contains(
            configuration.profiles.first().widgets.last().id.toString(QUuid::WithoutBraces).toLatin1()));
    }

    void cancelWritesNothing()
    {
        ExportingStore exporting;
        AppStore &store = exporting.store();
        // With an error already set, the check at the end can tell that cancelling neither clears
        // nor replaces it. The panel's answer is left unset, which stands for a cancel.
        store.setError(u"An earlier message."_s);
        store.exportDiagnostics();
        QCOMPARE(exporting.panel.requests.size(), 1);
        QCOMPARE(QDir(exporting.test.folder.path()).entryList({ u"*.json"_s }, QDir::Files), QStringList());
        QCOMPARE(store.error(), std::optional(u"An earlier message."_s));
    }

    // The target's folder is missing, is a file, or the name is taken by a folder: the store says
    // so, and no file or leftover appears.
    void aFailedWriteLeavesNoFile_data()
    {
        QTest::addColumn<QString>("target");
        // Why, in words of its own, never the system's error text.
        QTest::addColumn<QString>("because");
        QTest::newRow("folder missing") << "missing/summary.json"
                                        << "that folder does not exist";
        // A path below a plain file has no folder to hold it, so the user gets the same reason as
        // for a missing one.
        QTest::newRow("folder is a file") << "plain.txt/summary.json"
                                          << "that folder does not exist";
        QTest::newRow("name taken by a folder") << "taken/summary.json"
                                                << "something else already has that name";
    }

    void aFailedWriteLeavesNoFile()
    {
        QFETCH(QString, target);
        QFETCH(QString, because);
        ExportingStore exporting;
        const QDir folder(exporting.test.folder.path());
        QVERIFY(writeFile(folder.filePath(u"plain.txt"_s), "words"));
        // The file inside makes "summary.json" a folder that is not empty, so the export's target
        // name is taken.
        QVERIFY(writeFile(folder.filePath(u"taken/summary.json/inside"_s), "kept"));
        // Listed after the fixtures are made and before the export. Hidden entries are included so
        // that a leftover temporary file with a leading dot would show, as would a newly created
        // "missing" folder.
        const QStringList before = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        exporting.exportTo(target);
        QTRY_VERIFY(exporting.store().error());
        QCOMPARE(*exporting.store().error(),
                 u"The diagnostics could not be saved because "_s + because + u"; choose another place."_s);
        QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        // The listing above covers only the top folder, so a leftover beside the target in "taken"
        // needs a look of its own.
        QCOMPARE(QDir(folder.filePath(u"taken"_s))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList { u"summary.json"_s });
        QCOMPARE(readFile(folder.filePath(u"plain.txt"_s)), QByteArray("words"));
    }

    void anExistingFileIsReplacedWhole()
    {
        ExportingStore exporting;
        const QString path = exporting.test.folder.filePath(u"summary.json"_s);
        // Far longer than any summary, so writing over it without cutting it short would leave a
        // tail of x's.
        QVERIFY(writeFile(path, QByteArray(64 * 1024, 'x')));
        exporting.exportTo(u"summary.json"_s);
        // The old file exists from the start, so waiting for existence would prove nothing; the
        // changed first byte shows that the new content has arrived.
        QTRY_VERIFY(!readFile(path).startsWith('x'));
        const QByteArray bytes = readFile(path);
        QVERIFY(!bytes.contains(QByteArray(8, 'x')));
        QJsonParseError parsing {};
        // Ten members and no parse error mean the file is one complete document, as the parser
        // reports anything left after the closing brace.
        QCOMPARE(QJsonDocument::fromJson(bytes, &parsing).object().size(), 10);
        QCOMPARE(parsing.error, QJsonParseError::NoError);
    }
};

// The expected display count comes from QGuiApplication::screens(), so this test needs a GUI
// application object, unlike a guiless one.
QTEST_MAIN(AppStoreDiagnosticsTest)
#include "AppStoreDiagnosticsTest.moc"
