#include "model/configuration/DockConfiguration.h"
#include "model/configuration/Persistence.h"
#include "support/Files.h"
#include "support/RunningDock.h"
#include "support/TemporaryHome.h"
#include "support/XTools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using XTools::windowNamed;

void editorXdotool(const QStringList &arguments)
{
    XTools::run(u"xdotool"_s, arguments);
}

} // namespace

// The whole program on a virtual X server with a window manager: the tile menu's edit item opens
// the editor, Return saves what was typed and Escape leaves the configuration file alone.
class EditorX11Test : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    QString configPath() const { return m_home.filePath(u"data/Halvorn/config.json"_s); }

    QJsonObject savedTimer() const
    {
        const QJsonObject saved = QJsonDocument::fromJson(readFile(configPath())).object();
        return saved.value(u"profiles"_s)
            .toArray()
            .first()
            .toObject()
            .value(u"widgets"_s)
            .toArray()
            .first()
            .toObject();
    }

    // Right-clicks the dock's only tile and chooses the menu's second item, "Edit Widget…".
    void openEditor(const QRect &dock) const
    {
        editorXdotool(
            { u"mousemove"_s, QString::number(dock.left() + 40), QString::number(dock.center().y()) });
        editorXdotool({ u"click"_s, u"3"_s });
        QTRY_VERIFY_WITH_TIMEOUT(!XTools::shownMenu().isEmpty(), 10000);
        editorXdotool({ u"key"_s, u"Down"_s, u"Down"_s, u"Return"_s });
        QTRY_VERIFY_WITH_TIMEOUT(!windowNamed(u"Edit Widget"_s).isEmpty(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(XTools::activeWindowName(), u"Edit Widget"_s, 10000);
    }

private Q_SLOTS:
    void theTileMenuOpensTheEditor()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under an X server");
        const QProcessEnvironment env = temporaryHomeEnvironment(m_home.path());
        QVERIFY(!env.isEmpty());

        // One timer at the left of the bottom edge, always shown.
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        configuration.alignment = u"left"_s;
        configuration.edgeGap = 0;
        configuration.profiles[0].widgets
            = { DockWidget { QUuid::createUuid(), u"timer"_s, u"Tea"_s, { { u"minutes"_s, u"4"_s } } } };
        Persistence::save(configuration, configPath());

        RunningDock halvorn(env);
        QVERIFY(halvorn.started());
        QRect dock = RunningDock::settledWindow();
        QVERIFY(!dock.isEmpty());

        // The display name has the focus: typed over and saved with Return.
        openEditor(dock);
        if (QTest::currentTestFailed()) {
            return;
        }
        editorXdotool({ u"key"_s, u"ctrl+a"_s });
        editorXdotool({ u"type"_s, u"--delay"_s, u"50"_s, u"Green Tea"_s });
        editorXdotool({ u"key"_s, u"Return"_s });
        QTRY_VERIFY_WITH_TIMEOUT(windowNamed(u"Edit Widget"_s).isEmpty(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(savedTimer().value(u"title"_s).toString(), u"Green Tea"_s, 10000);
        const QByteArray saved = readFile(configPath());

        // Typed and dropped with Escape: the file stays as it was.
        openEditor(dock);
        if (QTest::currentTestFailed()) {
            return;
        }
        editorXdotool({ u"type"_s, u"--delay"_s, u"50"_s, u" Pot"_s });
        editorXdotool({ u"key"_s, u"Escape"_s });
        QTRY_VERIFY_WITH_TIMEOUT(windowNamed(u"Edit Widget"_s).isEmpty(), 10000);
        QTest::qWait(3000);
        QCOMPARE(readFile(configPath()), saved);
    }
};

QTEST_MAIN(EditorX11Test)
#include "EditorX11Test.moc"
