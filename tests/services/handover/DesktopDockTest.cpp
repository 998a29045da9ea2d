/*
 * Checks the choice of desktop dock and the text exchanged with Plasma, without a running desktop.
 * Session signs go in as plain facts and a dock kind comes out; that kind maps to a backend name,
 * through which a recorded hand-over finds its preferences again. For Plasma, the panel listing is
 * parsed strictly and the write script is built from the same panel values, so the parser also
 * serves to read the script's literal back. The last table checks which layouts explain that there
 * is no dock to hand over.
 */
#include "services/handover/DesktopDock.h"

#include "model/shell/MenuBarSummary.h"
#include "services/handover/PlasmaDockPreferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using Kind = DesktopDock::Kind;
using Panel = PlasmaDockPreferences::Panel;

Q_DECLARE_METATYPE(Panel)

class DesktopDockTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choosesTheDockOfTheRunningDesktop_data()
    {
        QTest::addColumn<QString>("desktop");
        // Which signs the session shows: g schema installed, G gnome-shell, P plasmashell, X panel.
        QTest::addColumn<QString>("signs");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("Ubuntu's GNOME with its dock") << "ubuntu:GNOME"
                                                      << "g" << Kind::gnome;
        QTest::newRow("GNOME Classic") << "GNOME-Classic:GNOME"
                                       << "g" << Kind::gnome;
        // The session is named GNOME and the shell runs, but without the dock's schema there are
        // no settings to change, so the answer is none.
        QTest::newRow("GNOME without a dock extension") << "GNOME"
                                                        << "G" << Kind::none;
        QTest::newRow("Plasma") << "KDE"
                                << "" << Kind::plasma;
        QTest::newRow("names in other case") << "kde"
                                             << "" << Kind::plasma;
        // A named desktop settles the choice, so a schema left installed by GNOME does not draw an
        // Xfce session to GNOME's dock.
        QTest::newRow("Xfce, with the GNOME dock's schema about") << "XFCE"
                                                                  << "g" << Kind::xfce;
        QTest::newRow("a desktop without a dock to reach") << "X-Cinnamon"
                                                           << "g" << Kind::none;
        QTest::newRow("unnamed, plasmashell on the bus") << ""
                                                         << "P" << Kind::plasma;
        QTest::newRow("unnamed, the Xfce panel on the bus") << ""
                                                            << "X" << Kind::xfce;
        // Without a desktop name, GNOME needs both signs, the schema and the running shell. The
        // next row has the schema alone and gives none.
        QTest::newRow("unnamed, gnome-shell with the dock") << ""
                                                            << "gG" << Kind::gnome;
        QTest::newRow("unnamed, nothing running") << ""
                                                  << "g" << Kind::none;
        QTest::newRow("the named desktop wins over the bus") << "XFCE"
                                                             << "P" << Kind::xfce;
    }
    void choosesTheDockOfTheRunningDesktop()
    {
        QFETCH(QString, desktop);
        QFETCH(QString, signs);
        QFETCH(Kind, kind);
        DesktopDock::Signs facts;
        facts.currentDesktop = desktop;
        // QString::contains is case-sensitive by default, which keeps g and G apart: "gG" sets
        // both GNOME facts, "G" only the running shell.
        facts.gnomeDockInstalled = signs.contains('g');
        facts.gnomeShellRunning = signs.contains('G');
        facts.plasmaShellRunning = signs.contains('P');
        facts.xfcePanelRunning = signs.contains('X');
        QVERIFY(DesktopDock::choose(facts) == kind);
    }

    void recordsReachTheDockTheyName()
    {
        QTemporaryDir folder;
        DesktopDockPreferences preferences(Kind::none, folder.path());
        QCOMPARE(preferences.backend(), QString("file"));
        // "file" is this object's own backend, so the lookup returns the object itself; the
        // comparison is by address.
        QCOMPARE(preferences.recorded("file"), &preferences);
        for (const QString &backend : QStringList { QStringLiteral("gnome"), QStringLiteral("plasma"), QStringLiteral("xfce") }) {
            DockPreferenceAccess *other = preferences.recorded(backend);
            QVERIFY(other);
            QCOMPARE(other->backend(), backend);
            // Asking twice gives the same object, so a backend is not represented by two separate
            // instances within one DesktopDockPreferences.
            QCOMPARE(preferences.recorded(backend), other);
            // Name to kind and back must give the same name. The optional is tested first because
            // dereferencing an empty one is undefined behaviour.
            QVERIFY(DesktopDock::kindOf(backend)
                    && DesktopDock::backendName(*DesktopDock::kindOf(backend)) == backend);
        }
        // An unknown name gives null, so callers have to check. Unlike the desktop's name, where
        // "kde" is accepted, a backend name must match in case.
        QCOMPARE(preferences.recorded("cinnamon"), nullptr);
        QCOMPARE(preferences.recorded("GNOME"), nullptr);
    }

    void readsThePanelListing_data()
    {
        QTest::addColumn<QString>("printed");
        QTest::addColumn<std::optional<QList<Panel>>>("panels");
        using Panels = std::optional<QList<Panel>>;
        // Members may come in either order and the trailing newline is accepted; the panels keep
        // the order of the listing, 12 before 3.
        QTest::newRow("two panels")
            << "[{\"id\":12,\"hiding\":\"none\"},{\"hiding\":\"autohide\",\"id\":3}]\n"
            << Panels(QList<Panel> { { 12, "none" }, { 3, "autohide" } });
        // An empty listing is a valid answer and gives an optional holding an empty list. Panels()
        // in the rows below is an optional without a value, meaning the text could not be read as
        // a listing.
        QTest::newRow("none at the bottom") << "[]\n" << Panels(QList<Panel>());
        QTest::newRow("a script error") << "ReferenceError: panels is not defined" << Panels();
        QTest::newRow("an object") << "{\"id\":1,\"hiding\":\"none\"}" << Panels();
        // A malformed panel makes the whole listing fail instead of being skipped; skipping it
        // here would give an empty list, which reads as a desktop without panels.
        QTest::newRow("id as text") << "[{\"id\":\"1\",\"hiding\":\"none\"}]" << Panels();
        QTest::newRow("fractional id") << "[{\"id\":1.5,\"hiding\":\"none\"}]" << Panels();
        QTest::newRow("negative id") << "[{\"id\":-1,\"hiding\":\"none\"}]" << Panels();
        QTest::newRow("no hiding mode") << "[{\"id\":1}]" << Panels();
        QTest::newRow("a member more")
            << "[{\"id\":1,\"hiding\":\"none\",\"location\":\"bottom\"}]" << Panels();
    }
    void readsThePanelListing()
    {
        QFETCH(QString, printed);
        QFETCH(std::optional<QList<Panel>>, panels);
        QCOMPARE(PlasmaDockPreferences::parsePanels(printed), panels);
    }

    // Whatever the modes hold, the script's code stays the same and its literal reads back as
    // the panels.
    void theWriteScriptCarriesValuesOnlyAsJson()
    {
        const QList<Panel> plain { { 1, "none" } };
        // The first mode tries to close the string, object and array, run a statement and comment
        // out the rest. The second holds U+2028, which older JavaScript treats as a line end
        // inside a string literal, as well as a newline and a closing script tag.
        const QList<Panel> hostile { { 1, "\"}];print(1);//" },
                                     { 2, QString("a") + QChar(0x2028) + "b\n</script>" } };
        const auto split = [](const QString &script) {
            // "var wanted = " is 13 characters long, so the literal starts at index 13 and ends
            // before the first ";\n". For "var wanted = [];\n" the end is 15 and mid(13, 2) gives
            // "[]". A newline inside a mode does not end it early, because JSON writes it as an
            // escape.
            const qsizetype end = script.indexOf(";\n");
            return std::pair { script.mid(13, end - 13), script.mid(end) };
        };
        const auto [plainLiteral, plainCode] = split(PlasmaDockPreferences::writeScript(plain));
        const auto [hostileLiteral, hostileCode] = split(PlasmaDockPreferences::writeScript(hostile));
        QVERIFY(PlasmaDockPreferences::writeScript(hostile).startsWith("var wanted = "));
        QCOMPARE(hostileCode, plainCode);
        // The raw character must be gone from the literal, while the comparison below requires it
        // in the parsed value: it has to be escaped, not dropped.
        QVERIFY(!hostileLiteral.contains(QChar(0x2028)));
        QCOMPARE(PlasmaDockPreferences::parsePanels(hostileLiteral), std::optional(hostile));
        QCOMPARE(PlasmaDockPreferences::parsePanels(plainLiteral), std::optional(plain));
    }

    void theHandOverLayoutsSayWhenThereIsNoDesktopDock_data()
    {
        QTest::addColumn<DockLayout>("layout");
        QTest::addColumn<bool>("handsOver");
        // The rows come from the full list of layouts, so a newly added one is tested as not
        // handing over until it is named in this condition.
        for (const DockLayout layout : allDockLayouts()) {
            QTest::newRow(qPrintable(toString(layout)))
                << layout
                << (layout == DockLayout::swap || layout == DockLayout::replace
                    || layout == DockLayout::replaceAutoHide);
        }
    }
    void theHandOverLayoutsSayWhenThereIsNoDesktopDock()
    {
        QFETCH(DockLayout, layout);
        QFETCH(bool, handsOver);
        // The second argument says whether there is a desktop dock. With one, no layout gets a
        // note; without one, only the layouts that hand over do.
        QCOMPARE(handOverNote(layout, true), std::nullopt);
        QCOMPARE(handOverNote(layout, false),
                 handsOver ? std::optional<QString>("There is no desktop dock here to hand over.")
                           : std::nullopt);
    }
};

QTEST_GUILESS_MAIN(DesktopDockTest)
#include "DesktopDockTest.moc"
