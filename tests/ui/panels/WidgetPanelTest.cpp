/*
 * Opens widget panels over a test store and checks what they show, how they follow the store and
 * the clock, and what their buttons do. A DockWidget comes either from store.add, so that the
 * store holds it, or from widgetOf, which leaves it outside and makes the panel use the copy it is
 * handed. Tests that change a widget while its panel is open need the first way, because update,
 * set and remove act on what the store holds. The TestStore is declared before the panel in each
 * test, so the panel is destroyed first, while its store still exists.
 */
#include "ui/panels/WidgetPanel.h"

#include "model/catalog/Catalog.h"
#include "model/configuration/WidgetOption.h"
#include "model/diagnostics/ProbeCounters.h"
#include "support/EmptyRoom.h"
#include "support/InkColumns.h"
#include "support/NoDesktopOpener.h"
#include "support/TestStore.h"
#include "ui/panels/PanelDispatch.h"
#include "ui/panels/sections/HintSection.h"
#include "ui/panels/sections/IntegrationSection.h"
#include "ui/panels/sections/NotesSection.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/panels/sections/WebBrowser.h"
#include "ui/tiles/host/WidgetTileContent.h"
#include "ui/tiles/studio/StudioPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {

// Looks at direct children only, which keeps labels nested in the section out. The answer depends
// on the panel's child order: a label placed ahead of the title would be returned instead.
QString titleOf(const WidgetPanel &panel)
{
    // The header's title is the first label of the panel's own children.
    for (QLabel *label : panel.findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        return label->text();
    }
    // A panel without such a label gives an empty string, so a comparison with a name fails
    // instead of crashing.
    return {};
}

// Gives each widget a fresh id and no options. An empty title lets the panel fall back to the
// catalog's name for the kind.
DockWidget widgetOf(const QString &kind, const QString &title = {})
{
    return DockWidget { QUuid::createUuid(), kind, title, {} };
}

} // namespace

// Qt Test runs the private slots in turn. A slot ending in _data is not a test itself: it fills
// the table for its namesake, which then runs once per row.
class WidgetPanelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyFamilyReachesItsRow();
    void fitsItsFrameForEveryKind();
    void iconButtonsSayWhatTheyDo();
    void nothingTakesRoomItDoesNotFill();
    void symbolsAreOfTheSurroundingTextsSize_data();
    void symbolsAreOfTheSurroundingTextsSize();
    void findsTheWidget();
    void followsTheStore();
    void integrationSwitchesBetweenMeetingAndDetails();
    void settingsButtonAsksForTheEditor();
    void aLongNameStopsBeforeTheSettingsButton();
    void studioWidgetsShowTheirLinks_data();
    void studioWidgetsShowTheirLinks();
    void countsEvaluationsOnlyWhileCounting();
    void tilesShowTheFrozenDate_data();
    void tilesShowTheFrozenDate();
    void datesFollowTheClockBeingSet_data();
    void datesFollowTheClockBeingSet();
    void linksTheDesktopCannotOpenAreTold_data();
    void linksTheDesktopCannotOpenAreTold();
};

void WidgetPanelTest::everyFamilyReachesItsRow()
{
    // A set, because several definitions may share a family and each needs checking only once.
    QSet<QString> families;
    for (const WidgetDefinition &definition : Catalog::items()) {
        families.insert(definition.family);
    }
    for (const QString &family : std::as_const(families)) {
        const QString row = PanelDispatch::row(family);
        // These two have no row of their own and share the fallback that unknown names also get.
        if (family == "separator"_L1 || family == "space"_L1) {
            QCOMPARE(row, u"other"_s);
        } else if (family == "mail"_L1 || family == "contacts"_L1) {
            // Mail and contacts are shown by the notes row, so the row's name differs from the
            // family's.
            QCOMPARE(row, u"nativeNotes"_s);
        } else {
            // Checking the list as well as the row tells a family that was left out of the list
            // from one that is routed wrongly.
            QVERIFY2(PanelDispatch::families().contains(family), qPrintable(family));
            QCOMPARE(row, family);
        }
    }
    // Exact text: another case is another family.
    QCOMPARE(PanelDispatch::row(u"Clock"_s), u"other"_s);
    // Pins the size of the list: adding or removing a family there means changing this number too.
    QCOMPARE(PanelDispatch::families().size(), 42);
}

