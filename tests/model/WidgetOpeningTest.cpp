/*
 * Checks which action WidgetOpening::of derives from a dock widget's kind, its options and the
 * foldersInFinder setting. Each data row gives one run of the test slot, which builds a widget and
 * a configuration from the row, calls of once and compares the action. The path and the steps are
 * compared as well, but just for the actions that use them.
 */
#include "model/shell/WidgetOpening.h"

#include "model/configuration/DockConfiguration.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The action column travels through QVariant, which identifies the enum by its metatype.
Q_DECLARE_METATYPE(WidgetOpening::Action)

class WidgetOpeningTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clickActsOrOpensThePanel_data();
    void clickActsOrOpensThePanel();
};

void WidgetOpeningTest::clickActsOrOpensThePanel_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("foldersInFinder");
    QTest::addColumn<WidgetOpening::Action>("action");

    using Action = WidgetOpening::Action;
    QTest::newRow("launcher with an app")
        << u"appLauncher"_s << u"/apps/a.desktop"_s << QString() << false << Action::bringApp;
    QTest::newRow("launcher without one")
        << u"appLauncher"_s << QString() << QString() << false << Action::openPanel;
    QTest::newRow("folder in the file manager")
        << u"folderLauncher"_s << u"/home/me"_s << QString() << true << Action::showFolder;
    QTest::newRow("folder in its panel")
        << u"folderLauncher"_s << u"/home/me"_s << QString() << false << Action::openPanel;
    QTest::newRow("separator") << u"dockSeparator"_s << QString() << QString() << false << Action::nothing;
    QTest::newRow("space") << u"dockSpace"_s << QString() << QString() << false << Action::nothing;
    // Lines are trimmed and blank ones dropped: " /a", "" and "/b " become /a and /b.
    QTest::newRow("workflow with steps")
        << u"workflow"_s << QString() << u" /a\n\n/b "_s << false << Action::runWorkflow;
    // Steps made of whitespace count as none, so the click falls back to the panel.
    QTest::newRow("workflow of blank lines")
        << u"workflow"_s << QString() << u"  \n\t\n"_s << false << Action::openPanel;
    // For a folderLauncher this path and flag would give showFolder; here the kind outweighs both.
    QTest::newRow("anything else") << u"todayClock"_s << u"/x"_s << QString() << true << Action::openPanel;
}

void WidgetOpeningTest::clickActsOrOpensThePanel()
{
    QFETCH(QString, kind);
    QFETCH(QString, path);
    QFETCH(QString, steps);
    QFETCH(bool, foldersInFinder);
    QFETCH(WidgetOpening::Action, action);

    DockWidget widget { QUuid::createUuid(), kind, {}, {} };
    // An empty cell leaves the key out, so these rows cover an absent option, not one present with
    // an empty value.
    if (!path.isEmpty()) {
        widget.options.insert(u"path"_s, path);
    }
    if (!steps.isEmpty()) {
        widget.options.insert(u"steps"_s, steps);
    }
    DockConfiguration configuration;
    configuration.foldersInFinder = foldersInFinder;

    const WidgetOpening opening = WidgetOpening::of(widget, configuration);
    QCOMPARE(opening.action, action);
    if (action == WidgetOpening::Action::bringApp || action == WidgetOpening::Action::showFolder) {
        QCOMPARE(opening.path, path);
    }
    if (action == WidgetOpening::Action::runWorkflow) {
        QCOMPARE(opening.steps, (QStringList { u"/a"_s, u"/b"_s }));
    }
}

QTEST_APPLESS_MAIN(WidgetOpeningTest)
#include "WidgetOpeningTest.moc"
