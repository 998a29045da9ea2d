/*
 * Runs an AppStore's widget operations, namely update, set, add, remove and move, and checks the
 * resulting lists, signals, remote state and stored credentials. Widgets are titled with single
 * letters, so a profile's content and order can be compared as one short string such as "aecdb".
 * The first profile of a built configuration is active; further ones serve as inactive profiles
 * or, pinned to a display, as the one shown there. Signal spies are attached after the setup and
 * before the operation, so they count that operation alone. The list helper Reordering::reordered
 * is also tested directly.
 */
#include "model/common/JsonReader.h"
#include "model/dock/Reordering.h"
#include "services/connection/Keychain.h"
#include "store/AppStore.h"
#include "support/MetaTypes.h"
#include "support/OperationsFixture.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <limits>

using WidgetOperation = std::function<void(AppStore &, const QList<QUuid> &)>;
// The alias is needed here: the comma between the function's parameter types would otherwise split
// the macro's argument in two. The registration lets the callable be a test data column.
Q_DECLARE_METATYPE(WidgetOperation)

namespace {

// Makes one widget per character, titled with it and in the same order: "ab" gives widgets titled
// "a" and "b". An empty string gives an empty list.
QList<DockWidget> lettered(const QString &letters, const QString &kind = QStringLiteral("cpu"))
{
    QList<DockWidget> widgets;
    for (const QChar letter : letters) {
        widgets.append(widget(kind, letter));
    }
    return widgets;
}

// The widgets' titles run together, "_" standing for an untitled widget.
QString operatedTitles(const QList<DockWidget> &widgets)
{
    // add() creates untitled widgets, so "xyz" with one added reads "xyz_". Without the mark the
    // extra widget would not show in the comparison.
    QString joined;
    for (const DockWidget &w : widgets) {
        joined += w.title.isEmpty() ? QStringLiteral("_") : w.title;
    }
    return joined;
}

// Keeps the order of the widgets, so an index into the result is also a position in the list.
QList<QUuid> ids(const QList<DockWidget> &widgets)
{
    QList<QUuid> list;
    for (const DockWidget &w : widgets) {
        list.append(w.id);
    }
    return list;
}

// Builds profiles P0, P1 and so on from the given widget lists and makes P0 active. At least one
// list is required, though it may be empty, because the active id is taken from the first profile.
DockConfiguration operatedConfiguration(const QList<QList<DockWidget>> &profiles)
{
    DockConfiguration config;
    config.profiles.clear();
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        config.profiles.append(
            DockProfile { QUuid::createUuid(), QStringLiteral("P%1").arg(i), profiles.at(i) });
    }
    config.activeProfileID = config.profiles.first().id;
    return config;
}

} // namespace