// The width is the same for every kind, while the height may vary between two limits, both of them
// allowed.
void WidgetPanelTest::fitsItsFrameForEveryKind()
{
    TestStore t;
    AppStore &store = t.create();
    for (const WidgetDefinition &definition : Catalog::items()) {
        const DockWidget widget = widgetOf(definition.id);
        WidgetPanel panel(widget.id, store, widget);
        panel.show();
        // Lets layout requests posted by show() run, so that the sizes measured below are settled
        // ones.
        QCoreApplication::processEvents();
        // One loop covers the whole catalog, so the message has to name the kind that failed.
        QVERIFY2(panel.content(), qPrintable(definition.id));
        QCOMPARE(panel.width(), int(WidgetPanel::panelWidth));
        QVERIFY2(panel.height() >= WidgetPanel::minimumHeight && panel.height() <= WidgetPanel::maximumHeight,
                 qPrintable(definition.id + u": "_s + QString::number(panel.height())));
        // The content fits without being squeezed below what it needs.
        QVERIFY2(panel.layout()->minimumSize().height() <= WidgetPanel::maximumHeight,
                 qPrintable(definition.id));
        // The widget was made without a title, so the header must show the catalog's name.
        QCOMPARE(titleOf(panel), definition.name);
    }
}

// A button that shows only a symbol names itself to the pointer and to assistive technology.
void WidgetPanelTest::iconButtonsSayWhatTheyDo()
{
    TestStore t;
    AppStore &store = t.create();
    for (const WidgetDefinition &definition : Catalog::items()) {
        const DockWidget widget = widgetOf(definition.id);
        WidgetPanel panel(widget.id, store, widget);
        panel.show();
        QCoreApplication::processEvents();
        // This search goes through all levels, so it covers the header's buttons and those inside
        // the section.
        for (const QAbstractButton *button : panel.findChildren<QAbstractButton *>()) {
            // A disabled button that never takes the focus is a picture, not a control.
            const bool picture = !button->isEnabled() && button->focusPolicy() == Qt::NoFocus;
            if (!button->isVisible() || picture || !button->text().isEmpty()) {
                continue;
            }
            // Reads as kind, accessible name and class. If the accessible name is the missing
            // part, the kind and class still point to the button.
            const QString where = definition.id + u": "_s + button->accessibleName() + u'/'
                + button->metaObject()->className();
            QVERIFY2(!button->toolTip().isEmpty(), qPrintable(where));
            QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(where));
        }
    }
}

