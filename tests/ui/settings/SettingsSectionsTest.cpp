// The General, Layout, Screens sections, the switching rules and the layout grid, offscreen: each
// control shows the store's configuration and writes one change through it.

#include "model/common/DisplayText.h"
#include "model/dock/PressMotion.h"
#include "model/settings/SettingsMetrics.h"
#include "model/shell/MenuBarSummary.h"
#include "model/spaces/ProfileRuleEdits.h"
#include "services/handover/DockHandOver.h"
#include "store/AppStore.h"
#include "support/AnsweringFilePicker.h"
#include "support/Gaps.h"
#include "support/PaintRecorder.h"
#include "support/PreferencesProbe.h"
#include "support/RecordingOpener.h"
#include "support/TestStore.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/AppearanceSection.h"
#include "ui/settings/DockStyleButton.h"
#include "ui/settings/GeneralSection.h"
#include "ui/settings/LayoutGrid.h"
#include "ui/settings/LayoutSection.h"
#include "ui/settings/OnboardingParts.h"
#include "ui/settings/OnboardingView.h"
#include "ui/settings/ScreensSection.h"
#include "ui/settings/SettingsCard.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSlider.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/ShortcutsSection.h"
#include "ui/settings/SwitchingRulesCard.h"
#include "ui/shell/ShortcutRecorder.h"
#include "ui/theme/DividerLine.h"
#include "ui/theme/SymbolImage.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QAccessible>
#include <QComboBox>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

// Drives the settings and onboarding widgets over a fresh TestStore by clicks, typed keys and
// directly emitted signals, then compares what they draw, hide or write with the store's
// configuration. A typical test creates the store, seeds it through edit, builds the widget and
// acts on it. After a change made behind a section's back, refresh has the section read the store
// again and flushes the rows it replaced, so controls must be looked up again afterwards. Text is
// checked as painted, through wordsOf, so that a wrong or missing drawing fails too. The
// declaration here lets DockLayout be a column of the data-driven tests.
Q_DECLARE_METATYPE(DockLayout)

namespace {

// The texts the section draws, as one line of words.
QString wordsOf(QWidget &widget)
{
    // The widget is never shown by this helper, so it is given a size and its layout is run by
    // hand; otherwise the children could still lie at their default places when painted. The size
    // stays on the widget after the call.
    widget.resize(640, 1400);
    widget.layout()->activate();
    PaintRecorder recorder(widget.size());
    QPainter painter(&recorder);
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    // Text may reach the recorder in pieces, such as the lines of a wrapped sentence. Joined by
    // spaces and simplified, "The first matching" and "rule wins" read as one sentence again, so a
    // test can search for the sentence whatever its line breaks.
    return recorder.texts().join(u' ').simplified();
}

// The labels on screen that are given less height than their text needs at their width.
QStringList cutLabels(const QWidget &view)
{
    QStringList cut;
    // Only labels visible on screen count, so the window must be shown before the call; on a
    // window not yet shown the list is empty and proves nothing.
    for (const QLabel *label : view.findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty()) {
            continue;
        }
        // A wrapped label needs the height its text takes at the width it was given, while a
        // single line needs its size hint. A label 20 high whose text wraps to 40 is reported as
        // "text (20 of 40)".
        const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        if (label->height() < needed) {
            cut.append(u"%1 (%2 of %3)"_s.arg(label->text()).arg(label->height()).arg(needed));
        }
    }
    return cut;
}

DockProfile profile(const QString &name)
{
    // Each call makes a new id, so two profiles of the same name are still different profiles, and
    // rules or pins have to refer to them by id.
    return DockProfile { QUuid::createUuid(), name, {} };
}

void edit(AppStore &store, const std::function<void(DockConfiguration &)> &change)
{
    // The change works on a copy and the store receives the finished configuration in one go, so
    // no widget can see a half-made state. A change that needs several fields to agree belongs in
    // one call.
    DockConfiguration configuration = store.config();
    change(configuration);
    store.setConfig(configuration);
}

