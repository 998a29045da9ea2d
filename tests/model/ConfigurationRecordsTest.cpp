/*
 * Checks the default dock configuration and the value types it is made of: fresh identities,
 * options read as numbers, layout names, error text and deep equality. Each test builds its own
 * objects and shares no state, so the tests can run in any order. A function ending in _data fills
 * a table, and Qt Test then runs the function of the same name once per row, where QFETCH picks
 * the row's values up by column name.
 */
#include "model/common/DomainError.h"
#include "model/configuration/DockConfiguration.h"

#include <QSet>
#include <QTest>

class ConfigurationRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultConfiguration()
    {
        const DockConfiguration c;
        QCOMPARE(c.schema, 1);
        // Guards the calls to first() below: QCOMPARE leaves the test when it fails, so first() is
        // not reached on an empty list.
        QCOMPARE(c.profiles.size(), 1);
        QCOMPARE(c.profiles.first().name, QStringLiteral("Everyday"));
        QVERIFY(!c.activeProfileID);
        QVERIFY(!c.desktop);
        QVERIFY(c.layout == DockLayout::fixed);
        QCOMPARE(c.display, QStringLiteral("main"));
        QCOMPARE(c.style, QStringLiteral("darkGlass"));
        QCOMPARE(c.scale, 1.0);
        QCOMPARE(c.spacing, 7.0);
        QCOMPARE(c.edgeGap, 8.0);
        QVERIFY(c.screenshotFolder.isEmpty());
        QVERIFY(c.todos.isEmpty() && c.shelf.isEmpty() && c.clipboard.isEmpty()
                && c.floatingPositions.isEmpty());
        QStringList kinds;
        for (const DockWidget &widget : c.profiles.first().widgets) {
            kinds.append(widget.kind);
            QVERIFY(widget.title.isEmpty());
            QVERIFY(widget.options.isEmpty());
        }
        // The kinds were collected in list order, so this fixes the order of the default widgets
        // as well as which ones there are.
        QCOMPARE(kinds,
                 QStringList({ "applications", "digitalClock", "analogClassicLight", "weatherCurrent", "cpu",
                               "ram", "systemQuickToggles" }));
    }

    void everyDefaultHasNewIdentities()
    {
        // Two configurations built separately, not copied from one another, because a copy would
        // carry the same identities along.
        const DockConfiguration a;
        DockConfiguration b;
        QSet<QUuid> ids;
        for (const DockConfiguration *c : std::initializer_list<const DockConfiguration *> { &a, &b }) {
            ids.insert(c->profiles.first().id);
            for (const DockWidget &widget : c->profiles.first().widgets) {
                ids.insert(widget.id);
            }
        }
        // Two configurations with one profile and seven widgets each give 2 × (1 + 7) = 16
        // identities. A set drops duplicates, so one identity used twice, within a configuration
        // or across the two, would make it 15 or less.
        QCOMPARE(ids.size(), 16);
        QVERIFY(a != b);
        // Apart from the identities the two are equal.
        b.profiles.first().id = a.profiles.first().id;
        // Pairs the widgets by position, which works because both defaults list them in the same
        // order.
        for (int i = 0; i < b.profiles.first().widgets.size(); ++i) {
            b.profiles.first().widgets[i].id = a.profiles.first().widgets.at(i).id;
        }
        QCOMPARE(a, b);
    }

    void number_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("present");
        QTest::addColumn<double>("expected");
        // This row and the next hold the same empty text and differ only in the flag: here the
        // option is left out of the map, there it is stored with nothing in it. Both must give the
        // fallback.
        QTest::newRow("missing") << QString() << false << 25.0;
        QTest::newRow("empty") << QString() << true << 25.0;
        QTest::newRow("letters") << "abc" << true << 25.0;
        // Blanks on either side are not trimmed away: the whole text is refused, so " 5" gives 25
        // and not 5.
        QTest::newRow("leading space") << " 5" << true << 25.0;
        QTest::newRow("leading tab") << "\t5" << true << 25.0;
        QTest::newRow("trailing space") << "5 " << true << 25.0;
        QTest::newRow("integer") << "5" << true << 5.0;
        QTest::newRow("fraction") << "2.5" << true << 2.5;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("negative") << "-4" << true << -4.0;
        // Hexadecimal is accepted, 0x10 being 16, so a parser limited to decimal digits would fail
        // this row.
        QTest::newRow("hexadecimal") << "0x10" << true << 16.0;
        // Words that many number parsers accept as infinity or not-a-number count as unreadable
        // here, which keeps non-finite values out of the result.
        QTest::newRow("infinity") << "inf" << true << 25.0;
        QTest::newRow("not a number") << "nan" << true << 25.0;
        QTest::newRow("comma decimal") << "2,5" << true << 25.0;
    }

    void number()
    {
        QFETCH(QString, text);
        QFETCH(bool, present);
        QFETCH(double, expected);
        DockWidget widget { QUuid::createUuid(), QStringLiteral("timer"), {}, {} };
        if (present) {
            widget.options.insert(QStringLiteral("minutes"), text);
        }
        // 25 is the fallback handed to number(). It is also the expected value of each row whose
        // text is missing or refused.
        QCOMPARE(widget.number(QStringLiteral("minutes"), 25), expected);
    }

    void desktopOptionsAccessor()
    {
        DockConfiguration c;
        // With nothing stored the accessor answers with default options, and the next check shows
        // that asking did not store them: desktop stays unset until setDesktopOptions() is called.
        QCOMPARE(c.desktopOptions(), DesktopOptions {});
        QVERIFY(!c.desktop);
        DesktopOptions options;
        options.triggerSize = 9;
        c.setDesktopOptions(options);
        QVERIFY(c.desktop);
        QCOMPARE(c.desktopOptions(), options);
    }

    void layoutNames_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("valid");
        for (const char *name :
             { "swap", "revealBottom", "fixed", "revealTop", "replace", "replaceAutoHide", "floating" }) {
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        }
        // Names match by exact case, so "Fixed" is not taken for "fixed".
        QTest::newRow("other case") << "Fixed" << false;
        QTest::newRow("position word") << "bottom" << false;
        QTest::newRow("empty") << "" << false;
    }

    void layoutNames()
    {
        QFETCH(QString, raw);
        QFETCH(bool, valid);
        const auto layout = dockLayoutFromString(raw);
        // Must come before the dereference below: if a valid name were not recognised, the test
        // ends here instead of reading an empty optional.
        QCOMPARE(layout.has_value(), valid);
        if (valid) {
            QCOMPARE(toString(*layout), raw);
        }
    }

    void layoutOrder()
    {
        // Seven layouts, as many as the valid names in layoutNames_data(); a new layout needs a
        // change in both places.
        QCOMPARE(allDockLayouts().size(), 7);
        QVERIFY(allDockLayouts().first() == DockLayout::swap);
        QVERIFY(allDockLayouts().last() == DockLayout::floating);
    }

    void domainErrorDescription()
    {
        const DomainError error = DomainError::invalid(QStringLiteral("Duplicate profile identities."));
        QCOMPARE(error.message(), QStringLiteral("Duplicate profile identities."));
        QCOMPARE(QByteArray(error.what()), QByteArray("Duplicate profile identities."));
    }

    void equality()
    {
        DockConfiguration a;
        // A second profile is needed so that there is an order to change. The swap below shows up
        // only because the two profiles differ.
        a.profiles.append(DockProfile::initial());
        DockConfiguration reordered = a;
        std::swap(reordered.profiles[0], reordered.profiles[1]);
        QVERIFY(a != reordered);

        DockConfiguration option = a;
        // The change sits three levels down, in the options of a widget of a profile, and must
        // still make the whole configurations unequal. It is made on a copy, so a stays as it was.
        option.profiles[0].widgets[0].options.insert(QStringLiteral("minutes"), QStringLiteral("5"));
        QVERIFY(a != option);

        // Maps compare as sets of pairs, whatever order they were filled in.
        DockConfiguration first = a;
        DockConfiguration second = a;
        first.profiles[0].widgets[0].options.insert(QStringLiteral("a"), QStringLiteral("1"));
        first.profiles[0].widgets[0].options.insert(QStringLiteral("b"), QStringLiteral("2"));
        second.profiles[0].widgets[0].options.insert(QStringLiteral("b"), QStringLiteral("2"));
        second.profiles[0].widgets[0].options.insert(QStringLiteral("a"), QStringLiteral("1"));
        QCOMPARE(first, second);
    }
};

// Supplies main() with a QCoreApplication and no GUI. The include after it is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(ConfigurationRecordsTest)
#include "ConfigurationRecordsTest.moc"