// No panel, as it first opens, keeps room or spacing for something it does not show: an empty
// list or an empty container takes none.
void WidgetPanelTest::nothingTakesRoomItDoesNotFill()
{
    TestStore t;
    AppStore &store = t.create();
    // Findings are gathered over the whole catalog and reported together, so one run lists every
    // place and not just the first.
    QStringList found;
    for (const WidgetDefinition &definition : Catalog::items()) {
        const DockWidget widget = widgetOf(definition.id);
        WidgetPanel panel(widget.id, store, widget);
        panel.show();
        QCoreApplication::processEvents();
        for (const QString &place : EmptyRoom::of(panel)) {
            found.append(definition.id + u": "_s + place);
        }
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

// The first row needs no option. The second gives the workflow one step, since the remove button
// belongs to a step.
void WidgetPanelTest::symbolsAreOfTheSurroundingTextsSize_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("symbol");
    QTest::newRow("the header's settings button") << u"calculator"_s << QString() << u"slider.horizontal.3"_s;
    QTest::newRow("a workflow step's remove button")
        << u"workflow"_s << u"/usr/bin/true"_s << u"minus.circle"_s;
}

// A symbol button given no size of its own draws its symbol as large as the panel's 13-point text.
void WidgetPanelTest::symbolsAreOfTheSurroundingTextsSize()
{
    QFETCH(QString, kind);
    QFETCH(QString, option);
    QFETCH(QString, symbol);
    TestStore t;
    AppStore &store = t.create();
    store.add(kind);
    DockWidget widget = store.widgets().constLast();
    // The widget is a copy of the stored one, so the inserted step reaches the store only through
    // update().
    if (!option.isEmpty()) {
        widget.options.insert(WidgetOption::steps, option);
        store.update(widget);
    }
    WidgetPanel panel(widget.id, store, widget);
    panel.show();
    QCoreApplication::processEvents();
    SymbolButton *button = nullptr;
    for (SymbolButton *each : panel.findChildren<SymbolButton *>()) {
        // The symbol picks the button out. A hidden button with the same symbol is passed over, as
        // there is nothing drawn to measure.
        if (each->symbol() == symbol && each->isVisible()) {
            button = each;
        }
    }
    QVERIFY(button);
    const QSize drawn = inkBounds(*button).size();
    const QSize wanted = symbolInk(symbol, 13);
    // Width and height may each be off by one pixel for rounding. With 12 x 10 wanted, 13 x 9
    // passes and 14 x 10 fails.
    QVERIFY2(std::abs(drawn.width() - wanted.width()) <= 1 && std::abs(drawn.height() - wanted.height()) <= 1,
             qPrintable(u"%1 x %2 drawn, %3 x %4 for 13 points"_s.arg(drawn.width())
                            .arg(drawn.height())
                            .arg(wanted.width())
                            .arg(wanted.height())));
}

// Walks through the panel's order of look-up: the stored widget, then the copy it was opened with,
// then a placeholder.
void WidgetPanelTest::findsTheWidget()
{
    TestStore t;
    AppStore &store = t.create();
    store.add(u"scratchNote"_s);
    const DockWidget stored = store.widgets().constLast();

    // The stored widget wins over the copy the panel was opened with.
    DockWidget opened = stored;
    // Only the local copy is renamed, so the title tells which of the two the panel used.
    opened.title = u"Old title"_s;
    WidgetPanel current(stored.id, store, opened);
    QCOMPARE(current.widget(), stored);

    // Gone from the active profile: the copy it was opened with.
    store.remove(stored.id);
    // No events are processed after the removal, so both the look-up and the title must be right
    // as soon as remove() returns.
    QCOMPARE(current.widget(), opened);
    QCOMPARE(titleOf(current), u"Old title"_s);

    // Neither: the Notes placeholder, the same one on every look-up.
    WidgetPanel lost(QUuid::createUuid(), store, std::nullopt);
    QCOMPARE(lost.widget().kind, u"notesLatest"_s);
    // Two calls are compared on purpose: a placeholder built with a new id at each call would
    // differ from itself.
    QCOMPARE(lost.widget().id, lost.widget().id);
    QCOMPARE(titleOf(lost), u"Notes"_s);
    QCOMPARE(lost.section(), u"nativeNotes"_s);

    // An unknown kind is an integration; a separator only points to the settings.
    const DockWidget unknown = widgetOf(u"noSuchKind"_s);
    // This kind is not in the catalog, yet the panel still has to give it a section.
    WidgetPanel integration(unknown.id, store, unknown);
    QVERIFY(qobject_cast<IntegrationSection *>(integration.content()));
    const DockWidget separator = widgetOf(u"dockSeparator"_s);
    WidgetPanel hint(separator.id, store, separator);
    auto *hintLabel = qobject_cast<HintSection *>(hint.content());
    QVERIFY(hintLabel);
    QCOMPARE(hintLabel->text(), u"Adjust this widget from its settings."_s);
}

// A Zoom widget without an address of its own shows the meeting controls alone; giving the
// same widget an address switches its open panel to the service details, and taking the
// address away switches it back.
void WidgetPanelTest::integrationSwitchesBetweenMeetingAndDetails()
{
    TestStore t;
    AppStore &store = t.create();
    store.add(u"zoomMeeting"_s);
    const QUuid id = store.widgets().constLast().id;
    // Opened without a copy, so everything the panel knows of this widget comes from the store.
    WidgetPanel panel(id, store, std::nullopt);
    panel.show();
    auto *integration = qobject_cast<IntegrationSection *>(panel.content());
    QVERIFY(integration);
    // Lists the classes of the section's direct children that are not hidden. isHidden() asks
    // about the child itself, whereas isVisible() would also depend on its ancestors.
    const auto shown = [integration] {
        QStringList views;
        for (QWidget *child : integration->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!child->isHidden()) {
                views.append(QString::fromLatin1(child->metaObject()->className()));
            }
        }
        return views;
    };
    // Retries while the event loop runs, so a view that is swapped in a later pass still counts.
    QTRY_COMPARE(shown(), QStringList { u"ZoomMeetingPanel"_s });
    QVERIFY(integration->zoomControls());

    // An empty string and no value both mean that there is no address. The order crosses from each
    // of them to an address and back, and starts with the empty one, which must change nothing.
    const QList<std::optional<QString>> endpoints { u""_s, u"https://127.0.0.1:9/zoom"_s, std::nullopt,
                                                    u"https://127.0.0.1:9/zoom"_s, u""_s };
    for (const std::optional<QString> &endpoint : endpoints) {
        store.set(id, u"endpoint"_s, endpoint);
        // True for no value and for an empty string, false for an address. The optional is tested
        // first, because an empty one must not be dereferenced.
        const bool zoom = !endpoint || endpoint->isEmpty();
        // The section object stays the same throughout; only the view inside it changes.
        QCOMPARE(panel.content(), integration);
        QTRY_COMPARE(shown(), QStringList { zoom ? u"ZoomMeetingPanel"_s : u"ServiceDetailsSection"_s });
        // Checked after the retrying comparison above, once the switch has happened.
        QCOMPARE(integration->zoomControls(), zoom);
    }
}