class WidgetOperationsTest : public OperationsFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Reset means that the pending retry time is dropped. It takes an actual difference and a
    // remote kind after the change: cpu turned into weatherForecast resets, weatherCurrent turned
    // into cpu does not.
    void updateResetsRemoteStateOfChangedRemoteWidgets_data()
    {
        QTest::addColumn<DockWidget>("stored");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("reset");

        const DockWidget weather = widget("weatherCurrent", "Oslo", { { "city", "Oslo" } });
        const DockWidget service = widget("codexUsage", "Codex", { { "connectionMode", "codexLocal" } });
        const DockWidget cpu = widget("cpu", "CPU");

        QTest::newRow("weather, title changed") << weather << weather.kind << "Home" << true;
        QTest::newRow("weather, unchanged") << weather << weather.kind << weather.title << false;
        QTest::newRow("integration, title changed") << service << service.kind << "Mine" << true;
        QTest::newRow("metric, title changed") << cpu << cpu.kind << "Load" << false;
        QTest::newRow("metric becomes weather") << cpu << "weatherForecast" << cpu.title << true;
        QTest::newRow("weather becomes metric") << weather << "cpu" << weather.title << false;
    }

    void updateResetsRemoteStateOfChangedRemoteWidgets()
    {
        QFETCH(DockWidget, stored);
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(bool, reset);

        AppStore &store = makeStore(operatedConfiguration({ { widget("cpu", "x"), stored } }));
        store.refresh(stored);
        // Waits in the event loop until the refresh has failed and set a retry time, so each row
        // starts from the same state, the cpu rows included.
        QTRY_VERIFY(store.retryAt(stored.id).has_value());
        const RemoteValue shown = store.remote().value(stored.id);
        QVERIFY(shown.failed);

        // The copy keeps the stored widget's id, which is how update() finds the widget to
        // replace.
        DockWidget changed = stored;
        changed.kind = kind;
        changed.title = title;
        QSignalSpy configChanged(&store, &AppStore::configChanged);
        store.update(changed);

        QCOMPARE(configChanged.count(), 1);
        QCOMPARE(store.widgets().at(1), changed);
        // The retry time is what tells the two outcomes apart; the shown value is the same in
        // both.
        QCOMPARE(store.retryAt(stored.id).has_value(), !reset);
        // The tile keeps showing its last value either way.
        QCOMPARE(store.remote().value(stored.id).subtitle, shown.subtitle);
        // A reset does not clear the failed mark by itself.
        QVERIFY(store.remote().value(stored.id).failed);
    }

    // The changed widget is in the second, inactive profile. update() must search beyond the
    // active one and leave "xy" alone.
    void updateReplacesTheFirstHolderInAnyProfile()
    {
        const QList<DockWidget> inactive = lettered("ab");
        AppStore &store = makeStore(operatedConfiguration({ lettered("xy"), inactive }));
        QSignalSpy configChanged(&store, &AppStore::configChanged);

        DockWidget changed = inactive.at(1);
        changed.options.insert("unit", "GB");
        store.update(changed);
        QCOMPARE(store.config().profiles.at(1).widgets.at(1), changed);
        QCOMPARE(operatedTitles(store.widgets()), "xy");
        QCOMPARE(configChanged.count(), 1);

        // The count is cumulative: it stays at 1 because a widget that no profile holds is not
        // assigned anywhere.
        store.update(widget("cpu", "stranger"));
        QCOMPARE(configChanged.count(), 1);
    }

    // A value without content removes the key, whereas an empty text is stored as a value.
    // Removing "units" leaves just the city, while setting "city" to "" keeps both keys.
    void setChangesOneOptionOfAnActiveWidget_data()
    {
        QTest::addColumn<bool>("inActiveProfile");
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<QVariantMap>("options");

        const QVariantMap unchanged { { "city", "Oslo" }, { "units", "metric" } };
        QTest::newRow("insert") << true << "label" << std::optional<QString>("Home")
                                << QVariantMap { { "city", "Oslo" },
                                                 { "units", "metric" },
                                                 { "label", "Home" } };
        QTest::newRow("replace") << true << "city" << std::optional<QString>("Bergen")
                                 << QVariantMap { { "city", "Bergen" }, { "units", "metric" } };
        QTest::newRow("set the empty text") << true << "city" << std::optional<QString>("")
                                            << QVariantMap { { "city", "" }, { "units", "metric" } };
        QTest::newRow("remove") << true << "units" << std::optional<QString>()
                                << QVariantMap { { "city", "Oslo" } };
        QTest::newRow("remove an absent key") << true << "label" << std::optional<QString>() << unchanged;
        // Unlike update(), set() does not reach a widget that is held only by an inactive profile.
        QTest::newRow("widget of another profile")
            << false << "city" << std::optional<QString>("Bergen") << unchanged;
    }

    void setChangesOneOptionOfAnActiveWidget()
    {
        QFETCH(bool, inActiveProfile);
        QFETCH(QString, key);
        QFETCH(std::optional<QString>, value);
        QFETCH(QVariantMap, options);

        const DockWidget target
            = widget("weatherCurrent", "W", { { "city", "Oslo" }, { "units", "metric" } });
        const QList<DockWidget> holder { widget("cpu", "c"), target };
        // The first profile is the active one, so swapping the two lists decides whether the
        // target is within reach of set().
        DockConfiguration config
            = inActiveProfile ? operatedConfiguration({ holder, {} }) : operatedConfiguration({ {}, holder });
        AppStore &store = makeStore(config);
        QSignalSpy configChanged(&store, &AppStore::configChanged);

        store.set(target.id, key, value);

        // The options are copied into a QVariantMap, the type of the expected column, so that a
        // missing or surplus key also fails the comparison.
        QVariantMap stored;
        const DockWidget &result = store.config().profiles.at(inActiveProfile ? 0 : 1).widgets.at(1);
        for (auto it = result.options.cbegin(); it != result.options.cend(); ++it) {
            stored.insert(it.key(), it.value());
        }
        QCOMPARE(stored, options);
        // Even a change that changes nothing is an assignment, and so a save.
        QCOMPARE(configChanged.count(), inActiveProfile ? 1 : 0);
    }

    // A profile holds at most 150 widgets. At the limit both calls leave the list alone, but
    // adding by kind does so silently while addWidget() sets an error.
    void widgetLimit_data()
    {
        QTest::addColumn<bool>("byKind");
        QTest::addColumn<int>("present");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("error");

        QTest::newRow("add, 149 present") << true << 149 << 150 << QString();
        QTest::newRow("add, 150 present") << true << 150 << 150 << QString();
        QTest::newRow("addWidget, 149 present") << false << 149 << 150 << QString();
        QTest::newRow("addWidget, 150 present")
            << false << 150 << 150 << "This dock already has 150 widgets.";
    }

    void widgetLimit()
    {
        QFETCH(bool, byKind);
        QFETCH(int, present);
        QFETCH(int, expected);
        QFETCH(QString, error);

        // Makes a string of that many "w" characters, and so that many widgets.
        AppStore &store = makeStore(operatedConfiguration({ lettered(QString(present, 'w')) }));
        if (byKind) {
            store.add("ram");
        } else {
            store.addWidget(widget("ram", "r"));
        }
        QCOMPARE(store.widgets().size(), expected);
        // No error is read as an empty text, which matches the rows that expect none.
        QCOMPARE(store.error().value_or(QString()), error);
        if (expected > present) {
            QCOMPARE(store.widgets().last().kind, "ram");
        }
    }

    void addCreatesNewWidgets()
    {
        AppStore &store = makeStore(operatedConfiguration({ {} }));
        const DockWidget source = widget("weatherCurrent", "Home", { { "city", "Oslo" } });
        store.addWidget(source);
        // The same source is added twice on purpose: each addition must get an id of its own,
        // different from the source's and from the other copy's.
        store.addWidget(source);
        store.add("timer");

        const QList<DockWidget> added = store.widgets();
        QCOMPARE(added.size(), 3);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(added.at(i).kind, source.kind);
            QCOMPARE(added.at(i).title, source.title);
            QCOMPARE(added.at(i).options, source.options);
            QVERIFY(added.at(i).id != source.id);
        }
        QVERIFY(added.at(0).id != added.at(1).id);
        // A widget added by kind has no title and no options. Its id cannot be foreseen, so it is
        // taken from the result and checked for null separately.
        QCOMPARE(added.at(2), (DockWidget { added.at(2).id, "timer", QString(), {} }));
        QVERIFY(!added.at(2).id.isNull());
    }

    // The active display may show a pinned profile: adding by kind, removing and moving work
    // there, while adding a finished widget always goes to the active profile. A widget only the
    // active profile holds (the settings list that profile's widgets) is removed and moved there.
    void operationsTargetTheActiveDisplaysProfile_data()
    {
        // The active profile holds "ab" and the one pinned to the active display "xyz". Each
        // callable receives the ids of the pinned profile's widgets; the ids of "ab" come from
        // widgets(), which keeps to the active profile even while another is displayed.
        QTest::addColumn<WidgetOperation>("operation");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("pinned");

        using Ids = const QList<QUuid> &;
        const WidgetOperation add = [](AppStore &s, Ids) { s.add("ram"); };
        const WidgetOperation addWidget = [](AppStore &s, Ids) { s.addWidget(widget("ram", "n")); };
        const WidgetOperation removePinned = [](AppStore &s, Ids pinned) { s.remove(pinned.at(1)); };
        const WidgetOperation removeActive = [](AppStore &s, Ids) { s.remove(s.widgets().at(0).id); };
        // An exchange: x and z trade places, giving "zyx". moveDisplayed(0, 2) takes x out and
        // puts it back at index 2, giving "yzx".
        const WidgetOperation movePinned = [](AppStore &s, Ids pinned) { s.move(pinned.at(0), 2); };
        const WidgetOperation moveActive = [](AppStore &s, Ids) { s.move(s.widgets().at(0).id, 1); };
        const WidgetOperation moveDisplayed = [](AppStore &s, Ids) { s.moveDisplayed(0, 2); };

        QTest::newRow("add") << add << "ab"
                             << "xyz_";
        QTest::newRow("addWidget") << addWidget << "abn"
                                   << "xyz";
        QTest::newRow("remove") << removePinned << "ab"
                                << "xz";
        QTest::newRow("remove, id of the active profile") << removeActive << "b"
                                                          << "xyz";
        QTest::newRow("move") << movePinned << "ab"
                              << "zyx";
        QTest::newRow("move, id of the active profile") << moveActive << "ba"
                                                        << "xyz";
        QTest::newRow("moveDisplayed") << moveDisplayed << "ab"
                                       << "yzx";
    }

    void operationsTargetTheActiveDisplaysProfile()
    {
        QFETCH(WidgetOperation, operation);
        QFETCH(QString, active);
        QFETCH(QString, pinned);

        const QList<DockWidget> pinnedWidgets = lettered("xyz");
        DockConfiguration config = operatedConfiguration({ lettered("ab"), pinnedWidgets });
        DesktopOptions options;
        // The pin must be in the configuration before the store is made. Profile 0 stays active by
        // id, so the displayed and the active profile differ.
        options.displayProfiles.insert("DP-2", JsonReader::uuidText(config.profiles.at(1).id));
        config.setDesktopOptions(options);
        AppStore &store = makeStore(config);
        store.setActiveDisplay(QStringLiteral("DP-2"));

        operation(store, ids(pinnedWidgets));

        QCOMPARE(operatedTitles(store.config().profiles.at(0).widgets), active);
        QCOMPARE(operatedTitles(store.config().profiles.at(1).widgets), pinned);
    }

    // A credential goes when the last widget with that id is removed. While another profile still
    // holds the id, it has to stay.
    void removeDeletesCredentialsOfTheLastHolder_data()
    {
        QTest::addColumn<bool>("heldElsewhere");
        QTest::addColumn<bool>("credentialsKept");

        QTest::newRow("only holder") << false << false;
        QTest::newRow("id also in another profile") << true << true;
    }

    void removeDeletesCredentialsOfTheLastHolder()
    {
        QFETCH(bool, heldElsewhere);
        QFETCH(bool, credentialsKept);

        const DockWidget service
            = widget("codexUsage", "s", { { "endpoint", "https://api.example.com/v1" } });
        // Same kind and endpoint as the removed widget, so the deletion must not take every
        // credential stored for that endpoint.
        const DockWidget neighbour
            = widget("codexUsage", "n", { { "endpoint", "https://api.example.com/v1" } });
        QList<DockWidget> other { widget("cpu", "o") };
        if (heldElsewhere) {
            // The identical widget, id included, in a second profile.
            other.append(service);
        }
        AppStore &store = makeStore(operatedConfiguration({ { service, neighbour }, other }));
        // Waiting for each save ensures that both secrets are stored before the removal starts.
        QCoro::waitFor(store.keychain().save("secret", Keychain::account(service)));
        QCoro::waitFor(store.keychain().save("other", Keychain::account(neighbour)));

        store.remove(service.id);

        QCOMPARE(operatedTitles(store.widgets()), "n");
        // The removal affects just the active profile: the other one still reads "os" when it
        // holds the widget too.
        QCOMPARE(operatedTitles(store.config().profiles.at(1).widgets), heldElsewhere ? "os" : "o");
        QCOMPARE(QCoro::waitFor(store.keychain().read(Keychain::account(service))).has_value(),
                 credentialsKept);
        QCOMPARE(QCoro::waitFor(store.keychain().read(Keychain::account(neighbour))),
                 std::optional<QString>("other"));
        QVERIFY(!store.error());
    }

    // Removal drops both the remote value and the retry time, whereas an update keeps the value on
    // show.
    void removeClearsRemoteState()
    {
        const DockWidget weather = widget("weatherCurrent", "w", { { "city", "Oslo" } });
        AppStore &store = makeStore(operatedConfiguration({ { weather } }));
        store.refresh(weather);
        QTRY_VERIFY(store.retryAt(weather.id).has_value());
        // Attached once the refresh has failed, so its own notifications are not counted. The
        // single one expected is the removal's, carrying the widget's id.
        QSignalSpy remoteChanged(&store, &AppStore::remoteChanged);

        store.remove(weather.id);

        QVERIFY(!store.remote().contains(weather.id));
        QVERIFY(!store.retryAt(weather.id));
        QCOMPARE(remoteChanged.count(), 1);
        QCOMPARE(remoteChanged.at(0).at(0).value<QUuid>(), weather.id);
        QVERIFY(store.widgets().isEmpty());
    }

    // The widget leaves the configuration even if its credentials cannot be cleaned up. The
    // failure arrives later, as an error, and does not bring the widget back.
    void removeReportsACredentialFailure()
    {
        const DockWidget service = widget("codexUsage", "s");
        AppStore &store = makeStore(operatedConfiguration({ { service } }));
        // Making the listing fail is enough to trigger the report, so the removal depends on a
        // listing of the stored credentials.
        testStore().credentials.fail(MemoryCredentialStore::Operation::List, -25293);

        store.remove(service.id);

        QVERIFY(store.widgets().isEmpty());
        // The keyring answers on its own thread: the failure is told once it is in.
        QTRY_VERIFY(store.error());
        QVERIFY2(store.error()->startsWith("A stored credential could not be removed: "),
                 qPrintable(*store.error()));
        // The fixed prefix alone is not enough; some detail about the failure has to follow it.
        QVERIFY(store.error()->size() > QStringLiteral("A stored credential could not be removed: ").size());
    }

    // move() exchanges two widgets and shifts none of those between them. From "abcde", b at index
    // 1 moved by 3 trades with e at index 4, giving "aecdb". An offset that leads outside the list
    // is ignored and not clamped to its end.
    void moveExchanges_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("assigned");

        QTest::newRow("b by 3") << 1 << 3 << "aecdb" << true;
        QTest::newRow("b by 1") << 1 << 1 << "acbde" << true;
        QTest::newRow("d by -3") << 3 << -3 << "dbcae" << true;
        // A widget exchanged with itself still counts as an assignment and so emits configChanged,
        // although the order stays the same.
        QTest::newRow("by 0, an exchange with itself") << 2 << 0 << "abcde" << true;
        QTest::newRow("first by -1") << 0 << -1 << "abcde" << false;
        QTest::newRow("last by 1") << 4 << 1 << "abcde" << false;
        // Position 1 plus the largest int does not fit in an int, so the bounds check must not
        // depend on that sum. With the smallest int the target is merely far below zero.
        QTest::newRow("by the largest int") << 1 << std::numeric_limits<int>::max() << "abcde" << false;
        QTest::newRow("by the smallest int") << 1 << std::numeric_limits<int>::min() << "abcde" << false;
        // Position -1 stands for an id that no widget has.
        QTest::newRow("unknown widget") << -1 << 1 << "abcde" << false;
    }

    void moveExchanges()
    {
        QFETCH(int, position);
        QFETCH(int, offset);
        QFETCH(QString, order);
        QFETCH(bool, assigned);

        const QList<DockWidget> widgets = lettered("abcde");
        AppStore &store = makeStore(operatedConfiguration({ widgets }));
        QSignalSpy configChanged(&store, &AppStore::configChanged);

        store.move(position < 0 ? QUuid::createUuid() : widgets.at(position).id, offset);

        QCOMPARE(operatedTitles(store.widgets()), order);
        QCOMPARE(configChanged.count(), assigned ? 1 : 0);
    }

    // Positions count the displayed widgets only. In "aPbc" with P hidden these are a, b and c;
    // moving 0 to 1 gives b, a, c, which are put back into the slots around P: "bPac". With P
    // shown the same call moves a past P, giving "Pabc".
    void moveDisplayedKeepsHiddenWidgetsInPlace_data()
    {
        QTest::addColumn<bool>("showPinnedWindows");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("order");

        QTest::newRow("hidden, 0 to 1") << false << 0 << 1 << "bPac";
        QTest::newRow("hidden, 2 to 0") << false << 2 << 0 << "cPab";
        QTest::newRow("hidden, 0 to 2") << false << 0 << 2 << "bPca";
        QTest::newRow("shown, 0 to 1") << true << 0 << 1 << "Pabc";
        QTest::newRow("shown, 3 to 0") << true << 3 << 0 << "caPb";
        // Index 3 is valid in the full list of four but not among the three displayed widgets, so
        // nothing moves.
        QTest::newRow("hidden, to past the shown list") << false << 0 << 3 << "aPbc";
        // Unlike move() by 0, a move to the same position is no assignment.
        QTest::newRow("hidden, same positions") << false << 1 << 1 << "aPbc";
        QTest::newRow("negative") << false << -1 << 0 << "aPbc";
    }

    void moveDisplayedKeepsHiddenWidgetsInPlace()
    {
        QFETCH(bool, showPinnedWindows);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, order);

        QList<DockWidget> widgets = lettered("abc");
        // The pinned window goes between a and b, giving "aPbc", so a hidden widget stands amid
        // the displayed ones.
        widgets.insert(1, widget("pinnedWindow", "P"));
        DockConfiguration config = operatedConfiguration({ widgets });
        DesktopOptions options;
        options.showPinnedWindows = showPinnedWindows;
        config.setDesktopOptions(options);
        AppStore &store = makeStore(config);
        QSignalSpy configChanged(&store, &AppStore::configChanged);

        store.moveDisplayed(from, to);

        QCOMPARE(operatedTitles(store.widgets()), order);
        // The starting order also marks the rows where nothing may be assigned; in the others the
        // order changes and exactly one signal is due.
        QCOMPARE(configChanged.count(), order == "aPbc" ? 0 : 1);
    }

    // The target is the element's index in the finished list, counted after it has been taken out.
    // Moving a from 0 to 2 in "abcd" leaves "bcd" and then gives "bcad". Any index outside 0 to 3
    // returns the list unchanged.
    void reordered_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("order");

        QTest::newRow("0 to 2") << 0 << 2 << "bcad";
        QTest::newRow("3 to 1") << 3 << 1 << "adbc";
        QTest::newRow("3 to 0") << 3 << 0 << "dabc";
        QTest::newRow("0 to 3") << 0 << 3 << "bcda";
        QTest::newRow("same position") << 2 << 2 << "abcd";
        QTest::newRow("from out of range") << 4 << 0 << "abcd";
        QTest::newRow("to out of range") << 0 << 4 << "abcd";
        QTest::newRow("negative") << -1 << 2 << "abcd";
    }

    void reordered()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, order);

        const QList<QChar> letters { 'a', 'b', 'c', 'd' };
        const QList<QChar> result = Reordering::reordered(letters, from, to);
        // QList stores its elements contiguously, so the characters can be read as one string from
        // the first element on.
        QCOMPARE(QString(result.constData(), result.size()), order);
    }

    // Each operation says which widgets it changed, and whether the settings, the rows or the
    // to-dos changed, so views redraw no more than that.
    void operationsPublishWhatChanged_data()
    {
        QTest::addColumn<WidgetOperation>("operation");
        // Positions among a b c (shown) and d e (the other profile); 5 stands for a new widget.
        QTest::addColumn<QList<int>>("widgets");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<bool>("todos");

        QTest::newRow("running value") << WidgetOperation(
            [](AppStore &store, const QList<QUuid> &ids) { store.set(ids.at(0), "glasses", "2"); })
                                       << QList<int> { 0 } << false << false << false;
        // Widget c already has this value. The call still assigns the configuration, but no widget
        // differs, so none of the specific signals is sent.
        QTest::newRow("same value again") << WidgetOperation(
            [](AppStore &store, const QList<QUuid> &ids) { store.set(ids.at(2), "unit", "GB"); })
                                          << QList<int>() << false << false << false;
        // A widget outside the active profile is published as well, by its id alone. The check
        // inside the callable confirms that position 3 is indeed this widget.
        QTest::newRow("widget of the other profile")
            << WidgetOperation([](AppStore &store, const QList<QUuid> &ids) {
                   DockWidget changed = store.config().profiles.at(1).widgets.at(0);
                   changed.title = "Dee";
                   store.update(changed);
                   QCOMPARE(changed.id, ids.at(3));
               })
            << QList<int> { 3 } << false << false << false;
        // A new order changes the rows but none of the widgets themselves.
        QTest::newRow("move") << WidgetOperation(
            [](AppStore &store, const QList<QUuid> &ids) { store.move(ids.at(0), 1); })
                              << QList<int>() << false << true << false;
        // The id of a removed widget is still published, although the configuration no longer
        // holds it.
        QTest::newRow("remove") << WidgetOperation(
            [](AppStore &store, const QList<QUuid> &ids) { store.remove(ids.at(1)); })
                                << QList<int> { 1 } << false << true << false;
        QTest::newRow("add") << WidgetOperation(
            [](AppStore &store, const QList<QUuid> &) { store.add("cpu"); })
                             << QList<int> { 5 } << false << true << false;
        QTest::newRow("to-do") << WidgetOperation(
            [](AppStore &store, const QList<QUuid> &) { store.addTodo("Milk"); })
                               << QList<int>() << false << false << true;
        // Switching profiles puts other widgets on show without changing any, so rows are reported
        // and no widget ids.
        QTest::newRow("profile") << WidgetOperation([](AppStore &store, const QList<QUuid> &) {
            store.selectProfile(store.config().profiles.at(1).id);
        }) << QList<int>() << false
                                 << true << false;
        // A style change counts as a settings change and also affects the rows.
        QTest::newRow("style") << WidgetOperation([](AppStore &store, const QList<QUuid> &) {
            DockConfiguration changed = store.config();
            changed.style = "lightGlass";
            store.setConfig(changed);
        }) << QList<int>() << true
                               << true << false;
    }

    void operationsPublishWhatChanged()
    {
        QFETCH(WidgetOperation, operation);
        QFETCH(QList<int>, widgets);
        QFETCH(bool, settings);
        QFETCH(bool, rows);
        QFETCH(bool, todos);

        // Widget c starts with its unit set to GB, which is what the row that sets the same value
        // again relies on.
        const QList<DockWidget> shown { widget("cpu", "a"), widget("cpu", "b"),
                                        widget("cpu", "c", { { "unit", "GB" } }) };
        const QList<DockWidget> other = lettered("de");
        AppStore &store = makeStore(operatedConfiguration({ shown, other }));
        // Taken before the operation, so indices 0 to 4 still mean a to e after a removal, and an
        // id missing from this list must be new.
        const QList<QUuid> known = ids(shown) + ids(other);
        QSignalSpy widgetsChanged(&store, &AppStore::widgetsChanged);
        QSignalSpy settingsChanged(&store, &AppStore::settingsChanged);
        QSignalSpy rowsChanged(&store, &AppStore::rowsChanged);
        QSignalSpy todosChanged(&store, &AppStore::todosChanged);
        // An invalid spy would count nothing and let the rows that expect no signal pass
        // unnoticed.
        QVERIFY(widgetsChanged.isValid() && settingsChanged.isValid() && rowsChanged.isValid()
                && todosChanged.isValid());

        operation(store, known);

        // One operation sends its changed ids together as a single set, and sends no signal at all
        // when that set would be empty.
        QCOMPARE(widgetsChanged.count(), widgets.isEmpty() ? 0 : 1);
        if (!widgets.isEmpty()) {
            const QSet<QUuid> published = widgetsChanged.at(0).at(0).value<QSet<QUuid>>();
            QCOMPARE(published.size(), widgets.size());
            for (const int position : std::as_const(widgets)) {
                // For position 5 the set holds exactly one id, as the size check above has
                // ensured, and it must not be among the known ones. Other positions are looked up
                // directly.
                QVERIFY(position == 5 ? !known.contains(*published.cbegin())
                                      : published.contains(known.at(position)));
            }
        }
        QCOMPARE(settingsChanged.count(), settings ? 1 : 0);
        QCOMPARE(rowsChanged.count(), rows ? 1 : 0);
        QCOMPARE(todosChanged.count(), todos ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(WidgetOperationsTest)
#include "WidgetOperationsTest.moc"
