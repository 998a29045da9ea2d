#include "model/spaces/Space.h"
#include "services/spaces/SpaceImportModel.h"
#include "support/AnsweringFilePicker.h"
#include "support/Files.h"
#include "support/TestStore.h"
#include "ui/shell/ShellWindows.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The shell's two roads for Spaces: "Save This Dock as a Space…" and files opened with the
// program.
class SpaceExportCommandTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savesTheDockWhereTheUserSays()
    {
        TestStore test;
        AppStore &store = test.create();
        AnsweringFilePicker files;
        const QString path = test.folder.filePath(u"Mine.halvornspace"_s);
        files.answer = { path };
        ShellWindows windows(store, files);
        windows.exportSpace();

        QCOMPARE(files.requests.size(), 1);
        const FilePicker::Request &request = files.requests.first();
        QVERIFY(request.save);
        QCOMPARE(request.suggestedName, store.profile().name + u".halvornspace"_s);
        QCOMPARE(request.title, u"Save This Dock as a Space"_s);
        QCOMPARE(request.kind, u"Halvorn Space"_s);
        QCOMPARE(
            request.message,
            u"A Space carries how the dock looks. It carries no files, no clipboard history and no accounts."_s);
        const Space space = Space::fromJson(readFile(path));
        QCOMPARE(space.name, store.profile().name);
        QCOMPARE(space.widgets.size(), store.widgets().size());
        QCOMPARE(store.error(), std::nullopt);

        // A place that cannot be written says so in the store's message, in words.
        files.answer = { path + u"/Inside.halvornspace"_s };
        windows.exportSpace();
        QCOMPARE(store.error(),
                 u"The Space could not be saved because that folder does not exist; choose another place."_s);
    }

    // A profile named with a token: neither the Space nor the name of its file carries it.
    void aSecretInTheProfileNameStaysHome()
    {
        TestStore test;
        AppStore &store = test.create();
        const QString token = u"xoxb-1234567890-abcdefghij"_s;
        DockConfiguration configuration = store.config();
        configuration.profiles.first().name = u"Team "_s + token;
        store.setConfig(configuration);
        AnsweringFilePicker files;
        const QString path = test.folder.filePath(u"Team.halvornspace"_s);
        files.answer = { path };
        ShellWindows windows(store, files);
        windows.exportSpace();

        QCOMPARE(files.requests.size(), 1);
        QCOMPARE(files.requests.first().suggestedName, u"Team.halvornspace"_s);
        QVERIFY(!readFile(path).contains(token.toUtf8()));
        QCOMPARE(Space::fromJson(readFile(path)).name, u"Team "_s);
    }

    void opensTheFirstSpaceOfTheFiles()
    {
        TestStore test;
        AppStore &store = test.create();
        AnsweringFilePicker files;
        ShellWindows windows(store, files);
        windows.openFiles({ u"/tmp/notes.txt"_s, u"/tmp/Upper.HALVORNSPACE"_s });
        QVERIFY(!windows.spaceModel());

        const QString first = test.folder.filePath(u"first.halvornspace"_s);
        QVERIFY(writeFile(first, "{"));
        windows.openFiles({ u"/tmp/notes.txt"_s, first, test.folder.filePath(u"second.halvornspace"_s) });
        QVERIFY(windows.spaceWindow() && windows.spaceWindow()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(windows.spaceModel() && !windows.spaceModel()->isReading(), 20000);
        // The first file was read: the second does not exist, which would say so differently.
        QCOMPARE(windows.spaceModel()->message(), u"That file isn't a Space, or it is damaged."_s);
    }
};

QTEST_MAIN(SpaceExportCommandTest)
#include "SpaceExportCommandTest.moc"