void WidgetPanelTest::followsTheStore()
{
    TestStore t;
    AppStore &store = t.create();
    store.add(u"scratchNote"_s);
    const DockWidget note = store.widgets().constLast();
    WidgetPanel panel(note.id, store, note);
    QWidget *section = panel.content();
    QVERIFY(qobject_cast<NotesSection *>(section));

    // Attached after the panel is built, so signals from its construction are not counted.
    QSignalSpy changed(&panel, &WidgetPanel::changed);
    DockWidget titled = note;
    titled.title = u"Groceries"_s;
    store.update(titled);
    // At least one signal is asked for, not an exact number, so a store change may announce itself
    // more than once.
    QVERIFY(changed.count() >= 1);
    QCOMPARE(titleOf(panel), u"Groceries"_s);
    // The same section keeps its state across evaluations.
    QCOMPARE(panel.content(), section);

    // A cleared title shows the catalog's name again.
    store.update(note);
    QCOMPARE(titleOf(panel), Catalog::find(note.kind).name);
}

// A long name ends in an ellipsis before the settings button, which stays whole inside the panel;
// the whole name is its tool tip.
void WidgetPanelTest::aLongNameStopsBeforeTheSettingsButton()
{
    TestStore t;
    AppStore &store = t.create();
    const QString name = u"Quarterly revenue of the northern region, in euros, before taxes and fees"_s;
    const DockWidget note = widgetOf(u"notesLatest"_s, name);
    WidgetPanel panel(note.id, store, note);
    // Takes the size the panel asks for before it is shown, so the long name has its chance to
    // widen it; the width check below shows that it did not.
    panel.resize(panel.sizeHint());
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // The same label that titleOf reads. value(0) gives null when there is none, which the check
    // below reports.
    QLabel *title = panel.findChildren<QLabel *>(Qt::FindDirectChildrenOnly).value(0);
    QAbstractButton *settings = nullptr;
    for (QAbstractButton *button : panel.findChildren<QAbstractButton *>()) {
        if (button->accessibleName() == "Widget settings"_L1) {
            settings = button;
        }
    }
    QVERIFY(title && settings);
    // The label keeps the full name as its text; shortening concerns only what is drawn.
    QCOMPARE(title->text(), name);
    QCOMPARE(panel.width(), int(WidgetPanel::panelWidth));
    // right() is the last pixel inside the label. A label at x 16 that is 200 wide ends at 215, so
    // a button starting at 216 passes and one at 215 fails.
    QVERIFY(title->geometry().right() < settings->geometry().left());
    QVERIFY(QRect(QPoint(0, 0), panel.size()).contains(settings->geometry()));

    // What is drawn is the start of the name and an ellipsis, within the label.
    const QFontMetrics metrics(title->font());
    // Worked out from the label's own font and inner width. An ellipsis at the end proves that the
    // name is too wide for the label, so the test really covers a shortened one.
    const QString shown = metrics.elidedText(name, Qt::ElideRight, title->contentsRect().width());
    QVERIFY(shown.endsWith(u'\u2026'));
    // Sending the event directly replaces hovering, so the test need not wait for the tool tip
    // delay.
    QHelpEvent help(QEvent::ToolTip, title->rect().center(), title->mapToGlobal(title->rect().center()));
    QApplication::sendEvent(title, &help);
    QTRY_COMPARE(QToolTip::text(), name);
    // The tool tip belongs to the whole application, so it is put away before the next test.
    QToolTip::hideText();
}

