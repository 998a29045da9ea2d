/*
 * Checks which changes to a DockConfiguration count as a change of layout. A LayoutSignature is
 * built from the configuration before and after one edit, and the two are compared: content and
 * running state must leave them equal, settings and arrangement must not. The signature keeps a
 * reduced configuration in its stable member, and a further test checks that reducing does not
 * touch the source.
 */
#include "model/configuration/LayoutSignature.h"

#include "support/MetaTypes.h"

#include <QTest>
#include <functional>

using Change = std::function<void(DockConfiguration &)>;

class LayoutSignatureTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compare_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("sameLayout");
        // Builds an edit that sets one option on the second widget. The lambda keeps only the two
        // pointers and runs later, in compare(), which works because the callers pass string
        // literals.
        const auto option = [](const char *key, const char *value) {
            return Change([=](DockConfiguration &c) { c.profiles[0].widgets[1].options.insert(key, value); });
        };
        QTest::newRow("to-do added") << Change([](DockConfiguration &c) {
            c.todos.append(TodoItem { QUuid::createUuid(), "x", false });
        }) << true;
        QTest::newRow("shelf path") << Change([](DockConfiguration &c) { c.shelf.append("/tmp/a"); }) << true;
        QTest::newRow("clipboard text")
            << Change([](DockConfiguration &c) { c.clipboard.append("copied"); }) << true;
        QTest::newRow("timer remaining") << option("remaining", "12.0") << true;
        QTest::newRow("timer deadline") << option("deadline", "1700000000.0") << true;
        QTest::newRow("water glasses") << option("glasses", "3") << true;
        QTest::newRow("water day") << option("day", "2026-12-12") << true;
        QTest::newRow("note text") << option("text", "hello") << true;
        // The counterpart to the rows above: the chosen length of a timer is a setting, while its
        // remaining time and deadline only record progress.
        QTest::newRow("timer minutes") << option("minutes", "5") << false;
        QTest::newRow("title") << Change([](DockConfiguration &c) {
            c.profiles[0].widgets[0].title = "Mine";
        }) << false;
        QTest::newRow("widget order")
            << Change([](DockConfiguration &c) { c.profiles[0].widgets.swapItemsAt(0, 1); }) << false;
        // Expecting a difference here means that a default configuration does not already name its
        // first profile as active.
        QTest::newRow("active profile")
            << Change([](DockConfiguration &c) { c.activeProfileID = c.profiles[0].id; }) << false;
        QTest::newRow("floating position") << Change([](DockConfiguration &c) {
            c.floatingPositions.insert("1", { 1, 2 });
        }) << false;
        // Setting options that are all at their defaults still counts as a change.
        QTest::newRow("desktop options")
            << Change([](DockConfiguration &c) { c.setDesktopOptions(DesktopOptions {}); }) << false;
        QTest::newRow("launch at login")
            << Change([](DockConfiguration &c) { c.launchAtLogin = true; }) << false;
    }

    void compare()
    {
        QFETCH(Change, change);
        QFETCH(bool, sameLayout);
        // The second configuration is a copy and not a new default one, so the edit is the only
        // possible difference.
        const DockConfiguration before;
        DockConfiguration after = before;
        change(after);
        QCOMPARE(LayoutSignature(before) == LayoutSignature(after), sameLayout);
    }

    void leavesItsSourceAlone()
    {
        DockConfiguration c;
        c.todos.append(TodoItem { QUuid::createUuid(), "x", false });
        // Stored on the first widget, whereas compare_data() uses the second: the option is
        // dropped by its key, wherever it sits.
        c.profiles[0].widgets[0].options.insert("remaining", "5.0");
        const DockConfiguration copy = c;
        const LayoutSignature signature(c);
        // The to-do and the option must still be in the source after the signature has left them
        // out.
        QCOMPARE(c, copy);
        QVERIFY(signature.stable.todos.isEmpty());
        QVERIFY(!signature.stable.profiles[0].widgets[0].options.contains("remaining"));
        // Reducing a reduced configuration must change nothing more, so a signature can be rebuilt
        // from its own stable part.
        QVERIFY(LayoutSignature(signature.stable) == signature);
    }
};

QTEST_GUILESS_MAIN(LayoutSignatureTest)
#include "LayoutSignatureTest.moc"
