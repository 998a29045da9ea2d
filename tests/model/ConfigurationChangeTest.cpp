#include "model/configuration/ConfigurationChange.h"

#include "support/MetaTypes.h"

#include <QTest>
#include <functional>

using Change = std::function<void(DockConfiguration &)>;

namespace {

// Two profiles of three widgets; the tests change widgets of either.
DockConfiguration twoProfiles()
{
    DockConfiguration configuration;
    configuration.profiles.clear();
    for (const char *name : { "Work", "Home" }) {
        DockProfile profile { QUuid::createUuid(), QString::fromLatin1(name), {} };
        for (const char *kind : { "timeSeconds", "waterTracker", "weatherCurrent" }) {
            profile.widgets.append(DockWidget { QUuid::createUuid(), QString::fromLatin1(kind), {}, {} });
        }
        configuration.profiles.append(profile);
    }
    configuration.activeProfileID = configuration.profiles.at(0).id;
    return configuration;
}

} // namespace

class ConfigurationChangeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void between_data()
    {
        QTest::addColumn<Change>("change");
        // Positions (profile * 10 + widget) of the widgets reported as changed, looked up after
        // the change; -1 stands for the widget removed from the first profile.
        QTest::addColumn<QList<int>>("widgets");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<bool>("layout");
        QTest::addColumn<bool>("todos");

        QTest::newRow("nothing") << Change([](DockConfiguration &) {}) << QList<int>() << false << false
                                 << false;
        QTest::newRow("a running value")
            << Change([](DockConfiguration &c) { c.profiles[0].widgets[1].options.insert("glasses", "3"); })
            << QList<int> { 1 } << false << false << false;
        QTest::newRow("a widget of another profile")
            << Change([](DockConfiguration &c) { c.profiles[1].widgets[2].options.insert("city", "Oslo"); })
            << QList<int> { 12 } << false << false << false;
        QTest::newRow("a title") << Change(
            [](DockConfiguration &c) { c.profiles[0].widgets[0].title = "Here"; })
                                 << QList<int> { 0 } << false << false << false;
        QTest::newRow("another kind, another width")
            << Change([](DockConfiguration &c) { c.profiles[0].widgets[0].kind = "analogClock"; })
            << QList<int> { 0 } << false << true << false;
        QTest::newRow("order") << Change(
            [](DockConfiguration &c) { c.profiles[0].widgets.swapItemsAt(0, 2); })
                               << QList<int>() << false << true << false;
        QTest::newRow("widget added") << Change([](DockConfiguration &c) {
            c.profiles[0].widgets.append(DockWidget { QUuid::createUuid(), "notes", {}, {} });
        }) << QList<int> { 3 } << false
                                      << true << false;
        QTest::newRow("widget removed")
            << Change([](DockConfiguration &c) { c.profiles[0].widgets.removeAt(1); }) << QList<int> { -1 }
            << false << true << false;
        QTest::newRow("active profile")
            << Change([](DockConfiguration &c) { c.activeProfileID = c.profiles[1].id; }) << QList<int>()
            << false << true << false;
        QTest::newRow("profile renamed") << Change([](DockConfiguration &c) { c.profiles[1].name = "Away"; })
                                         << QList<int>() << false << true << false;
        QTest::newRow("profile deleted") << Change([](DockConfiguration &c) { c.profiles.removeLast(); })
                                         << QList<int> { -10, -11, -12 } << false << true << false;
        QTest::newRow("style") << Change([](DockConfiguration &c) { c.style = "lightGlass"; }) << QList<int>()
                               << true << true << false;
        QTest::newRow("monochrome") << Change([](DockConfiguration &c) { c.monochrome = true; })
                                    << QList<int>() << true << true << false;
        QTest::newRow("weather units") << Change([](DockConfiguration &c) { c.fahrenheit = true; })
                                       << QList<int>() << true << true << false;
        QTest::newRow("icon style") << Change([](DockConfiguration &c) {
            DesktopOptions options = c.desktopOptions();
            options.appIconStyle = "tinted";
            c.setDesktopOptions(options);
        }) << QList<int>() << true << true
                                    << false;
        QTest::newRow("to-do added") << Change([](DockConfiguration &c) {
            c.todos.append(TodoItem { QUuid::createUuid(), "milk", false });
        }) << QList<int>() << false << false
                                     << true;
        QTest::newRow("shelf") << Change([](DockConfiguration &c) { c.shelf.append("/tmp/a"); })
                               << QList<int>() << false << false << false;
        QTest::newRow("floating position") << Change([](DockConfiguration &c) {
            c.floatingPositions.insert("main", { 10, 20 });
        }) << QList<int>() << false << false
                                           << false;
        // Where the docks stand is the dock windows' business: their content stays as drawn.
        QTest::newRow("distance from the edge") << Change([](DockConfiguration &c) { c.edgeGap = 40; })
                                                << QList<int>() << false << false << false;
    }
    void between()
    {
        QFETCH(Change, change);
        QFETCH(QList<int>, widgets);
        QFETCH(bool, settings);
        QFETCH(bool, layout);
        QFETCH(bool, todos);

        const DockConfiguration before = twoProfiles();
        DockConfiguration after = before;
        change(after);
        QSet<QUuid> expected;
        for (const int position : widgets) {
            const DockConfiguration &from = position < 0 ? before : after;
            const int at = position < 0 ? (position == -1 ? 1 : -position) : position;
            expected.insert(from.profiles.at(at / 10).widgets.at(at % 10).id);
        }

        const ConfigurationChange found = ConfigurationChange::between(before, after);
        QCOMPARE(found.widgets, expected);
        QCOMPARE(found.settings, settings);
        QCOMPARE(found.layout, layout);
        QCOMPARE(found.todos, todos);
        QCOMPARE(found.isEmpty(), expected.isEmpty() && !settings && !layout && !todos);
    }
};

QTEST_GUILESS_MAIN(ConfigurationChangeTest)
#include "ConfigurationChangeTest.moc"