// The clock is not in the store, so the signal must carry the very copy the panel was opened with.
void WidgetPanelTest::settingsButtonAsksForTheEditor()
{
    TestStore t;
    AppStore &store = t.create();
    const DockWidget clock = widgetOf(u"digitalClock"_s);
    WidgetPanel panel(clock.id, store, clock);
    QSignalSpy edit(&panel, &WidgetPanel::editRequested);
    QAbstractButton *settings = nullptr;
    for (QAbstractButton *button : panel.findChildren<QAbstractButton *>()) {
        if (button->toolTip() == "Widget settings"_L1) {
            settings = button;
        }
    }
    QVERIFY(settings);
    settings->click();
    QCOMPARE(edit.count(), 1);
    // The first index picks the signal, the second its argument.
    QCOMPARE(edit.at(0).at(0).value<DockWidget>(), clock);

    // The clock's own button asks for the same editor.
    for (QAbstractButton *button : panel.content()->findChildren<QAbstractButton *>()) {
        // If no button had this text, nothing would be clicked and the count below would stay at
        // 1.
        if (button->text() == u"Change time zone\u2026"_s) {
            button->click();
        }
    }
    QCOMPARE(edit.count(), 2);
    QCOMPARE(edit.at(1).at(0).value<DockWidget>(), clock);
}

// The first and last captions pin both ends of the button order.
void WidgetPanelTest::studioWidgetsShowTheirLinks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("video studio") << u"youtubeStudio"_s << u"Dashboard"_s << u"YouTube"_s;
    QTest::newRow("short-message studio") << u"xStudio"_s << u"For You"_s << u"Creator Studio"_s;
}

void WidgetPanelTest::studioWidgetsShowTheirLinks()
{
    QFETCH(QString, kind);
    QFETCH(QString, first);
    QFETCH(QString, last);

    TestStore t;
    AppStore &store = t.create();
    const DockWidget studio = widgetOf(kind);
    WidgetPanel panel(studio.id, store, studio);
    QCOMPARE(panel.section(), u"studio"_s);
    auto *links = qobject_cast<StudioPanel *>(panel.content());
    // The cast fails for any other kind of section, so a general one cannot pass for the studio's
    // own.
    QVERIFY2(links, "the studio panel, not a stand-in");
    const QList<StudioLinkButton *> buttons = links->buttons();
    QCOMPARE(buttons.size(), 6);
    QCOMPARE(buttons.constFirst()->text(), first);
    QCOMPARE(buttons.constLast()->text(), last);
    // Each button opens a page over https.
    for (const StudioLinkButton *button : buttons) {
        QVERIFY(button->action().url.startsWith("https://"_L1));
    }
}

void WidgetPanelTest::countsEvaluationsOnlyWhileCounting()
{
    TestStore t;
    AppStore &store = t.create();
    store.add(u"scratchNote"_s);
    const DockWidget note = store.widgets().constLast();
    // Takes a new snapshot at each call, so the readings before and after a change can be
    // compared.
    const auto panelBodies
        = [] { return ProbeCounters::shared().snapshot().value(toString(Probe::panelBody)); };

    WidgetPanel panel(note.id, store, note);
    // The counter is shared by the whole process, so the test compares with this starting value
    // and not with zero.
    const qint64 before = panelBodies();
    store.set(note.id, u"text"_s, u"a"_s);
    // Counting is still off here, so the change of text must leave the number alone.
    QCOMPARE(panelBodies(), before);

    ProbeCounters::setEnabled(true);
    store.set(note.id, u"text"_s, u"ab"_s);
    // One change of the store means one evaluation. The text goes from "a" to "ab", so there is a
    // real change to follow.
    QCOMPARE(panelBodies(), before + 1);
}

// Plain literals are stored as QString by Qt Test, which matches the column's type.
void WidgetPanelTest::tilesShowTheFrozenDate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("clock") << "digitalClock";
    QTest::newRow("clock with seconds") << "timeSeconds";
    QTest::newRow("day progress") << "calendarDayProgress";
}

void WidgetPanelTest::tilesShowTheFrozenDate()
{
    QFETCH(QString, kind);
    // The clock reads one day, the frozen store another: every tile of the panel shows the
    // frozen one, as the rendering check's other drawings do.
    TestStore test;
    AppStore &store = test.create();
    const QDateTime frozen = QDateTime::fromSecsSinceEpoch(1'789'056'540, Qt::UTC);
    // Set before the widget is added and the panel is built, so the tiles have the frozen date
    // from the start.
    store.setFrozenDate(frozen);
    store.add(kind);
    const DockWidget widget = store.widgets().constLast();
    WidgetPanel panel(widget.id, store, widget);
    const QList<WidgetTileContent *> tiles = panel.findChildren<WidgetTileContent *>();
    // Without this, a panel with no tiles would pass the loops below with nothing checked.
    QVERIFY(!tiles.isEmpty());
    for (const WidgetTileContent *tile : tiles) {
        QCOMPARE(tile->date(), frozen);
    }
    // Nothing waits to wake the panel up: the frozen instant never moves.
    test.clock.advance(std::chrono::minutes(2));
    // Gives a timer that has come due the chance to run; without it a wrong wake-up would go
    // unseen.
    QCoreApplication::processEvents();
    for (const WidgetTileContent *tile : tiles) {
        QCOMPARE(tile->date(), frozen);
    }
}

void WidgetPanelTest::datesFollowTheClockBeingSet_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("clock") << "digitalClock";
    QTest::newRow("world clock") << "worldClockList";
    QTest::newRow("day progress") << "calendarDayProgress";
}