// Shows the store's configuration, with the rows it replaced gone.
void refresh(SettingsSection &section)
{
    section.refresh();
    // An object handed to deleteLater stays a child of its parent until that event is delivered,
    // and no event loop runs between two lines of a test. Without this, findChildren would count
    // old rows beside new ones. Pointers to replaced rows dangle after the call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

template<typename T>
T *named(QWidget &parent, const QString &name)
{
    // Matches the accessible name or the "text" property, so it finds buttons and labels by what
    // they say and other controls by their spoken name. The first match wins and no match gives
    // null, which callers check before use. An empty name would match a child that has neither.
    for (T *child : parent.findChildren<T *>()) {
        if (child->accessibleName() == name || child->property("text").toString() == name) {
            return child;
        }
    }
    return nullptr;
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name
// ending in _data, if there is one. The class has no fields, so no state passes from one test to
// the next.
class SettingsSectionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // -- Switching rules ------------------------------------------------------------------

    void addingSchedulesTargetsTheFirstProfile()
    {
        TestStore test;
        AppStore &store = test.create();
        edit(store, [](DockConfiguration &configuration) {
            configuration.profiles = { profile(u"Home"_s), profile(u"Work"_s) };
            // The second profile is the active one, so a rule aimed at the active profile cannot
            // be mistaken here for one aimed at the first.
            configuration.activeProfileID = configuration.profiles[1].id;
        });
        SettingsSection section(store, 16);
        auto *card = new SwitchingRulesCard(section);
        section.add(card);
        QVERIFY(wordsOf(section).contains(u"The first matching rule wins"_s));

        QSignalSpy writes(&store, &AppStore::configChanged);
        // The two clicks come without a refresh between them: the button must outlive the write of
        // its own click, and each click must write exactly once.
        card->addButton()->click();
        card->addButton()->click();
        QCOMPARE(writes.count(), 2);
        const QList<ProfileRule> rules = store.config().desktopOptions().profileRules;
        QCOMPARE(rules.size(), 2);
        // Both rules have the same content, so only their ids tell them apart.
        QVERIFY(rules[0].id != rules[1].id);
        QCOMPARE(rules[0].profileID, store.config().profiles[0].id);
        QCOMPARE(rules[1].profileID, store.config().profiles[0].id);
        refresh(section);
        const QString words = wordsOf(section);
        QVERIFY(!words.contains(u"The first matching rule wins"_s));
        // One "Home" for each of the two rows, and the hint for an empty list is gone. Without the
        // flush in refresh, rows that were replaced could be counted as well.
        QCOMPARE(words.count(u"Home"_s), 2);
        QVERIFY(words.contains(u"Do Not Disturb"_s));
    }

    void rowsShowTheirRuleAndAct()
    {
        TestStore test;
        AppStore &store = test.create();
        edit(store, [](DockConfiguration &configuration) {
            configuration.profiles = { profile(u"Home"_s) };
            ProfileRuleEdits::addSchedule(configuration);
            ProfileRuleEdits::addSchedule(configuration);
            // The options are read after both schedules were added and set back at the end. They
            // are a copy: read earlier, they would lack the two rules, and without the set the
            // changes below would be lost.
            DesktopOptions options = configuration.desktopOptions();
            options.profileRules[0].trigger = ProfileRule::Trigger::focus;
            // An id that belongs to no profile stands for a rule whose profile was deleted after
            // the rule was made.
            options.profileRules[1].profileID = QUuid::createUuid();
            configuration.setDesktopOptions(options);
        });
        const QList<ProfileRule> rules = store.config().desktopOptions().profileRules;
        SettingsSection section(store, 16);
        section.add(new SwitchingRulesCard(section));
        const QString words = wordsOf(section);
        // Two rules but one note: it depends on the rule and is not printed on every row.
        QCOMPARE(words.count(u"can't run yet"_s), 1);
        QVERIFY(words.contains(u"A deleted profile"_s));

        // The rows are not refreshed between the switch and the delete button, so both lists still
        // follow the order of the seeded rules, and index 0 means the first rule in each.
        QList<SettingsSwitch *> switches = section.findChildren<SettingsSwitch *>();
        QCOMPARE(switches.size(), 2);
        switches[1]->click();
        // The whole first rule is compared with the copy taken before the click, so a switch that
        // changed any part of its neighbour would fail here.
        QCOMPARE(store.config().desktopOptions().profileRules[0], rules[0]);
        QVERIFY(!store.config().desktopOptions().profileRules[1].enabled);

        QList<SymbolButton *> deletes = section.findChildren<SymbolButton *>();
        QCOMPARE(deletes.size(), 2);
        deletes[0]->click();
        QCOMPARE(store.config().desktopOptions().profileRules.size(), 1);
        // Counting alone would not show which rule went. The id left over is that of the second
        // rule, so the first delete button removed the first rule.
        QCOMPARE(store.config().desktopOptions().profileRules[0].id, rules[1].id);
    }

    void theRulesCardStacksItsContent_data()
    {
        QTest::addColumn<int>("rules");
        QTest::newRow("no rule") << 0;
        QTest::newRow("two rules") << 2;
    }

    // The card stacks the rules, "Add a Schedule" and the texts 12 points apart inside 16 points
    // of padding; with no rule, nothing takes room above the button.
    void theRulesCardStacksItsContent()
    {
        QFETCH(int, rules);
        TestStore test;
        AppStore &store = test.create();
        edit(store, [rules](DockConfiguration &configuration) {
            configuration.profiles = { profile(u"Home"_s) };
            for (int rule = 0; rule < rules; ++rule) {
                ProfileRuleEdits::addSchedule(configuration);
            }
        });
        SettingsSection section(store, 16);
        auto *card = new SwitchingRulesCard(section);
        section.add(card);
        section.resize(640, 900);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        // All positions are taken in the coordinates of the box that holds the button. The rows
        // may sit deeper in the tree, so each is mapped to that box first; their own geometry
        // would count from another origin.
        QWidget *box = card->addButton()->parentWidget();
        QList<QRect> stacked;
        for (SettingsSwitch *rule : section.findChildren<SettingsSwitch *>()) {
            QWidget *row = rule->parentWidget();
            stacked.append(QRect(row->mapTo(box, QPoint(0, 0)), row->size()));
        }
        // Checked before the button joins the list: with a row missing, the gaps between the
        // remaining items could still be right.
        QCOMPARE(stacked.size(), rules);
        stacked.append(card->addButton()->geometry());
        // With no rule the button itself is the first item, so this also proves that an empty list
        // leaves no gap above it.
        QCOMPARE(stacked.first().top(), 16);
        for (qsizetype item = 1; item < stacked.size(); ++item) {
            // QRect::bottom() is the last row of pixels inside, one less than top plus height,
            // hence the extra 1. An item at 16 that is 30 high has its bottom at 45; the next one
            // at 58 gives 58 - 45 - 1 = 12.
            QCOMPARE(stacked.at(item).top() - stacked.at(item - 1).bottom() - 1, 12);
        }
    }

    // -- Layout grid ----------------------------------------------------------------------

    void theGridWritesAndFollowsTheLayout()
    {
        TestStore test;
        AppStore &store = test.create();
        SettingsSection section(store, 16);
        auto *grid = new LayoutGrid(section);
        section.add(grid);
        // The tests reach cards by index, in the order of the layouts: 0 is swap and 6 is
        // floating. A new layout put in between would move those indexes.
        QCOMPARE(grid->cards().size(), 7);
        QSignalSpy writes(&store, &AppStore::configChanged);
        grid->cards()[6]->click();
        QVERIFY(store.config().layout == DockLayout::floating);
        // The configured one is written again, and stays the only one selected.
        grid->cards()[6]->click();
        // Writing the layout that is already configured still counts as a change. The Layout
        // section relies on this when a choice made again has to ask for the hand-over once more.
        QCOMPARE(writes.count(), 2);
        // A screen reader is told which card is the layout; a click on it does not undo that.
        grid->cards()[1]->click();
        section.refresh();
        // The second click is the critical one: a plain checkable button would switch itself off
        // here, although its layout is still the configured one.
        grid->cards()[1]->click();
        QVERIFY(grid->cards()[1]->isChecked());
        QVERIFY(!grid->cards()[6]->isChecked());
        // This change does not come from the grid, so after the refresh the cards must take their
        // state from the store and not from the last click.
        edit(store, [](DockConfiguration &configuration) { configuration.layout = DockLayout::revealTop; });
        section.refresh();
        for (LayoutCard *card : grid->cards()) {
            QCOMPARE(card->isSelected(), card->layout() == DockLayout::revealTop);
            // What the card draws as selected and what it tells assistive tools are separate
            // answers, so both are held against the layout.
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(card);
            QVERIFY(accessible->state().checkable);
            QCOMPARE(bool(accessible->state().checked), card->layout() == DockLayout::revealTop);
        }
        // Every card is as tall as the others, whatever its description.
        for (LayoutCard *card : grid->cards()) {
            QCOMPARE(card->sizeHint().height(), grid->cards()[0]->sizeHint().height());
        }
    }

    // A card takes its column's whole width, the next 10 points on and its content 10 points
    // in; its outline is stroked on its edge, half of it outside, also where the grid meets the
    // settings pane's margin.
    void aCardsOutlineIsCentredOnItsEdge()
    {
        TestStore test;
        AppStore &store = test.create();
        // Swap is the layout of the first card, so the selected outline lies at the left end of
        // the grid, right where it meets the pane's margin.
        edit(store, [](DockConfiguration &configuration) { configuration.layout = DockLayout::swap; });
        SettingsView view(store, u"Layout"_s);
        view.resize(SettingsMetrics::contentWidth, SettingsMetrics::contentHeight);
        auto *grid = view.findChild<LayoutGrid *>();
        QVERIFY(grid);
        // Laid out as shown.
        view.grab();
        const SettingsSection &section = *view.details();
        // A card's widget is larger than the plate it draws by the overhang on each side, which
        // leaves room for the outer half of the outline. Taking that off gives the visible frame,
        // which is then mapped from the grid to the section so that it can be compared with the
        // column.
        const auto plate = [&](int index) {
            const LayoutCard &card = *grid->cards().at(index);
            const QRect frame = card.geometry().adjusted(LayoutCard::overhang, LayoutCard::overhang,
                                                         -LayoutCard::overhang, -LayoutCard::overhang);
            return QRect(grid->mapTo(&section, frame.topLeft()), frame.size());
        };
        // The column the section's parts share, within the room it keeps for what they draw
        // beyond it.
        const int outset = section.outset();
        const QRect column = section.rect().marginsRemoved(QMargins(outset, outset, outset, outset));
        // Cards 0 to 2 form the first row and card 3 starts the second, so the first and third
        // plates must meet the two edges of the column exactly.
        QCOMPARE(plate(0).left(), column.left());
        QCOMPARE(plate(2).right(), column.right());
        QCOMPARE(plate(1).left() - plate(0).right() - 1, 10);
        QCOMPARE(plate(3).top() - plate(0).bottom() - 1, 10);
        // Three columns share the width that two gaps of 10 leave. In a column 600 wide that is
        // 580 / 3 = 193.3, so whole plates are 193 or 194 wide, and a difference of up to 1 is
        // allowed.
        QVERIFY(std::abs(plate(0).width() - (column.width() - 20) / 3.0) <= 1);

        // Drawn at two pixels to the point, because the outline covers half a point on either side
        // of the edge and each half then fills one pixel column. At one pixel to the point the
        // halves could not be told apart.
        QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        view.render(&image);
        const LayoutCard &chosen = *grid->cards().first();
        QVERIFY(chosen.isSelected());
        const QColor accent = ThemeColor::electric().resolve(SectionKit::scheme(chosen));
        const QPoint corner = section.mapTo(&view, plate(0).topLeft());
        // Positions in the image are in device pixels, hence the doubling. Half-way down the card
        // the left edge runs straight, away from its corners.
        const int middle = 2 * (corner.y() + plate(0).height() / 2);
        // Half a point outside the card's left edge, and half a point inside it.
        for (const int x : { 2 * corner.x() - 1, 2 * corner.x() }) {
            const QColor pixel = image.pixelColor(x, middle);
            // A few steps in each colour channel are allowed for rounding while the outline is
            // blended, far too little to let another colour pass for the accent.
            QVERIFY2(std::abs(pixel.red() - accent.red()) <= 4
                         && std::abs(pixel.green() - accent.green()) <= 4
                         && std::abs(pixel.blue() - accent.blue()) <= 4,
                     qPrintable(u"%1 at %2"_s.arg(pixel.name()).arg(x)));
        }
        // Beyond the outline, the pane's own background.
        QVERIFY(image.pixelColor(2 * corner.x() - 3, middle) != image.pixelColor(2 * corner.x() - 1, middle));
    }

    void aCardShowsItsWholeDescription_data()
    {
        QTest::addColumn<DockLayout>("layout");
        for (const DockLayout layout : allDockLayouts()) {
            QTest::newRow(qPrintable(title(layout))) << layout;
        }
    }

    // At the width the settings window gives a card the description takes up to four lines and
    // is drawn whole; on a card too narrow for it, its fourth line ends in an ellipsis, inside
    // the card.
    void aCardShowsItsWholeDescription()
    {
        QFETCH(DockLayout, layout);
        LayoutCard card(layout);
        // The height comes from the size hint while only the width varies, so a narrow card gets
        // no extra room for the additional lines. Marks arrive in the order they were painted;
        // with everything but text removed, dropping the first leaves the description.
        const auto drawnAt = [&card](int width) {
            card.resize(width, card.sizeHint().height());
            PaintRecorder recorder(card.size());
            QPainter painter(&recorder);
            card.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
            painter.end();
            QList<PaintRecorder::Mark> lines = recorder.marks();
            lines.removeIf(
                [](const PaintRecorder::Mark &mark) { return mark.kind != PaintRecorder::Mark::Kind::text; });
            // The title first, then the description's lines.
            return lines.mid(1);
        };
        QStringList words;
        for (const PaintRecorder::Mark &line : drawnAt(184)) {
            words.append(line.text);
        }
        // The lines joined again must give the full description, so a dropped word or an ellipsis
        // anywhere would show.
        QCOMPARE(words.join(u' ').simplified(), detail(layout));

        const QList<PaintRecorder::Mark> narrow = drawnAt(60);
        // At 60 points the text would need more lines, but the card stops at four. The last one
        // must say that something was left out, and must still end within the card's height.
        QCOMPARE(narrow.size(), 4);
        QVERIFY2(narrow.last().text.endsWith(u'…'), qPrintable(narrow.last().text));
        QVERIFY(narrow.last().rect.bottom() <= card.height());
    }

    // -- Layout section -------------------------------------------------------------------

    void layoutShowsWhatTheLayoutUses_data()
    {
        QTest::addColumn<DockLayout>("layout");
        QTest::addColumn<bool>("caption");
        QTest::addColumn<bool>("edgeReveal");
        // The caption and the edge settings are independent: swap has only the first, a reveal
        // layout only the second, replace with auto-hide both, fixed and floating neither. That is
        // why they are two columns.
        QTest::newRow("swap") << DockLayout::swap << true << false;
        QTest::newRow("reveal at the bottom") << DockLayout::revealBottom << false << true;
        QTest::newRow("fixed") << DockLayout::fixed << false << false;
        QTest::newRow("reveal on top") << DockLayout::revealTop << false << true;
        QTest::newRow("replace") << DockLayout::replace << true << false;
        QTest::newRow("replace and auto-hide") << DockLayout::replaceAutoHide << true << true;
        QTest::newRow("floating") << DockLayout::floating << false << false;
    }

    void layoutShowsWhatTheLayoutUses()
    {
        QFETCH(DockLayout, layout);
        QFETCH(bool, caption);
        QFETCH(bool, edgeReveal);
        TestStore test;
        AppStore &store = test.create();
        edit(store, [&](DockConfiguration &configuration) { configuration.layout = layout; });
        // What the layout does to the desktop dock, where there is one and where there is none
        // (as the welcome window says it).
        for (const bool desktopDock : { true, false }) {
            LayoutSection section(store, true, desktopDock);
            section.refresh();
            // The section is never shown here, so isVisible would be false for every part.
            // isHidden tells whether the part itself was hidden, which is the choice being tested.
            QCOMPARE(!section.autoHideCaption()->isHidden(), caption);
            QCOMPARE(!section.edgeRevealCard()->isHidden(), edgeReveal);
            // With true as its second argument the section has no such caption at all, so the
            // getter gives null; the test that passes false finds one.
            QVERIFY(!section.windowManagerCaption());
            // The text is checked even where the caption is hidden: its wording follows from
            // whether there is a desktop dock, and the layout only decides whether it shows.
            QCOMPARE(section.autoHideCaption()->text().startsWith(
                         u"This layout changes the desktop dock's auto-hide"_s),
                     desktopDock);
            // The note is dereferenced only for layouts that are expected to have one.
            if (caption && !desktopDock) {
                QCOMPARE(section.autoHideCaption()->text(), *handOverNote(layout, false));
            }
        }
    }

    // While the desktop dock's change waits for its settings service, the section says so, and
    // choosing the layout again, the configured one, asks for it again.
    void layoutShowsAChangeWaitingForTheSettingsService()
    {
        TestStore test;
        AppStore &store = test.create();
        edit(store, [](DockConfiguration &configuration) { configuration.layout = DockLayout::replace; });
        QTemporaryDir folder;
        // Declared in the order of their use: the folder, the preferences in it, the hand-over
        // that works on them, and then the section. Locals are destroyed in reverse, so each is
        // still alive for as long as the next one may use it.
        StoppableDockPreferences preferences(folder.filePath(u"own"_s));
        preferences.stopped = true;
        DockHandOver handOver(folder.path(), preferences);
        LayoutSection section(store, true, true, &handOver);
        QVERIFY(section.handOverCaption()->isHidden());
        // Applied directly and not by a click, so the caption has to appear on word from the
        // hand-over alone. The news may come later through the event loop, which the waiting check
        // keeps running.
        handOver.apply(DockLayout::replace);
        QTRY_VERIFY(!section.handOverCaption()->isHidden());
        QVERIFY(wordsOf(section).contains(u"isn't answering"_s));

        preferences.stopped = false;
        // The result of the search is dereferenced at once, which holds as long as the grid has a
        // card for every layout.
        LayoutCard *replace = *std::find_if(section.grid()->cards().cbegin(), section.grid()->cards().cend(),
                                            [](LayoutCard *card) { return card->layout() == DockLayout::replace; });
        // This layout is configured already, so the click changes no value, yet the rewrite must
        // reach the hand-over. Ignoring an unchanged choice would leave the user no way to try
        // again.
        replace->click();
        QTRY_VERIFY(handOver.current() == DockLayout::replace);
        QVERIFY(section.handOverCaption()->isHidden());
        QVERIFY(store.config().layout == DockLayout::replace);
    }

    void layoutDefaultsAndFirstWrite()
    {
        TestStore test;
        AppStore &store = test.create();
        edit(store, [](DockConfiguration &configuration) {
            // With no desktop options stored, the section has to show the defaults without writing
            // them. The edge gap is kept outside those options, so it is set separately.
            configuration.desktop.reset();
            configuration.layout = DockLayout::revealBottom;
            configuration.edgeGap = 150;
        });
        LayoutSection section(store, false, true);
        const QString words = wordsOf(section);
        // The first three values come from the defaults, as nothing is stored for them; 150 px is
        // the gap seeded above. This shows that the defaults do not hide a value that was really
        // set.
        for (const QString &shown : { u"0.12 s"_s, u"0.65 s"_s, u"3 px"_s, u"150 px"_s }) {
            QVERIFY2(words.contains(shown), qPrintable(shown));
        }
        QVERIFY(section.windowManagerCaption());
        QVERIFY(words.contains(u"do nothing here"_s));
        QCOMPARE(section.distanceSlider()->readout()->text(), u"150 px"_s);

        // One slider moved: a whole set of desktop options, the defaults but that one.
        SettingsSlider *trigger = named<SettingsSlider>(section, u"Trigger area"_s);
        // The name may sit on the row or on the slider inside it. If the row does not carry it,
        // the rows are searched again by the name of their inner slider.
        if (!trigger) {
            for (SettingsSlider *candidate : section.findChildren<SettingsSlider *>()) {
                if (candidate->slider()->accessibleName() == u"Trigger area"_s) {
                    trigger = candidate;
                }
            }
        }
        QVERIFY(trigger);
        // The delays' rows size their parts to their text; the slider rows keep their frames.
        QList<SettingsSlider *> delays;
        for (SettingsSlider *candidate : section.findChildren<SettingsSlider *>()) {
            const QString name = candidate->slider()->accessibleName();
            if (name == u"Show delay"_s || name == u"Hide delay"_s) {
                delays.append(candidate);
            }
        }
        QCOMPARE(delays.size(), 2);
        for (SettingsSlider *delay : std::as_const(delays)) {
            for (QLabel *part : delay->findChildren<QLabel *>()) {
                // Equal minimum and maximum widths would mean a fixed frame. The delay rows must
                // have none, while the readout of the trigger row below is held at exactly 55.
                QVERIFY2(part->minimumWidth() != part->maximumWidth(), qPrintable(part->text()));
            }
        }
        QCOMPARE(trigger->readout()->minimumWidth(), 55);
        QCOMPARE(trigger->readout()->maximumWidth(), 55);
        // Moving the inner slider is what a drag does, and its far end gives a value that is known
        // here: 30.
        trigger->slider()->setValue(trigger->slider()->maximum());
        QVERIFY(store.config().desktop);
        DesktopOptions expected;
        expected.triggerSize = 30;
        // The whole set is compared, so the first write has to fill in the other options with
        // their defaults. The line after it shows that the edge gap, stored elsewhere, was left
        // alone.
        QCOMPARE(*store.config().desktop, expected);
        QCOMPARE(store.config().edgeGap, 150.0);
    }

    // The slider rows and the recorder rows stand their parts the default spacing apart; the
    // delays show their value in the body text, the slider rows in the caption.
    void rowsStandTheDefaultSpacingApart()
    {
        TestStore test;
        AppStore &store = test.create();
        // A layout that reveals the dock, so the delays show.
        edit(store,
             [](DockConfiguration &configuration) { configuration.layout = DockLayout::revealBottom; });
        LayoutSection layout(store, true, true);
        layout.resize(700, 900);
        layout.show();
        QVERIFY(QTest::qWaitForWindowExposed(&layout));
        const QList<SettingsSlider *> sliders = layout.findChildren<SettingsSlider *>();
        // Makes sure that the loop below has rows to check; with an empty list it would pass
        // without testing anything.
        QVERIFY(sliders.size() >= 4);
        for (SettingsSlider *row : sliders) {
            QVERIFY(row->isVisible());
            const QString name = row->slider()->accessibleName();
            QLabel *label = nullptr;
            // A row holds two labels, its title and its readout. The one that is not the readout
            // is the title, from which the first gap is measured.
            for (QLabel *candidate : row->findChildren<QLabel *>()) {
                if (candidate != row->readout()) {
                    label = candidate;
                }
            }
            QVERIFY(label);
            QCOMPARE(gapBetween(*label, *row->slider(), Qt::Horizontal), Theme::defaultSpacing);
            QCOMPARE(gapBetween(*row->slider(), *row->readout(), Qt::Horizontal), Theme::defaultSpacing);
            const bool delay = name == u"Show delay"_s || name == u"Hide delay"_s;
            // QFontInfo gives the size really used, in whole pixels, so the expected point size is
            // rounded before the comparison.
            QCOMPARE(QFontInfo(row->readout()->font()).pixelSize(),
                     qRound(delay ? Theme::pointSize(Theme::TextSize::body)
                                  : Theme::pointSize(Theme::NamedStyle::caption)));
        }

        AppearanceSection appearance(store);
        appearance.resize(700, 1400);
        appearance.show();
        QVERIFY(QTest::qWaitForWindowExposed(&appearance));
        const QList<DockStyleButton *> &styles = appearance.styleButtons();
        QVERIFY(styles.size() >= 2);
        QCOMPARE(gapBetween(*styles.at(0), *styles.at(1), Qt::Horizontal), Theme::defaultSpacing);

        ShortcutsSection shortcuts(store);
        shortcuts.resize(700, 900);
        shortcuts.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shortcuts));
        for (const auto key :
             { ShortcutsSection::dock, ShortcutsSection::commandBar, ShortcutsSection::profiles }) {
            QCOMPARE(gapBetween(*shortcuts.recorder(key), *shortcuts.resetButton(key), Qt::Horizontal),
                     Theme::defaultSpacing);
        }
    }

    // -- General section ------------------------------------------------------------------

    void theUnitPickerShowsTheUnitInUse_data()
    {
        QTest::addColumn<std::optional<QString>>("unit");
        QTest::addColumn<bool>("fahrenheit");
        QTest::addColumn<QString>("shown");
        // The first two rows store no unit, so the older switch decides. In the last two the
        // switch is on but a unit is stored, and the stored unit wins: "celsius" shows Celsius
        // although the switch says Fahrenheit.
        QTest::newRow("older switch on") << std::optional<QString>() << true << u"Fahrenheit"_s;
        QTest::newRow("older switch off") << std::optional<QString>() << false << u"Celsius"_s;
        QTest::newRow("automatic chosen") << std::optional<QString>(u"auto"_s) << true << u"Automatic"_s;
        QTest::newRow("celsius chosen") << std::optional<QString>(u"celsius"_s) << true << u"Celsius"_s;
    }

    void theUnitPickerShowsTheUnitInUse()
    {
        QFETCH(std::optional<QString>, unit);
        QFETCH(bool, fahrenheit);
        QFETCH(QString, shown);
        TestStore test;
        AppStore &store = test.create();
        edit(store, [&](DockConfiguration &configuration) {
            configuration.temperatureUnit = unit;
            configuration.fahrenheit = fahrenheit;
        });
        GeneralSection section(store);
        QCOMPARE(section.unitPicker()->currentText(), shown);
        // Emitting activated stands for a user's pick. Setting the index from code would not send
        // that signal, so the section would not write. Entry 0 is the automatic one and is stored
        // as "auto", even where no unit was stored before.
        section.unitPicker()->activated(0);
        QCOMPARE(store.config().temperatureUnit, std::optional<QString>(u"auto"_s));
    }

    // Show Data Folder says in a sentence when the desktop could not open the folder, and
    // nothing when it could.
    void theDataFolderThatCannotBeOpenedIsNamed_data()
    {
        QTest::addColumn<bool>("hasOpener");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("told");
        QTest::newRow("opened") << true << true << false;
        QTest::newRow("nothing to open it with") << true << false << true;
        QTest::newRow("no opener") << false << false << true;
    }

    void theDataFolderThatCannotBeOpenedIsNamed()
    {
        QFETCH(bool, hasOpener);
        QFETCH(bool, opens);
        QFETCH(bool, told);
        // Declared before the store's fixture, so it is destroyed after it and the pointer handed
        // to the environment stays valid for the store's whole life.
        RecordingOpener opener;
        opener.succeeds = opens;
        TestStore test;
        if (hasOpener) {
            // The environment is filled in before create, so the store has the opener from the
            // start. Left out, the store has nothing to open a folder with, which is the third row
            // of the table.
            test.environment.opener = &opener;
        }
        AppStore &store = test.create();
        GeneralSection section(store);
        QPushButton *button = nullptr;
        for (QPushButton *candidate : section.findChildren<QPushButton *>()) {
            if (candidate->text() == u"Show Data Folder"_s) {
                button = candidate;
            }
        }
        QVERIFY(button);
        QVERIFY(section.dataFolderUnopenedLabel()->isHidden());

        button->click();
        const QString folder = QFileInfo(store.storageFile()).absolutePath();
        // The folder asked for is the one that holds the storage file, not the file itself.
        // Without an opener the list stays empty, because this recorder was never connected.
        QCOMPARE(opener.requests, hasOpener ? QStringList { u"openFolder "_s + folder } : QStringList());
        QCOMPARE(!section.dataFolderUnopenedLabel()->isHidden(), told);
        if (told) {
            QCOMPARE(section.dataFolderUnopenedLabel()->text(), GeneralSection::unopenedFolderSentence(folder));
            QVERIFY(section.dataFolderUnopenedLabel()->text().contains(folder));
        }
        // A later success takes the sentence away.
        opener.succeeds = true;
        // Only with an opener can a second try succeed, so the row without one ends here with its
        // sentence still showing.
        if (hasOpener) {
            button->click();
            QVERIFY(section.dataFolderUnopenedLabel()->isHidden());
        }
    }

    void theScreenshotFolder_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // An empty setting means the desktop folder and is shown by that name. A trailing slash
        // must not count as an empty last part: "/home/someone/Shots/" still gives "Shots".
        QTest::newRow("none set") << QString() << u"Desktop"_s;
        QTest::newRow("a folder") << u"/home/someone/Pictures/Shots"_s << u"Shots"_s;
        QTest::newRow("a trailing slash") << u"/home/someone/Shots/"_s << u"Shots"_s;
    }

    void theScreenshotFolder()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(GeneralSection::folderName(stored), shown);
    }

    void choosingAFolderStoresItAndCancellingKeepsIt()
    {
        TestStore test;
        AnsweringFilePicker picker;
        test.environment.filePicker = &picker;
        AppStore &store = test.create();
        GeneralSection section(store);
        QPushButton *choose = named<QPushButton>(section, u"Choose…"_s);
        QVERIFY(choose);
        // The picker has no answer yet, which stands for a cancelled dialog. It must have been
        // asked once, for folders, and the stored folder must stay empty.
        choose->click();
        QCOMPARE(picker.requests.size(), 1);
        QVERIFY(picker.requests[0].directories);
        QCOMPARE(store.config().screenshotFolder, QString());
        picker.answer = { u"/home/someone/Shots"_s };
        choose->click();
        QCOMPARE(store.config().screenshotFolder, u"/home/someone/Shots"_s);
        // The write goes to the store; the label is read only after the section was told to show
        // the configuration again.
        section.refresh();
        QCOMPARE(section.folderLabel()->text(), u"Shots"_s);
    }

    void statusIconWritesAFullSetOfDesktopOptions()
    {
        TestStore test;
        AppStore &store = test.create();
        edit(store, [](DockConfiguration &configuration) { configuration.desktop.reset(); });
        GeneralSection section(store);
        // The starting state is read from the switch and not assumed, so the test keeps its
        // meaning if the default changes.
        const bool shown = section.statusIconSwitch()->isChecked();
        section.statusIconSwitch()->click();
        QVERIFY(store.config().desktop);
        DesktopOptions expected;
        expected.showMenuBarIcon = !shown;
        // A single switch writes a complete set of options when none was stored: the defaults,
        // with only this one reversed.
        QCOMPARE(*store.config().desktop, expected);
    }

    // "Startup" holds two lines of a plain title and its switch with a divider between them
    // that shows in either scheme; "Weather" and "Screenshots" are padded cards of plain lines
    // too, not rows with their separators.
    void theStartupCardIsTwoLinesAndADivider_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void theStartupCardIsTwoLinesAndADivider()
    {
        QFETCH(bool, dark);
        const ColorScheme scheme = dark ? ColorScheme::dark : ColorScheme::light;
        TestStore test;
        AppStore &store = test.create();
        GeneralSection section(store);
        section.setPalette(Theme::palette(scheme));
        section.resize(640, 1400);
        // Shown, so that the cards inside are laid out too.
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        QVERIFY(section.findChildren<SettingsRow *>().isEmpty());

        SettingsCard *startup = nullptr;
        for (SettingsCard *card : section.findChildren<SettingsCard *>()) {
            if (card->title() == u"STARTUP"_s) {
                startup = card;
            }
        }
        QVERIFY(startup);
        const QFont plain
            = Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard);
        QList<int> lines;
        for (const QString &title : { u"Launch Halvorn at login"_s, u"Show status icon"_s }) {
            QLabel *label = named<QLabel>(*startup, title);
            QVERIFY2(label, qPrintable(title));
            // The whole font is compared, so another weight or face fails as well as another size.
            QCOMPARE(label->font(), plain);
            // The middle of each title is taken in the card's coordinates, whatever the title's
            // own parent is, so the two lines and the divider can be compared by height.
            lines.append(label->mapTo(startup, QPoint(0, label->height() / 2)).y());
        }
        // DividerLine has no meta-object of its own, so it is told apart by its C++ type.
        QList<DividerLine *> dividers;
        for (QWidget *child : startup->findChildren<QWidget *>()) {
            if (auto *divider = dynamic_cast<DividerLine *>(child)) {
                dividers.append(divider);
            }
        }
        QCOMPARE(dividers.size(), 1);
        const int between = dividers.first()->mapTo(startup, QPoint(0, 0)).y();
        QVERIFY2(lines[0] < between && between < lines[1],
                 qPrintable(u"%1 < %2 < %3"_s.arg(lines[0]).arg(between).arg(lines[1])));

        // The divider stands out from the box it lies on.
        QImage drawn(startup->size(), QImage::Format_ARGB32_Premultiplied);
        // DrawChildren leaves out the background of the card's own widget, so the image is first
        // filled with the colour that lies behind it. Otherwise translucent parts would blend with
        // uninitialised pixels.
        drawn.fill(ThemeColor::settingsBackground().resolve(scheme));
        startup->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        const QPoint onLine = dividers.first()->mapTo(startup, dividers.first()->rect().center());
        const QColor line = drawn.pixelColor(onLine);
        // Four pixels below the line is clear of it but still on the same box. Lightness runs from
        // 0 to 255, and a step of at least 10 is asked for in either scheme.
        const QColor beside = drawn.pixelColor(onLine + QPoint(0, 4));
        QVERIFY2(std::abs(line.lightness() - beside.lightness()) >= 10,
                 qPrintable(u"%1 on %2"_s.arg(line.name(), beside.name())));
    }

    // Without a way to register, the store refuses: the switch shows the old state and the
    // error says why.
    void aRefusedLoginLeavesTheSwitchOff()
    {
        TestStore test;
        AppStore &store = test.create();
        GeneralSection section(store);
        // The click flips the switch before the store can refuse. No refresh follows, so the
        // section has to put the switch back by itself.
        section.loginSwitch()->click();
        QVERIFY(!store.config().launchAtLogin);
        QVERIFY(!section.loginSwitch()->isChecked());
        QVERIFY(store.error());
    }

    // -- Onboarding -----------------------------------------------------------------------

    void onboardingsBackIsMuted_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // In the muted colour of the window's scheme, also after the scheme changed under it.
    void onboardingsBackIsMuted()
    {
        QFETCH(bool, dark);
        const ColorScheme scheme = dark ? ColorScheme::dark : ColorScheme::light;
        TestStore test;
        OnboardingView view(test.create());
        // The opposite scheme is set first and the wanted one after it. A colour fixed when the
        // view was built, or at the first palette change, would then be the wrong one.
        view.setPalette(Theme::palette(scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark));
        view.setPalette(Theme::palette(scheme));
        // Back is hidden on the first step, so the view moves on one step before there is anything
        // to look at.
        view.primaryButton()->click();
        QVERIFY(!view.backButton()->isHidden());
        view.resize(view.sizeHint());
        PaintRecorder recorder(view.size());
        QPainter painter(&recorder);
        view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        const auto back
            = std::find_if(recorder.marks().cbegin(), recorder.marks().cend(),
                           [](const PaintRecorder::Mark &mark) { return mark.text == u"Back"_s; });
        // Must come before the mark is read: if no "Back" was painted, the search ends past the
        // last mark, which may not be dereferenced.
        QVERIFY(back != recorder.marks().cend());
        QCOMPARE(back->color, ThemeColor::muted().resolve(scheme));
    }

    // The accent capsule fills the button's whole padded frame, edge to edge.
    void onboardingsCapsuleFillsItsFrame()
    {
        TestStore test;
        OnboardingView view(test.create());
        QPushButton *primary = view.primaryButton();
        primary->resize(primary->sizeHint());
        QImage image(primary->size() * 2, QImage::Format_ARGB32_Premultiplied);
        // With this ratio the button is scaled up to cover the whole image. Without it, it would
        // fill only the top left quarter and the edge checks would read empty pixels.
        image.setDevicePixelRatio(2);
        // On a transparent ground the alpha of a pixel tells by itself whether the capsule covers
        // it, whatever the accent colour is.
        image.fill(Qt::transparent);
        primary->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        const int middleX = image.width() / 2;
        const int middleY = image.height() / 2;
        // The outermost pixels along the middle lines are covered (the round ends touch theirs
        // at a single point); the corners are round.
        QCOMPARE(qAlpha(image.pixel(middleX, 0)), 255);
        QCOMPARE(qAlpha(image.pixel(middleX, image.height() - 1)), 255);
        // The flat top and bottom cover their pixels fully, so 255 is asked there. At the round
        // ends a little of the outermost pixel stays free, hence the lower limit.
        QVERIFY(qAlpha(image.pixel(0, middleY)) > 240);
        QVERIFY(qAlpha(image.pixel(image.width() - 1, middleY)) > 240);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }

    void onboardingStepsMoveByTheFooter()
    {
        TestStore test;
        AppStore &store = test.create();
        OnboardingView view(store);
        QSignalSpy dockWanted(&view, &OnboardingView::dockWanted);
        QSignalSpy finished(&view, &OnboardingView::finish);
        QVERIFY(view.backButton()->isHidden());
        view.primaryButton()->click();
        QCOMPARE(view.step(), 1);
        // The dock is wanted each time the second step is entered from the first: the count goes
        // to 1, stays there on the way back, rises to 2 on the next entry, and does not move on
        // the way to the last step.
        QCOMPARE(dockWanted.count(), 1);
        view.backButton()->click();
        QCOMPARE(view.step(), 0);
        view.primaryButton()->click();
        QCOMPARE(dockWanted.count(), 2);
        view.primaryButton()->click();
        QCOMPARE(view.step(), 2);
        QCOMPARE(dockWanted.count(), 2);
        QCOMPARE(view.primaryButton()->text(), u"Start Using It"_s);

        // A refused login item still lets onboarding finish.
        SettingsSwitch *login = named<SettingsSwitch>(view, u"Open at login"_s);
        QVERIFY(login);
        login->click();
        QVERIFY(!login->isChecked());
        QVERIFY(store.error());
        // Completion is written only by the last button, so closing the window before that leaves
        // onboarding unfinished.
        QVERIFY(!store.config().onboardingComplete);
        view.primaryButton()->click();
        QVERIFY(store.config().onboardingComplete);
        QCOMPARE(finished.count(), 1);
        // Finishing is reported by the signal; the view does not step past its last page.
        QCOMPARE(view.step(), 2);
    }

    void onboardingLayoutsFollowTheConfiguration_data()
    {
        QTest::addColumn<DockLayout>("layout");
        QTest::addColumn<bool>("warning");
        // The warning belongs to the same three layouts that show the auto-hide caption in the
        // Layout section: swap, replace, and replace with auto-hide. The two tables have to change
        // together.
        QTest::newRow("swap") << DockLayout::swap << true;
        QTest::newRow("reveal at the bottom") << DockLayout::revealBottom << false;
        QTest::newRow("fixed") << DockLayout::fixed << false;
        QTest::newRow("reveal on top") << DockLayout::revealTop << false;
        QTest::newRow("replace") << DockLayout::replace << true;
        QTest::newRow("replace and auto-hide") << DockLayout::replaceAutoHide << true;
        QTest::newRow("floating") << DockLayout::floating << false;
    }

    void onboardingLayoutsFollowTheConfiguration()
    {
        QFETCH(DockLayout, layout);
        QFETCH(bool, warning);
        TestStore test;
        AppStore &store = test.create();
        OnboardingView view(store, 1);
        // The buttons stand in the order of allDockLayouts, so the index of a layout is also the
        // index of its button. The check after the click would catch a different order.
        const qsizetype index = allDockLayouts().indexOf(layout);
        view.layoutButtons()[index]->click();
        QVERIFY(store.config().layout == layout);
        // The warning label sits in a container that is shown or hidden as a whole, so the
        // container is asked and not the label.
        QCOMPARE(!view.warning()->parentWidget()->isHidden(), warning);
        // The description and the warning get every line they wrap to.
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Wrapped labels may get their final height only after further layout passes, so the check
        // is repeated for a while. Comparing with an empty list makes a failure print the texts
        // that are cut.
        QTRY_COMPARE(cutLabels(view), QStringList());
        // Changed elsewhere: the highlight and caption follow.
        edit(store, [](DockConfiguration &configuration) { configuration.layout = DockLayout::fixed; });
        // Unlike the settings sections above, the view is not told to refresh: it must follow the
        // store's change on its own, highlight, spoken state and warning alike.
        for (LayoutButton *button : view.layoutButtons()) {
            QCOMPARE(button->isSelected(), button->layout() == DockLayout::fixed);
            QCOMPARE(bool(QAccessible::queryAccessibleInterface(button)->state().checked),
                     button->layout() == DockLayout::fixed);
        }
        QVERIFY(view.warning()->parentWidget()->isHidden());
        QVERIFY(wordsOf(view).contains(u"Always visible, pinned to the top or bottom edge you choose."_s));
    }

    // A layout choice pressed shrinks, eased, to 0.97 and springs back when let go; with reduced
    // motion it shrinks as far and comes back eased.
    void onboardingLayoutChoicesPressDown_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduced motion") << true;
    }

    void onboardingLayoutChoicesPressDown()
    {
        QFETCH(bool, reduceMotion);
        TestStore test;
        AppStore &store = test.create();
        OnboardingView view(store, 1);
        view.setReduceMotion(reduceMotion);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        LayoutButton *button = view.layoutButtons().first();
        // Taken before the press, so that the later picture shows whether the scale is really
        // drawn and not just counted.
        const QImage resting = button->grab().toImage();
        QTest::mousePress(button, Qt::LeftButton);
        // Straight after the press the scale is still 1, because the shrinking is animated and no
        // time has passed. A jump to the pressed size would fail here.
        QCOMPARE(button->pressScale(), 1.0);
        QTRY_COMPARE(button->pressScale(), PressMotion::pressedScale);
        QVERIFY(button->grab().toImage() != resting);
        QTest::mouseRelease(button, Qt::LeftButton);
        // Letting go does not snap back either: the button is still smaller at this moment and
        // reaches 1 only as the animation runs.
        QVERIFY(button->pressScale() < 1);
        QTRY_COMPARE(button->pressScale(), 1.0);
        // Press and release together make a click, so the animation must not swallow the choice.
        QVERIFY(store.config().layout == button->layout());
    }

    // -- Screens section ------------------------------------------------------------------

    void screensListsAndDescribesTheDisplays()
    {
        TestStore test;
        AppStore &store = test.create();
        const QList<ScreensSection::Connected> displays {
            { u"A"_s, u"Left Monitor"_s, QRect(0, 0, 800, 900), 1.0 },
            { u"B"_s, u"Right Monitor"_s, QRect(800, 0, 1280, 720), 1.5 },
        };
        edit(store, [](DockConfiguration &configuration) { configuration.display = u"gone"_s; });
        ScreensSection section(store, displays);
        QComboBox *picker = section.displayPicker();
        // Three general choices come first and the two displays after them, at 3 and 4. Each
        // display entry shows the name and carries the id that is stored.
        QCOMPARE(picker->count(), 5);
        QCOMPARE(picker->itemData(3).toString(), u"A"_s);
        QCOMPARE(picker->itemText(4), u"Right Monitor"_s);
        // A display that is not connected: no entry is chosen, and nothing is written.
        QCOMPARE(picker->currentIndex(), -1);
        QCOMPARE(store.config().display, u"gone"_s);
        const QString words = wordsOf(section);
        QVERIFY(words.contains(u"800 × 900 pixels · 1× scale"_s));
        QVERIFY(words.contains(u"1920 × 1080 pixels · 1.5× scale"_s));
        // With two displays connected, just one may be marked as the main one.
        QCOMPARE(words.count(u"Main"_s), 1);
        // Nothing remembered yet: the card stands empty, its explanation only with two profiles.
        QVERIFY(!section.rememberedCard()->isHidden());
        QVERIFY(!words.contains(u"A display set to Follow active"_s));
        // The pick is stored by the display's id and replaces the id of the display that was not
        // connected.
        picker->activated(4);
        QCOMPARE(store.config().display, u"B"_s);
        edit(store, [](DockConfiguration &configuration) {
            configuration.profiles = { profile(u"Home"_s), profile(u"Work"_s) };
        });
        refresh(section);
        QVERIFY(wordsOf(section).contains(u"A display set to Follow active"_s));
    }

    // A connected display's row: its "display" symbol as large as 44-point text, the row 18
    // points of inset above and below it.
    void aDisplayRowIsItsSymbolAndInsets()
    {
        TestStore test;
        AppStore &store = test.create();
        ScreensSection section(store, { { u"A"_s, u"Left Monitor"_s, QRect(0, 0, 800, 900), 1.0 } });
        // As the settings window stacks it: no taller than its content.
        section.resize(640, section.sizeHint().height());
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        SymbolImage *symbol = nullptr;
        for (SymbolImage *each : section.findChildren<SymbolImage *>()) {
            if (each->symbol() == u"display"_s) {
                symbol = each;
            }
        }
        QVERIFY(symbol);
        QCOMPARE(symbol->pointSize(), 44.0);
        QCOMPARE(symbol->height(), 44);
        QCOMPARE(symbol->y(), 18);
        // The row is exactly its inset, the symbol and the inset again, 80 in all, so the texts
        // beside the symbol must not make it taller.
        QCOMPARE(symbol->parentWidget()->height(), 18 + 44 + 18);
    }

    void rememberedDisplaysAreNamedAttachedAndPinned()
    {
        TestStore test;
        AppStore &store = test.create();
        // An id that no profile has, stored for display B as text without braces: a pin whose
        // profile is gone.
        const QUuid deleted = QUuid::createUuid();
        edit(store, [&](DockConfiguration &configuration) {
            DesktopOptions options = configuration.desktopOptions();
            options.displayNames = { { u"A"_s, u"Left"_s }, { u"B"_s, u"Right"_s } };
            options.displayProfiles = { { u"B"_s, deleted.toString(QUuid::WithoutBraces) } };
            configuration.setDesktopOptions(options);
            configuration.profiles = { profile(u"Home"_s) };
        });
        // No display is connected, so both rows can only come from the stored names.
        ScreensSection section(store, {});
        SettingsCard *card = section.rememberedCard();
        QCOMPARE(card->findChildren<QLineEdit *>().size(), 2);
        // Switches wait for the choice of attached displays, and pickers wait for a second
        // profile. With neither in place, a row offers its name only.
        QVERIFY(card->findChildren<SettingsSwitch *>().isEmpty());
        QVERIFY(card->findChildren<QComboBox *>().isEmpty());

        // "Attached" shows once the choice is the attached displays; B then A is that order.
        edit(store, [](DockConfiguration &configuration) { configuration.display = u"attached"_s; });
        refresh(section);
        QList<SettingsSwitch *> attached = card->findChildren<SettingsSwitch *>();
        QCOMPARE(attached.size(), 2);
        // The lower row is clicked first, so the stored order B, A is that of the clicks. An order
        // taken from the rows would give A, B.
        attached[1]->click();
        attached[0]->click();
        QCOMPARE(store.config().desktopOptions().attachedDisplays, (QStringList { u"B"_s, u"A"_s }));

        // A typed name is stored as typed, an emptied one keeps its entry.
        QLineEdit *name = card->findChildren<QLineEdit *>()[0];
        name->clear();
        QTest::keyClicks(name, u"<b>Desk</b>"_s);
        // Nothing confirms the input: no Enter is pressed and the field keeps its focus, so the
        // name has to be written while it is typed. The markup characters stay as they are.
        QCOMPARE(store.config().desktopOptions().displayNames.value(u"A"_s), u"<b>Desk</b>"_s);
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Backspace);
        // An empty name and a missing entry are different things: the entry keeps the display in
        // the list of remembered ones, so clearing its name must not drop the row.
        QVERIFY(store.config().desktopOptions().displayNames.contains(u"A"_s));
        QCOMPARE(store.config().desktopOptions().displayNames.value(u"A"_s), QString());
        // However long: no length limit cuts what is typed, nor what the field shows of it.
        const QString longName = u"Studio display by the window, "_s.repeated(20) + u"left"_s;
        QTest::keyClicks(name, longName);
        QCOMPARE(store.config().desktopOptions().displayNames.value(u"A"_s), longName);
        refresh(section);
        QCOMPARE(card->findChildren<QLineEdit *>()[0]->text(), longName);
        // The field is looked up again because the refresh may have replaced it. The cursor of a
        // filled field stands at the end, so Backspace takes off the last character and the rest
        // must be stored whole.
        QTest::keyClick(card->findChildren<QLineEdit *>()[0], Qt::Key_Backspace);
        QCOMPARE(store.config().desktopOptions().displayNames.value(u"A"_s), longName.chopped(1));
        // Only a name no one types, from a file written elsewhere, is shown clipped; it stays stored.
        const QString written(100000, u'x');
        edit(store, [&](DockConfiguration &configuration) {
            DesktopOptions options = configuration.desktopOptions();
            options.displayNames.insert(u"B"_s, written);
            configuration.setDesktopOptions(options);
        });
        refresh(section);
        // Clipping affects only what is shown. If showing the name also wrote it back, the stored
        // one would be cut without anyone having edited it.
        QCOMPARE(card->findChildren<QLineEdit *>()[1]->text(), DisplayText::clipped(written));
        QCOMPARE(store.config().desktopOptions().displayNames.value(u"B"_s), written);

        // With two profiles each display picks one; a pin to a deleted profile shows none.
        edit(store,
             [](DockConfiguration &configuration) { configuration.profiles.append(profile(u"Work"_s)); });
        refresh(section);
        QList<QComboBox *> pins = card->findChildren<QComboBox *>();
        QCOMPARE(pins.size(), 2);
        // Entry 0 means that no profile is pinned, which is true of A. B has a pin that matches no
        // profile, so nothing is chosen, and the stale pin does not look like a deliberate choice.
        QCOMPARE(pins[0]->currentIndex(), 0);
        QCOMPARE(pins[1]->currentIndex(), -1);
        pins[0]->activated(2);
        // The profiles follow entry 0, so entry 2 is the profile at index 1. The pin is kept as
        // text and is turned back into an id, so braces make no difference to the comparison.
        QCOMPARE(QUuid(store.config().desktopOptions().displayProfiles.value(u"A"_s)),
                 store.config().profiles[1].id);
        pins[1]->activated(0);
        // Choosing entry 0 removes the entry instead of storing an empty id, which also clears
        // away the pin to the deleted profile.
        QVERIFY(!store.config().desktopOptions().displayProfiles.contains(u"B"_s));
        // The attached order is kept while the toggles are hidden.
        edit(store, [](DockConfiguration &configuration) { configuration.display = u"all"_s; });
        refresh(section);
        QCOMPARE(store.config().desktopOptions().attachedDisplays, (QStringList { u"B"_s, u"A"_s }));
    }
};

// Starts a Qt application, which widgets need before they can be built, and runs the slots. The
// class is declared in this source file, so the code moc makes for it has to be included after it.
QTEST_MAIN(SettingsSectionsTest)
#include "SettingsSectionsTest.moc"
