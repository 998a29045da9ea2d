/*
 * Checks what DockConfiguration::validate refuses and what it quietly puts right. Rows of
 * messages_data carry a function that spoils a default configuration and the message expected for
 * it, with an empty text meaning that validation passes. Finite display sizes and delays outside
 * their range are clamped and overlong lists are cut, while broken identities, credentials and
 * numbers that are not finite throw a DomainError. Since validate changes the configuration it is
 * called on, the tests build a new one for each run and read the repaired values from it
 * afterwards.
 */
#include "model/common/DomainError.h"
#include "model/configuration/DockConfiguration.h"
#include "support/MetaTypes.h"

#include <QTest>
#include <functional>
#include <limits>

using Change = std::function<void(DockConfiguration &)>;

namespace {

// The fresh id matters: validation refuses a widget id that occurs twice, so rows that add many
// widgets would otherwise fail for that reason.
DockWidget validatedWidget(const QString &kind, QMap<QString, QString> options = {})
{
    return DockWidget { QUuid::createUuid(), kind, {}, std::move(options) };
}

// Returns a change that sets one option on the first widget of the first profile. It relies on the
// default configuration having both, and captures by value because it runs later, in messages(),
// when the arguments are gone.
Change option(const QString &key, const QString &value)
{
    return [=](DockConfiguration &c) { c.profiles[0].widgets[0].options.insert(key, value); };
}

// The message validation throws, or an empty text when it passes.
QString failure(DockConfiguration &c)
{
    try {
        c.validate();
    } catch (const DomainError &error) {
        return error.message();
    }
    return {};
}

} // namespace

class ValidationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messages_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("message");
        const QString count = "Unsupported configuration or invalid profile count.";
        const QString profile = "Invalid profile name or too many widgets.";
        const QString minutes = "Invalid numeric value for minutes.";
        const QString credentials = "Credentials belong in the keyring, not configuration.";
        const QString nan = QString::number(std::numeric_limits<double>::quiet_NaN());

        // The lambda is wrapped in Change because a row value must have exactly the type of its
        // column; a bare lambda has a type of its own.
        QTest::newRow("schema 2") << Change([](DockConfiguration &c) { c.schema = 2; }) << count;
        QTest::newRow("no profiles") << Change([](DockConfiguration &c) { c.profiles.clear(); }) << count;
        QTest::newRow("21 profiles") << Change([](DockConfiguration &c) {
            c.profiles.clear();
            for (int i = 0; i < 21; ++i) {
                c.profiles.append(DockProfile { QUuid::createUuid(), "P", {} });
            }
        }) << count;
        // Between 1 and 20 profiles are allowed. The ids are new, so the duplicate check does not
        // interfere with the count.
        QTest::newRow("20 profiles") << Change([](DockConfiguration &c) {
            c.profiles.clear();
            for (int i = 0; i < 20; ++i) {
                c.profiles.append(DockProfile { QUuid::createUuid(), "P", {} });
            }
        }) << QString();
        QTest::newRow("duplicate profile ids") << Change([](DockConfiguration &c) {
            c.profiles.append(DockProfile { c.profiles[0].id, "Other", {} });
        }) << "Duplicate profile identities.";
        // A name must hold something other than white space; spaces around a real name are
        // accepted.
        QTest::newRow("name of spaces")
            << Change([](DockConfiguration &c) { c.profiles[0].name = "   "; }) << profile;
        QTest::newRow("name of a newline")
            << Change([](DockConfiguration &c) { c.profiles[0].name = "\n"; }) << profile;
        QTest::newRow("name with spaces around")
            << Change([](DockConfiguration &c) { c.profiles[0].name = " Work "; }) << QString();
        // Fills up whatever the default profile already holds. 150 widgets is the last allowed
        // number and 151 the first refused.
        QTest::newRow("150 widgets") << Change([](DockConfiguration &c) {
            while (c.profiles[0].widgets.size() < 150) {
                c.profiles[0].widgets.append(validatedWidget("cpu"));
            }
        }) << QString();
        QTest::newRow("151 widgets") << Change([](DockConfiguration &c) {
            while (c.profiles[0].widgets.size() < 151) {
                c.profiles[0].widgets.append(validatedWidget("cpu"));
            }
        }) << profile;
        // Widget ids must be unique across profiles, not only within one. The copy keeps its id
        // but changes its kind to "ram", so the message shows that the second occurrence is the
        // one reported.
        QTest::newRow("widget id in two profiles") << Change([](DockConfiguration &c) {
            DockWidget copy = c.profiles[0].widgets[1];
            copy.kind = "ram";
            c.profiles.append(DockProfile { QUuid::createUuid(), "Second", { copy } });
        }) << "Invalid widget identity or type: ram";
        QTest::newRow("unknown kind") << Change([](DockConfiguration &c) {
            c.profiles[0].widgets.append(validatedWidget("teleporter"));
        }) << "Invalid widget identity or type: teleporter";
        // Kinds are case-sensitive: "CPU" is unknown although "cpu" is valid.
        QTest::newRow("kind in other case")
            << Change([](DockConfiguration &c) { c.profiles[0].widgets.append(validatedWidget("CPU")); })
            << "Invalid widget identity or type: CPU";
        // The key alone decides, so even an empty password is refused. The key is compared to the
        // letter, which is why "Password" passes below.
        QTest::newRow("empty password") << option("password", "") << credentials;
        QTest::newRow("token") << option("token", "abc") << credentials;
        QTest::newRow("apiKey") << option("apiKey", "abc") << credentials;
        QTest::newRow("secret") << option("secret", "abc") << credentials;
        QTest::newRow("password in other case") << option("Password", "abc") << QString();
        // An empty value passes as no value. Otherwise the text must be a finite number from 0 up
        // to, but not including, 1e12, without spaces around it.
        QTest::newRow("empty minutes") << option("minutes", "") << QString();
        QTest::newRow("minutes zero") << option("minutes", "0") << QString();
        QTest::newRow("minutes just below limit") << option("minutes", "999999999999") << QString();
        QTest::newRow("minutes at limit") << option("minutes", "1e12") << minutes;
        QTest::newRow("minutes letters") << option("minutes", "ten") << minutes;
        QTest::newRow("minutes negative") << option("minutes", "-1") << minutes;
        QTest::newRow("minutes leading space") << option("minutes", " 5") << minutes;
        QTest::newRow("minutes trailing space") << option("minutes", "5 ") << minutes;
        QTest::newRow("minutes infinite") << option("minutes", "inf") << minutes;
        QTest::newRow("minutes not a number") << option("minutes", "nan") << minutes;
        QTest::newRow("glasses bad") << option("glasses", "x") << "Invalid numeric value for glasses.";
        // Both options are bad, and minutes is reported. Neither the order of insertion nor the
        // sorted order of the map would put it first, so validation checks the keys in an order of
        // its own.
        QTest::newRow("minutes named before goal") << Change([](DockConfiguration &c) {
            c.profiles[0].widgets[0].options.insert("goal", "x");
            c.profiles[0].widgets[0].options.insert("minutes", "x");
        }) << minutes;
        // Infinity is refused, while a finite scale that is too large is clamped, as repairs()
        // shows with 3. The same split holds for the delays: negative infinity throws, -1 becomes
        // 0.
        QTest::newRow("scale infinite")
            << Change([](DockConfiguration &c) { c.scale = qInf(); }) << "Invalid display dimensions.";
        QTest::newRow("edge gap not a number")
            << Change([](DockConfiguration &c) { c.edgeGap = qQNaN(); }) << "Invalid display dimensions.";
        QTest::newRow("reveal delay infinite") << Change([](DockConfiguration &c) {
            DesktopOptions o;
            o.revealHideDelay = -qInf();
            c.setDesktopOptions(o);
        }) << "Invalid edge reveal timing.";
        // A saved position is a pair, so one number or three are refused. A coordinate of
        // 10,000,000 is already too far, and -9,999,999 shows that negative ones are allowed.
        QTest::newRow("floating position of one number")
            << Change([](DockConfiguration &c) { c.floatingPositions.insert("1", { 5 }); })
            << "Invalid saved dock position.";
        QTest::newRow("floating position of three numbers") << Change([](DockConfiguration &c) {
            c.floatingPositions.insert("1", { 5, 6, 7 });
        }) << "Invalid saved dock position.";
        QTest::newRow("floating position too far") << Change([](DockConfiguration &c) {
            c.floatingPositions.insert("1", { 10'000'000, 0 });
        }) << "Invalid saved dock position.";
        QTest::newRow("floating position just inside") << Change([](DockConfiguration &c) {
            c.floatingPositions.insert("1", { -9'999'999, 5 });
        }) << QString();
    }

    void messages()
    {
        QFETCH(Change, change);
        QFETCH(QString, message);
        DockConfiguration c;
        change(c);
        // A passing row expects QString(), which compares equal to the empty text that failure()
        // returns.
        QCOMPARE(failure(c), message);
    }

    void repairs()
    {
        DockConfiguration c;
        const QUuid firstProfile = c.profiles[0].id;
        c.activeProfileID = QUuid::createUuid(); // a deleted profile
        c.scale = 3;
        c.spacing = -4;
        c.edgeGap = 500;
        // 31 entries, "0" to "30", for a limit of 30. The cut removes from the end: "29" stays
        // last and "30" is gone. The shelf does the same at 500.
        for (int i = 0; i < 31; ++i) {
            c.clipboard.append(QString::number(i));
        }
        for (int i = 0; i < 501; ++i) {
            c.shelf.append(QString::number(i));
        }
        // A notesLatest widget that carries text of its own becomes a scratchNote and keeps the
        // text; the next one has an empty text and keeps its kind.
        c.profiles[0].widgets.append(validatedWidget("notesLatest", { { "text", "shopping" } }));
        c.profiles[0].widgets.append(validatedWidget("notesLatest", { { "text", "" } }));
        c.validate();

        // The random id matches no profile, so the first profile becomes the active one.
        QCOMPARE(c.activeProfileID, firstProfile);
        QCOMPARE(c.activeIndex(), 0);
        // Clamped to the nearest end: 3 to 1.6, -4 to 0 and 500 to 180.
        QCOMPARE(c.scale, 1.6);
        QCOMPARE(c.spacing, 0.0);
        QCOMPARE(c.edgeGap, 180.0);
        QCOMPARE(c.clipboard.size(), 30);
        QCOMPARE(c.clipboard.last(), QStringLiteral("29"));
        QCOMPARE(c.shelf.size(), 500);
        QCOMPARE(c.shelf.last(), QStringLiteral("499"));
        const QList<DockWidget> &widgets = c.profiles[0].widgets;
        QCOMPARE(widgets.at(widgets.size() - 2).kind, QStringLiteral("scratchNote"));
        QCOMPARE(widgets.at(widgets.size() - 2).options.value("text"), QStringLiteral("shopping"));
        QCOMPARE(widgets.last().kind, QStringLiteral("notesLatest"));
        // Desktop options were not set before, so validation fills them with the defaults. The
        // check comes first because reading an empty optional on the next line would be undefined
        // behaviour.
        QVERIFY(c.desktop);
        QCOMPARE(*c.desktop, DesktopOptions {});

        // A second run must change nothing. If a repair gave a value that the next run repairs
        // again, the configuration would drift each time it is validated.
        const DockConfiguration once = c;
        c.validate();
        QCOMPARE(c, once);
    }

    void clamps_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("showDelay");
        QTest::addColumn<double>("hideDelay");
        QTest::addColumn<double>("trigger");
        QTest::addColumn<double>("expectedScale");
        QTest::addColumn<double>("expectedShow");
        QTest::addColumn<double>("expectedHide");
        QTest::addColumn<double>("expectedTrigger");
        // The first four values go in, the last four come out in the same order. The ranges are
        // 0.5 to 1.6 for the scale, 0 to 3 and 0 to 5 for the delays, and 1 to 30 for the trigger
        // size.
        QTest::newRow("above") << 3.0 << 10.0 << 9.0 << 100.0 << 1.6 << 3.0 << 5.0 << 30.0;
        QTest::newRow("below") << 0.1 << -1.0 << -1.0 << 0.0 << 0.5 << 0.0 << 0.0 << 1.0;
        QTest::newRow("inside") << 1.2 << 0.5 << 1.0 << 5.0 << 1.2 << 0.5 << 1.0 << 5.0;
    }

    void clamps()
    {
        QFETCH(double, scale);
        QFETCH(double, showDelay);
        QFETCH(double, hideDelay);
        QFETCH(double, trigger);
        DockConfiguration c;
        c.scale = scale;
        // The options are filled in apart and handed over whole, because the configuration may not
        // hold any yet.
        DesktopOptions o;
        o.revealShowDelay = showDelay;
        o.revealHideDelay = hideDelay;
        o.triggerSize = trigger;
        c.setDesktopOptions(o);
        c.validate();
        // QTEST fetches the expected value from the column named here, so those four columns need
        // no QFETCH.
        QTEST(c.scale, "expectedScale");
        QTEST(c.desktop->revealShowDelay, "expectedShow");
        QTEST(c.desktop->revealHideDelay, "expectedHide");
        QTEST(c.desktop->triggerSize, "expectedTrigger");
    }

    void weatherUnit_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("fahrenheit");
        QTest::addColumn<bool>("expected");
        // Without a unit of its own the configuration follows the older switch; a stored "celsius"
        // or "fahrenheit" goes against the switch in the two rows after these.
        QTest::newRow("absent, switch on") << QString() << false << true << true;
        QTest::newRow("absent, switch off") << QString() << false << false << false;
        QTest::newRow("celsius") << "celsius" << true << true << false;
        QTest::newRow("fahrenheit") << "fahrenheit" << true << false << true;
        // "Celsius" is not recognised as celsius, which would give false here.
        QTest::newRow("capitalised is other text") << "Celsius" << true << true << true;
    }

    void weatherUnit()
    {
        QFETCH(QString, unit);
        QFETCH(bool, present);
        QFETCH(bool, fahrenheit);
        QFETCH(bool, expected);
        DockConfiguration c;
        c.fahrenheit = fahrenheit;
        // An absent unit is left unassigned; assigning the empty text would make it a present one.
        if (present) {
            c.temperatureUnit = unit;
        }
        QCOMPARE(c.weatherUsesFahrenheit(), expected);
    }

    void activeIndex()
    {
        DockConfiguration c;
        c.profiles.append(DockProfile { QUuid::createUuid(), "Work", {} });
        // Appending a second profile does not move the active one.
        QCOMPARE(c.activeIndex(), 0);
        c.activeProfileID = c.profiles[1].id;
        QCOMPARE(c.activeIndex(), 1);
        c.profiles.clear();
        // Without profiles the answer is still 0, so it is no proof that an entry exists; check
        // the list before using it as an index.
        QCOMPARE(c.activeIndex(), 0);
    }
};

QTEST_GUILESS_MAIN(ValidationTest)
#include "ValidationTest.moc"