// An open panel's date line follows the wall clock being set (or the time zone changing, which
// the tiles hear of the same way), not only the next change of the store.
void WidgetPanelTest::datesFollowTheClockBeingSet()
{
    QFETCH(QString, kind);
    TestStore test;
    AppStore &store = test.create();
    store.add(kind);
    const DockWidget widget = store.widgets().constLast();
    WidgetPanel panel(widget.id, store, widget);
    QLabel *date = nullptr;
    // Written in the same locale and long format as the panel's date line, and in local time,
    // because the day can differ from that in UTC.
    const QString today
        = SectionKit::displayLocale().toString(test.clock.now().toLocalTime().date(), QLocale::LongFormat);
    for (QLabel *label : panel.findChildren<QLabel *>()) {
        // Looks for the date within the text, as the label may say more than the date.
        if (label->text().contains(today)) {
            date = label;
        }
    }
    QVERIFY(date);

    // Forty days is longer than any month, so both day and month change and the old text cannot
    // match: 1 January becomes 10 February.
    test.clock.stepWallClock(std::chrono::hours(24 * 40));
    QCoreApplication::processEvents();
    // Reads the same label again, so the panel has to update it in place. The expected date is
    // taken from the clock after the step.
    QVERIFY2(date->text().contains(SectionKit::displayLocale().toString(test.clock.now().toLocalTime().date(),
                                                                        QLocale::LongFormat)),
             qPrintable(date->text()));
}

// Only the dashboard row needs options, since its link comes from the widget's settings; the other
// links are there without any.
void WidgetPanelTest::linksTheDesktopCannotOpenAreTold_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariantMap>("options");
    QTest::addColumn<QString>("link");
    QTest::newRow("weather") << "weatherCurrent" << QVariantMap() << "Weather data by Open-Meteo";
    QTest::newRow("wallpaper") << "wallpaper" << QVariantMap() << "Wallpapers from Unsplash";
    QTest::newRow("service dashboard")
        << "claudePlanUsage"
        << QVariantMap { { WidgetOption::endpoint, u"https://a.example/usage"_s },
                         { WidgetOption::dashboard, u"https://dash.example/a"_s } }
        << "Open Dashboard";
    QTest::newRow("studio page") << "xStudio" << QVariantMap() << "For You";
}

// With no browser the desktop can hand a page to, a panel's link says so.
void WidgetPanelTest::linksTheDesktopCannotOpenAreTold()
{
    QFETCH(QString, kind);
    QFETCH(QVariantMap, options);
    QFETCH(QString, link);
    // Held by name so that it lasts until the test ends; a temporary would be gone before the
    // click.
    const NoDesktopOpener noOpener;
    TestStore test;
    AppStore &store = test.create();
    store.add(kind);
    DockWidget widget = store.widgets().constLast();
    for (auto option = options.cbegin(); option != options.cend(); ++option) {
        widget.options.insert(option.key(), option.value().toString());
    }
    // Stored before the panel is built, because the panel prefers the store's widget to the copy
    // it is given.
    store.update(widget);
    WidgetPanel panel(widget.id, store, widget);
    QAbstractButton *button = nullptr;
    for (QAbstractButton *candidate : panel.findChildren<QAbstractButton *>()) {
        if (candidate->text() == link) {
            button = candidate;
        }
    }
    QVERIFY(button);
    button->click();
    // Read straight after the click, so the sentence must be in the store by the time click()
    // returns.
    QCOMPARE(store.error(), std::optional(WebBrowser::unopenedSentence()));
}

// Creates the application object that widgets need and runs the slots. The moc output is included
// after it because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(WidgetPanelTest)
#include "WidgetPanelTest.moc"
