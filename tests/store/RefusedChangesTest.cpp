/*
 * Applies single changes to an AppStore and compares its error, its configuration and the timers
 * pending on a manual clock with what is expected. Refused changes are stored in the data rows as
 * callables and run once the store exists. A pending timer would mean that a save had been
 * scheduled, so a count of zero shows the change never got that far. Updates of unheld widgets
 * must end just as quietly, but without an error.
 */
#include "support/TestStore.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>

using RefusedChange = std::function<void(AppStore &)>;
// Registers the callable as a meta type so that it can be a test data column. This has to stand
// outside any namespace and before the first addColumn or QFETCH that uses it.
Q_DECLARE_METATYPE(RefusedChange)

// Operations whose result no save could write are refused with validation's message and change
// nothing.
class RefusedChangesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refused_data()
    {
        QTest::addColumn<RefusedChange>("operation");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown kind by add") << RefusedChange([](AppStore &s) { s.add("teleporter"); })
                                             << "Invalid widget identity or type: teleporter";
        QTest::newRow("unknown kind by addWidget") << RefusedChange([](AppStore &s) {
            s.addWidget(DockWidget { QUuid::createUuid(), "teleporter", {}, {} });
        }) << "Invalid widget identity or type: teleporter";
        // The callables take the first widget of the active profile, so the store from create()
        // must start with at least one.
        QTest::newRow("negative minutes")
            << RefusedChange([](AppStore &s) { s.set(s.widgets().first().id, "minutes", "-5"); })
            << "Invalid numeric value for minutes.";
        QTest::newRow("credential option")
            << RefusedChange([](AppStore &s) { s.set(s.widgets().first().id, "token", "x"); })
            << "Credentials belong in the keyring, not configuration.";
    }

    void refused()
    {
        QFETCH(RefusedChange, operation);
        QFETCH(QString, message);
        TestStore t;
        AppStore &store = t.create();
        const DockConfiguration before = store.config();
        operation(store);
        QCOMPARE(store.error(), message);
        QCOMPARE(store.config(), before);
        QCOMPARE(t.clock.pendingCount(), 0); // nothing to save
    }

    // A widget that no profile holds is nobody's: updating it is no change and no error, also
    // when it would not validate.
    void updateOfAWidgetNobodyHoldsDoesNothing_data()
    {
        QTest::addColumn<DockWidget>("widget");
        QTest::newRow("valid") << DockWidget { QUuid::createUuid(), "timer", "T", {} };
        // The same kind is an error when added. Here it is not, so the search for a holder has to
        // come before validation.
        QTest::newRow("unknown kind") << DockWidget { QUuid::createUuid(), "teleporter", {}, {} };
        QTest::newRow("credential option")
            << DockWidget { QUuid::createUuid(), "timer", {}, { { "token", "x" } } };
    }

    void updateOfAWidgetNobodyHoldsDoesNothing()
    {
        QFETCH(DockWidget, widget);
        TestStore t;
        AppStore &store = t.create();
        const DockConfiguration before = store.config();
        QSignalSpy changed(&store, &AppStore::configChanged);
        // Watched as well as error(), since an error set and cleared again would leave error()
        // empty.
        QSignalSpy errors(&store, &AppStore::errorChanged);
        store.update(widget);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(errors.count(), 0);
        QVERIFY(!store.error());
        QCOMPARE(store.config(), before);
        QCOMPARE(t.clock.pendingCount(), 0);
    }

    // The counterpart to the refusals: "5" passes where "-5" does not, and a name with outer
    // spaces is accepted and stored unchanged.
    void validChangesStillPass()
    {
        TestStore t;
        AppStore &store = t.create();
        store.set(store.widgets().first().id, "minutes", "5");
        store.add("timer");
        store.newProfile(" Work ", false);
        QVERIFY(!store.error());
        QCOMPARE(store.config().profiles.last().name, QStringLiteral(" Work "));
    }
};

QTEST_GUILESS_MAIN(RefusedChangesTest)
#include "RefusedChangesTest.moc"
