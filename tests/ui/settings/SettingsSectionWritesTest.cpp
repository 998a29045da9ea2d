// The Profiles, Dock, Appearance, Shortcuts and Privacy sections, offscreen: each control's one
// write through the store, the values it shows, and the refusals that must change nothing.

#include "model/catalog/Catalog.h"
#include "model/common/JsonReader.h"
#include "services/icons/AssetStore.h"
#include "services/icons/DockBackgroundCache.h"
#include "store/AppStore.h"
#include "support/AnsweringFilePicker.h"
#include "support/HostileFiles.h"
#include "support/InkColumns.h"
#include "support/MemoryPermissionProbes.h"
#include "support/PaintRecorder.h"
#include "support/Pictures.h"
#include "support/TestStore.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/AppearanceSection.h"
#include "ui/settings/DockSection.h"
#include "ui/settings/DockStyleButton.h"
#include "ui/settings/PermissionRow.h"
#include "ui/settings/PrivacySection.h"
#include "ui/settings/ProfilesSection.h"
#include "ui/settings/SettingsCard.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSlider.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/ShortcutsSection.h"
#include "ui/shell/ShortcutRecorder.h"
#include "ui/theme/SymbolImage.h"

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Each call gives a fresh id. The title is empty unless given, and an untitled widget is how the
// Dock test reaches the names taken from the catalog or the kind.
DockWidget widget(const QString &kind, const QString &title = {})
{
    return DockWidget { QUuid::createUuid(), kind, title, {} };
}

// Profiles are named P0, P1 and so on, their widgets T0, T1, and the first profile is active. The
// count must be at least one, since first() is called on the list. For example, withProfiles(2, 2)
// gives P0 and P1 with T0 and T1 in each.
DockConfiguration withProfiles(int count, int widgets = 0)
{
    DockConfiguration configuration;
    configuration.profiles.clear();
    for (int i = 0; i < count; ++i) {
        DockProfile profile { QUuid::createUuid(), u"P"_s + QString::number(i), {} };
        for (int w = 0; w < widgets; ++w) {
            profile.widgets.append(widget(u"timer"_s, u"T"_s + QString::number(w)));
        }
        configuration.profiles.append(profile);
    }
    configuration.activeProfileID = configuration.profiles.first().id;
    return configuration;
}

// Finds a switch by the name a screen reader is told. The result is null when there is none, which
// one test relies on to show that a switch is not offered.
SettingsSwitch *switchNamed(const QWidget &section, const QString &name)
{
    for (SettingsSwitch *control : section.findChildren<SettingsSwitch *>()) {
        if (control->accessibleName() == name) {
            return control;
        }
    }
    return nullptr;
}

// As the shown settings window does: every change of the store reaches the section.
void followStore(AppStore &store, SettingsSection &section)
{
    // The section is the receiver, so Qt drops the connection when either object is destroyed,
    // whichever goes first.
    QObject::connect(&store, &AppStore::configChanged, &section, &SettingsSection::refresh);
}

// Picks an entry as a user would. setCurrentIndex() alone does not emit activated(), which Qt
// keeps for the user's own choice, so the signal is sent by hand. A missing label fails the test,
// but QVERIFY leaves only this helper and the caller goes on.
void choose(QComboBox &box, const QString &label)
{
    const int index = box.findText(label);
    QVERIFY(index >= 0);
    box.setCurrentIndex(index);
    Q_EMIT box.activated(index);
}

} // namespace

// A test that needs a store builds its own TestStore, fills the environment before create(), sets
// the configuration and then makes the section over it. No store or section is carried from one
// test to the next.
class SettingsSectionWritesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // -- Profiles ---------------------------------------------------------------------------

    void createNamesTheNewProfile_data()
    {
        // A name that is empty or blank gets the default one, but spaces are not trimmed from a
        // name with other characters: "  Work  " is stored with the two spaces on either side.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString() << u"New Profile"_s;
        QTest::newRow("spaces") << u"   "_s << u"New Profile"_s;
        QTest::newRow("line break") << u"\n"_s << u"New Profile"_s;
        QTest::newRow("spaces around are kept") << u"  Work  "_s << u"  Work  "_s;
    }

    void createNamesTheNewProfile()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        TestStore test;
        AppStore &store = test.create();
        // The one profile has two widgets, so the empty widget list below shows that the new
        // profile is not a copy of it.
        store.setConfig(withProfiles(1, 2));
        ProfilesSection section(store);
        followStore(store, section);
        section.newName()->setText(typed);
        section.createButton()->click();

        QCOMPARE(store.config().profiles.size(), 2);
        // profile() is the active profile. Creating one also makes it active, so the name read
        // here is the new one's.
        QCOMPARE(store.profile().name, name);
        QVERIFY(store.profile().widgets.isEmpty());
        QVERIFY(section.newName()->text().isEmpty());
        QCOMPARE(section.rows().size(), 2);
        QCOMPARE(section.rows().last().mark->symbol(), u"checkmark.circle.fill"_s);
        QCOMPARE(section.rows().first().mark->symbol(), u"circle"_s);
        // Whatever the name, the configuration still saves.
        QVERIFY(!store.error());
    }

    // A profile row's mark and delete symbol are as large as the row's 13-point text.
    void aProfileRowsSymbolsAreOfItsTextsSize()
    {
        TestStore test;
        AppStore &store = test.create();
        store.setConfig(withProfiles(2));
        ProfilesSection section(store);
        followStore(store, section);
        // The first row's profile is active, so the mark measured is the filled check mark and not
        // the empty circle.
        const ProfilesSection::Row row = section.rows().first();
        for (SymbolButton *button : { row.mark, row.remove }) {
            // The section is never shown, so the button is given its size by hand before it is
            // drawn.
            button->resize(button->sizeHint());
            const QSize drawn = inkBounds(*button).size();
            const QSize wanted = symbolInk(button->symbol(), 13);
            // One pixel either way is allowed, as the drawn ink is measured in whole pixels.
            QVERIFY2(std::abs(drawn.width() - wanted.width()) <= 1
                         && std::abs(drawn.height() - wanted.height()) <= 1,
                     qPrintable(u"%1: %2 x %3 drawn, %4 x %5 for 13 points"_s.arg(button->symbol())
                                    .arg(drawn.width())
                                    .arg(drawn.height())
                                    .arg(wanted.width())
                                    .arg(wanted.height())));
        }
    }

    void duplicateCopiesTheActiveProfile()
    {
        TestStore test;
        AppStore &store = test.create();
        DockConfiguration configuration = withProfiles(2, 2);
        configuration.profiles[0].name = u"Everyday"_s;
        store.setConfig(configuration);
        ProfilesSection section(store);
        followStore(store, section);
        // A typed name plays no part in duplicating: the copy is named after its source and the
        // text stays in the field.
        section.newName()->setText(u"kept"_s);
        section.duplicateButton()->click();

        QCOMPARE(store.profile().name, u"Everyday Copy"_s);
        QCOMPARE(store.profile().widgets.size(), 2);
        // The copied widgets keep their titles but get ids of their own. Were the ids shared, a
        // call that names a widget by id, such as move() or remove(), could not tell the copy from
        // the original.
        QVERIFY(store.profile().widgets.first().id != configuration.profiles[0].widgets.first().id);
        QCOMPARE(store.profile().widgets.first().title, configuration.profiles[0].widgets.first().title);
        QCOMPARE(section.newName()->text(), u"kept"_s);
    }

    void aFullListTakesNoMoreProfiles()
    {
        TestStore test;
        AppStore &store = test.create();
        // Twenty is the full list. Both ways to a twenty-first profile are tried and the whole
        // configuration is compared, so a changed active profile would fail too.
        store.setConfig(withProfiles(20));
        const DockConfiguration before = store.config();
        ProfilesSection section(store);
        followStore(store, section);
        section.newName()->setText(u"One more"_s);
        section.createButton()->click();
        section.duplicateButton()->click();
        QCOMPARE(store.config(), before);
        // The typed name is cleared even though the creation was refused.
        QVERIFY(section.newName()->text().isEmpty());
    }

    void deletingAndPickingMoveTheMark()
    {
        TestStore test;
        AppStore &store = test.create();
        store.setConfig(withProfiles(1));
        ProfilesSection section(store);
        followStore(store, section);
        // With a single profile its delete button is off, which keeps the list from becoming
        // empty.
        QVERIFY(!section.rows().first().remove->isEnabled());

        section.newName()->setText(u"Second"_s);
        section.createButton()->click();
        QCOMPARE(section.rows().size(), 2);
        QVERIFY(section.rows().first().remove->isEnabled());
        // Creating "Second" made it active, so this press has a change to make: it moves the mark
        // back to P0.
        section.rows().first().mark->click();
        QCOMPARE(store.profile().name, u"P0"_s);

        // Deleting the active profile makes the other one active.
        section.rows().first().remove->click();
        QCOMPARE(store.config().profiles.size(), 1);
        QCOMPARE(store.profile().name, u"Second"_s);
        QCOMPARE(section.rows().size(), 1);
        QCOMPARE(section.rows().first().mark->symbol(), u"checkmark.circle.fill"_s);
        QVERIFY(!section.rows().first().remove->isEnabled());
    }

    // Every keystroke renames; a blank name is never written, and the field shows the stored one
    // again.
    void renamingWritesEveryKeystrokeButNeverABlankName()
    {
        TestStore test;
        AppStore &store = test.create();
        store.setConfig(withProfiles(2));
        ProfilesSection section(store);
        followStore(store, section);
        QLineEdit *name = section.rows().at(1).name;
        // Made after the setting up, so it counts the renames alone.
        QSignalSpy writes(&store, &AppStore::configChanged);

        name->selectAll();
        // With the old name selected, the first key replaces it. H, Ho, Hom and Home are each
        // stored in turn, which makes four changes.
        QTest::keyClicks(name, u"Home"_s);
        QCOMPARE(writes.count(), 4);
        QCOMPARE(store.config().profiles.at(1).name, u"Home"_s);
        // The refresh after each write must keep this very field. A row built anew would take the
        // cursor away from the user in the middle of a word.
        QCOMPARE(section.rows().at(1).name, name);

        // Emptied, or typed over with blanks, the field reads the stored name again at once.
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Backspace);
        QCOMPARE(writes.count(), 4);
        QCOMPARE(name->text(), u"Home"_s);
        name->selectAll();
        // The space replaces the whole selection, so the text is one blank, which is refused just
        // as an empty one is.
        QTest::keyClicks(name, u" "_s);
        QCOMPARE(writes.count(), 4);
        QCOMPARE(name->text(), u"Home"_s);
        QCOMPARE(store.config().profiles.at(1).name, u"Home"_s);
    }

    // -- Dock -------------------------------------------------------------------------------

    void runningAppsIsOneChoiceOfTwoFields_data()
    {
        // The box shows two stored values as one choice: liveApps, and the placement kept in the
        // desktop options. While liveApps is off it reads "Don't show" whatever the placement.
        QTest::addColumn<bool>("liveApps");
        QTest::addColumn<bool>("withOptions");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("storedLive");
        QTest::addColumn<QString>("storedPlacement");
        // The store starts with the apps off and the placement beforeApps, so "Don't show" is
        // read. Choosing "Right side" then sets both fields in one write.
        QTest::newRow("off shows don't show; right turns on") << false << true << "Don't show"
                                                              << "Right side" << true << "right";
        // Here liveApps alone changes. The placement stays beforeApps, so it is not lost while the
        // apps are hidden.
        QTest::newRow("don't show keeps the placement") << true << true << "Before apps"
                                                        << "Don't show" << false << "beforeApps";
        // Without options the placement comes from the default, shown as "Right side". The choice
        // then creates the options with "left" in them.
        QTest::newRow("no options read the default") << true << false << "Right side"
                                                     << "Left side" << true << "left";
        QTest::newRow("after apps") << false << true << "Don't show"
                                    << "After apps" << true << "afterApps";
    }

    void runningAppsIsOneChoiceOfTwoFields()
    {
        QFETCH(bool, liveApps);
        QFETCH(bool, withOptions);
        QFETCH(QString, shown);
        QFETCH(QString, chosen);
        QFETCH(bool, storedLive);
        QFETCH(QString, storedPlacement);
        TestStore test;
        AppStore &store = test.create();
        DockConfiguration configuration = withProfiles(1);
        configuration.liveApps = liveApps;
        if (withOptions) {
            DesktopOptions options;
            options.runningAppsPlacement = u"beforeApps"_s;
            configuration.setDesktopOptions(options);
        } else {
            // reset() leaves the optional empty, which is not the same as options with default
            // values: the test checks further down that the choice fills it.
            configuration.desktop.reset();
        }
        store.setConfig(configuration);
        DockSection section(store);
        followStore(store, section);
        QCOMPARE(section.runningApps()->currentText(), shown);

        QSignalSpy writes(&store, &AppStore::configChanged);
        choose(*section.runningApps(), chosen);
        // Two fields can change, yet the store announces one change. Two writes would show
        // listeners a state with just one of the fields set.
        QCOMPARE(writes.count(), 1);
        QCOMPARE(store.config().liveApps, storedLive);
        QVERIFY(store.config().desktop);
        QCOMPARE(store.config().desktopOptions().runningAppsPlacement, storedPlacement);
        QCOMPARE(section.runningApps()->currentText(), chosen);
    }

    // Passes through the hidden state before choosing a placement, so the second choice has to
    // turn the apps on and set the placement together.
    void dontShowThenAfterAppsStoresAfterApps()
    {
        TestStore test;
        AppStore &store = test.create();
        DockConfiguration configuration = withProfiles(1);
        configuration.liveApps = true;
        store.setConfig(configuration);
        DockSection section(store);
        followStore(store, section);
        choose(*section.runningApps(), u"Don't show"_s);
        // Made after the first choice, so only the second is counted.
        QSignalSpy writes(&store, &AppStore::configChanged);
        choose(*section.runningApps(), u"After apps"_s);
        QCOMPARE(writes.count(), 1);
        QVERIFY(store.config().liveApps);
        QCOMPARE(store.config().desktopOptions().runningAppsPlacement, u"afterApps"_s);
    }

    // One section is taken through three configurations and then its buttons are pressed, so each
    // later step depends on the order of widgets the earlier ones left.
    void listsTheActiveProfilesWidgets()
    {
        TestStore test;
        AppStore &store = test.create();
        DockConfiguration configuration = withProfiles(1);
        configuration.profiles[0].name = u"Everyday"_s;
        store.setConfig(configuration);
        DockSection section(store);
        followStore(store, section);
        QCOMPARE(section.countLine()->text(), u"Everyday · 0 widgets"_s);
        // The desktop's headline style.
        QCOMPARE(section.countLine()->font(), Theme::font(Theme::NamedStyle::headline));
        QVERIFY(section.rows().isEmpty());

        configuration.profiles[0].widgets = { widget(u"timer"_s, u"Tea"_s) };
        store.setConfig(configuration);
        QCOMPARE(section.countLine()->text(), u"Everyday · 1 widget"_s);

        // A row is named in three ways: by the title if there is one, by the catalog's name for an
        // untitled widget of a known kind, and by the kind itself for "teleporter".
        configuration.profiles[0].widgets
            = { widget(u"timer"_s, u"Tea"_s), widget(u"weatherCurrent"_s), widget(u"teleporter"_s) };
        store.setConfig(configuration);
        QCOMPARE(section.countLine()->text(), u"Everyday · 3 widgets"_s);
        QCOMPARE(section.rows().size(), 3);
        QCOMPARE(section.rows().at(0).name->text(), u"Tea"_s);
        QCOMPARE(section.rows().at(1).name->text(), Catalog::find(u"weatherCurrent"_s).name);
        QCOMPARE(section.rows().at(2).name->text(), u"teleporter"_s);

        // Past either end, nothing moves.
        QSignalSpy writes(&store, &AppStore::configChanged);
        section.rows().first().up->click();
        section.rows().last().down->click();
        QCOMPARE(writes.count(), 0);
        // Tea goes from the first place to the second. The first row now belongs to the untitled
        // weather widget, and that is the one the edit button below must name.
        section.rows().first().down->click();
        QCOMPARE(store.widgets().at(1).title, u"Tea"_s);

        QSignalSpy edits(&section, &DockSection::editRequested);
        QSignalSpy adds(&section, &DockSection::addWidgetsRequested);
        section.rows().first().edit->click();
        section.addButton()->click();
        QCOMPARE(edits.count(), 1);
        // first().first() is the first argument of the first emission. The signal carries a whole
        // widget, which is recognised by its id.
        QCOMPARE(edits.first().first().value<DockWidget>().id, store.widgets().first().id);
        QCOMPARE(adds.count(), 1);
    }

    // The pointer's display shows another profile; the list and its buttons stay with the
    // active one.
    void theButtonsActOnTheListedProfile()
    {
        TestStore test;
        AppStore &store = test.create();
        DockConfiguration configuration = withProfiles(2, 3);
        DesktopOptions options;
        // The display is tied to the second profile by the text form of its id, while the first
        // remains the active one.
        options.displayProfiles.insert(u"DP-2"_s, JsonReader::uuidText(configuration.profiles[1].id));
        configuration.setDesktopOptions(options);
        store.setConfig(configuration);
        // From here the store's display shows the second profile, so a button that acted on the
        // shown profile instead of the listed one would change profiles[1].
        store.setActiveDisplay(u"DP-2"_s);
        DockSection section(store);
        followStore(store, section);
        const QList<DockWidget> listed = configuration.profiles[0].widgets;
        QCOMPARE(section.rows().first().widget, listed.first().id);

        section.rows().first().down->click();
        QCOMPARE(store.config().profiles[0].widgets.at(1).id, listed.first().id);
        // The order is now T1, T0, T2, so the last row is T2 and the profile is left with two
        // widgets.
        section.rows().last().remove->click();
        QCOMPARE(store.config().profiles[0].widgets.size(), 2);
        QCOMPARE(store.config().profiles[1].widgets, configuration.profiles[1].widgets);
    }

    void aRemovalWhoseCredentialsFailStillRemoves()
    {
        TestStore test;
        // Both credential operations are made to fail before the store is created, so it meets the
        // failures from the start.
        test.credentials.fail(MemoryCredentialStore::Operation::Remove, -1);
        test.credentials.fail(MemoryCredentialStore::Operation::List, -1);
        AppStore &store = test.create();
        store.setConfig(withProfiles(1, 2));
        // The real window is used here, so the section's refresh comes from the window's own
        // connection and not from followStore().
        SettingsView view(store, u"Dock"_s);
        view.show();
        auto *section = qobject_cast<DockSection *>(view.details());
        QVERIFY(section);
        const QUuid gone = section->rows().first().widget;
        section->rows().first().remove->click();
        // The failure is waited for, as it may arrive after the click has returned. The widget is
        // gone all the same.
        QTRY_VERIFY(store.error());
        QVERIFY(store.error()->startsWith(u"A stored credential could not be removed: "_s));
        QCOMPARE(store.widgets().size(), 1);
        QVERIFY(store.widgets().first().id != gone);
        QCOMPARE(section->rows().size(), 1);
    }

    // -- Appearance -------------------------------------------------------------------------

    void theBackgroundNote_data()
    {
        // The note is decided in this order: no picture, then an opaque style, then reduced
        // transparency, and otherwise no note. Two rows settle the order: black with transparency
        // reduced gets the general note without a picture, and the sentence about the style with
        // one.
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<QString>("note");
        QTest::newRow("no picture")
            << QString() << "black" << true
            << "Sits under the dock style. A glass style lets it through; an opaque one does not.";
        QTest::newRow("black covers it, reduced or not")
            << "abc"
            << "black" << true
            << "The Black style is opaque, so it covers the picture. Try a glass style to see it.";
        QTest::newRow("white covers it")
            << "abc"
            << "white" << false
            << "The White style is opaque, so it covers the picture. Try a glass style to see it.";
        QTest::newRow("reduced transparency hides it")
            << "abc"
            << "transparent" << true << "Reduce transparency is on, so the picture is hidden.";
        QTest::newRow("glass shows it") << "abc"
                                        << "transparent" << false << QString();
        // An unknown style gets no warning, and with "plaid" no style button is chosen either.
        QTest::newRow("unknown style is not opaque") << "abc"
                                                     << "plaid" << false << QString();
    }

    void theBackgroundNote()
    {
        QFETCH(QString, picture);
        QFETCH(QString, style);
        QFETCH(bool, reduced);
        QFETCH(QString, note);
        TestStore test;
        AppStore &store = test.create();
        DockConfiguration configuration = withProfiles(1);
        configuration.style = style;
        DesktopOptions options;
        // The text need not name a stored picture: what the note depends on is whether it is
        // empty.
        options.backgroundImage = picture;
        options.reduceTransparency = reduced;
        configuration.setDesktopOptions(options);
        store.setConfig(configuration);
        AppearanceSection section(store);
        followStore(store, section);
        // isHidden() is asked rather than isVisible(): the section is never shown, so its children
        // all count as invisible, while isHidden() tells whether one was hidden itself.
        QCOMPARE(section.backgroundNote()->isHidden(), note.isEmpty());
        QCOMPARE(section.backgroundNote()->text(), note);
        QCOMPARE(section.removeButton()->isHidden(), picture.isEmpty());
        QCOMPARE(section.blurSlider()->isHidden(), picture.isEmpty());
        for (DockStyleButton *button : section.styleButtons()) {
            QCOMPARE(button->isChosen(), button->style().value == style);
            // A screen reader is told the chosen style too.
            QCOMPARE(bool(QAccessible::queryAccessibleInterface(button)->state().checked),
                     button->style().value == style);
        }
    }

    // "Remove" is drawn as a destructive button: its word in the scheme's red.
    void removingThePictureIsDestructive_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void removingThePictureIsDestructive()
    {
        QFETCH(bool, dark);
        const ColorScheme scheme = dark ? ColorScheme::dark : ColorScheme::light;
        TestStore test;
        AppStore &store = test.create();
        DockConfiguration configuration = withProfiles(1);
        DesktopOptions options;
        options.backgroundImage = u"abc"_s;
        configuration.setDesktopOptions(options);
        store.setConfig(configuration);
        AppearanceSection section(store);
        // The other scheme's palette goes first, so the button has to change colour with the
        // palette. One that kept its first ink would fail.
        section.setPalette(
            Theme::palette(scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark));
        section.setPalette(Theme::palette(scheme));
        section.resize(640, 1600);
        // The section is never shown, so it is given a size and its layout is applied by hand
        // before it is painted.
        section.layout()->activate();
        PaintRecorder recorder(section.size());
        QPainter painter(&recorder);
        section.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        // The drawn words are recorded with their colours, so the button's word is looked up by
        // its text instead of being sought in pixels.
        const auto remove
            = std::find_if(recorder.marks().cbegin(), recorder.marks().cend(),
                           [](const PaintRecorder::Mark &mark) { return mark.text == u"Remove"_s; });
        QVERIFY(remove != recorder.marks().cend());
        // The red of text: the dark scheme's lighter one, which reads on the dark button.
        QCOMPARE(remove->color, ThemeColor::redText().resolve(scheme));
    }

    void tileBordersFollowTheFillsUntilSet()
    {
        TestStore test;
        AppStore &store = test.create();
        DockConfiguration configuration = withProfiles(1);
        // The setting has three states: while it is unset the borders follow the fills, and once
        // it is true or false they go their own way.
        configuration.tileBorders.reset();
        store.setConfig(configuration);
        AppearanceSection section(store);
        followStore(store, section);
        SettingsSwitch *fills = switchNamed(section, u"Tile fills"_s);
        SettingsSwitch *borders = switchNamed(section, u"Tile borders"_s);
        QVERIFY(fills && borders);
        fills->click();
        QVERIFY(!store.config().tiles);
        QVERIFY(!borders->isChecked());
        // This asks whether the optional is empty, not what it holds: merely following the fills
        // must not write a value for the borders.
        QVERIFY(!store.config().tileBorders);
        // The switch reads off, so one press writes true, and from then on the borders are on
        // though the fills are off.
        borders->click();
        QCOMPARE(store.config().tileBorders, std::optional<bool>(true));
        QVERIFY(!store.config().tiles);
    }

    // Indexes 3 and 4 are the white and black buttons. Three presses give three changes, including
    // the two that ask for the style already set: an equal value is not skipped.
    void pressingTheCurrentStyleWritesAgain()
    {
        TestStore test;
        AppStore &store = test.create();
        DockConfiguration configuration = withProfiles(1);
        configuration.style = u"white"_s;
        store.setConfig(configuration);
        AppearanceSection section(store);
        followStore(store, section);
        QSignalSpy writes(&store, &AppStore::configChanged);
        section.styleButtons().at(3)->click();
        QCOMPARE(writes.count(), 1);
        QCOMPARE(store.config().style, u"white"_s);
        section.styleButtons().at(4)->click();
        QCOMPARE(store.config().style, u"black"_s);
        QVERIFY(section.styleButtons().at(4)->isChosen());
        // Chosen again: asked for again, and still the chosen one.
        section.styleButtons().at(4)->click();
        QCOMPARE(writes.count(), 3);
        // A press on the chosen button must not toggle it off, as it would an ordinary checkable
        // button.
        QVERIFY(section.styleButtons().at(4)->isChosen());
    }

    // One picture is stored first; then come a damaged file, a missing one, a text file and a
    // cancelled panel. The stored picture must survive the refused files before the button removes
    // it.
    void theBackgroundPictureComesFromThePanel()
    {
        QTemporaryDir folder;
        const QString picture = folder.filePath(u"Harbour.png"_s);
        QVERIFY(Pictures::solid(64, 48, QColor(20, 80, 160)).save(picture));
        AnsweringFilePicker files;
        TestStore test;
        test.environment.filePicker = &files;
        AppStore &store = test.create();
        store.setConfig(withProfiles(1));
        AppearanceSection section(store);
        followStore(store, section);

        files.answer = { picture };
        section.chooseButton()->click();
        QCOMPARE(files.requests.size(), 1);
        QCOMPARE(files.requests.first().mimeTypes,
                 (QStringList { u"image/png"_s, u"image/jpeg"_s, u"image/heic"_s }));
        QCOMPARE(files.requests.first().prompt, u"Choose"_s);
        // Read off the main thread.
        QTRY_VERIFY(!store.config().desktopOptions().backgroundImage.isEmpty());
        QVERIFY(!store.error());
        const QString stored = store.config().desktopOptions().backgroundImage;
        QVERIFY(!stored.isEmpty());
        QVERIFY(!section.removeButton()->isHidden());
        QCOMPARE(section.darkenSlider()->readout()->text(), u"20 %"_s);
        // Decoded with the read: the dock's first drawing of it decodes nothing.
        QCOMPARE(DockBackgroundCache::shared().count(), 1);
        // The key held in the configuration finds the picture that was decoded with the read, and
        // its size shows that it was not scaled.
        const std::optional<QImage> drawn = DockBackgroundCache::shared().image(stored, 0, store.assets());
        QVERIFY(drawn);
        QCOMPARE(drawn->size(), QSize(64, 48));

        // Whole up to its pixels, which the store never reads: refused by the read's decode.
        const QString damaged = folder.filePath(u"Damaged.png"_s);
        QFile damagedFile(damaged);
        QVERIFY(damagedFile.open(QIODevice::WriteOnly)
                && damagedFile.write(Pictures::pngWithDamagedBody(Pictures::solid(64, 48, Qt::red))) > 0);
        // Closed so that the bytes have left the QFile's buffer before the section opens the file.
        damagedFile.close();
        files.answer = { damaged };
        section.chooseButton()->click();
        QTRY_COMPARE(store.error(), std::optional(u"That image couldn't be decoded. It may be damaged."_s));
        QCOMPARE(store.config().desktopOptions().backgroundImage, stored);
        // Cleared between attempts, so that an error left from one file cannot be taken for the
        // next one's.
        store.setError(std::nullopt);

        // Gone before it is read: the old picture stays and the user is told.
        files.answer = { folder.filePath(u"Vanished.png"_s) };
        section.chooseButton()->click();
        QTRY_COMPARE(
            store.error(),
            std::optional(u"The picture could not be read: “\u2068Vanished.png\u2069” is not there."_s));
        QCOMPARE(store.config().desktopOptions().backgroundImage, stored);

        // Not a picture: the store's sentence.
        store.setError(std::nullopt);
        // The name ends in .png but the content is words, so the refusal has to come from the
        // bytes.
        const QString text = folder.filePath(u"notes.png"_s);
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("just words") > 0);
        file.close();
        files.answer = { text };
        section.chooseButton()->click();
        QTRY_VERIFY(store.error());
        QCOMPARE(store.config().desktopOptions().backgroundImage, stored);

        // Cancelled: nothing.
        store.setError(std::nullopt);
        files.answer.clear();
        section.chooseButton()->click();
        QVERIFY(!store.error());

        // Removing takes the picture alone: the blur stays as it was, though its slider hides, and
        // so is there for the next picture.
        const double blur = store.config().desktopOptions().backgroundBlur;
        section.removeButton()->click();
        QVERIFY(store.config().desktopOptions().backgroundImage.isEmpty());
        QCOMPARE(store.config().desktopOptions().backgroundBlur, blur);
        QVERIFY(section.blurSlider()->isHidden());
    }

    // Whatever was chosen is refused as opened: never read or waited on, the windows stay
    // live, the picture behind the dock stays and the user is told why.
    void aChosenPictureThatIsNoFileChangesNothing_data() { HostileFiles::addRows(); }
    void aChosenPictureThatIsNoFileChangesNothing()
    {
        QFETCH(std::optional<HostileFiles::Kind>, hostile);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"Harbour.png"_s);
        QVERIFY(HostileFiles::make(*hostile, path));
        AnsweringFilePicker files;
        TestStore test;
        test.environment.filePicker = &files;
        AppStore &store = test.create();
        AppearanceSection section(store);
        // No configuration is set and no refresh is connected: the store's own starting
        // configuration is compared whole, and nothing the section shows is checked.
        const DockConfiguration before = store.config();

        files.answer = { path };
        section.chooseButton()->click();
        // The 2 GB file is refused for its size, with the store's own sentence for 2,000,000,000
        // bytes. The other kinds are refused for not being regular files.
        const QString expected = *hostile == HostileFiles::Kind::sparse2GB
            ? store.assets().tooLarge(u"Harbour.png"_s, 2'000'000'000)
            : u"The picture could not be read: “\u2068Harbour.png\u2069” is not a regular file."_s;
        QTRY_COMPARE(store.error(), std::optional(expected));
        QCOMPARE(store.config(), before);
    }

    // -- Shortcuts --------------------------------------------------------------------------

    void resetWritesTheDefaultsInOneChange_data()
    {
        // The enum travels through the data table as an int and is cast back in the test. The
        // profiles row has key 0, which is not used: that shortcut has modifiers alone.
        QTest::addColumn<int>("hotKey");
        QTest::addColumn<quint32>("key");
        QTest::addColumn<quint32>("modifiers");
        // 6400 is 4096 for Control plus 2304 for Alt with Meta, the two values that
        // theProfilePrefixKeepsOnlyModifiers gets from key presses.
        QTest::newRow("dock") << int(ShortcutsSection::dock) << 2u << 6400u;
        QTest::newRow("command bar") << int(ShortcutsSection::commandBar) << 49u << 6144u;
        QTest::newRow("profiles") << int(ShortcutsSection::profiles) << 0u << 6400u;
    }

    void resetWritesTheDefaultsInOneChange()
    {
        QFETCH(int, hotKey);
        QFETCH(quint32, key);
        QFETCH(quint32, modifiers);
        TestStore test;
        AppStore &store = test.create();
        DockConfiguration configuration = withProfiles(1);
        DesktopOptions options;
        // The keys and modifiers all start away from their defaults, and both switches are off, so
        // a reset that touched more than its own shortcut would show in the comparison.
        options.shortcutKey = 7;
        options.shortcutModifiers = 256;
        options.commandBarKey = 8;
        options.commandBarModifiers = 4096;
        options.profileModifiers = 512 + 256;
        options.dockShortcutEnabled = false;
        options.commandBarEnabled = false;
        configuration.setDesktopOptions(options);
        store.setConfig(configuration);
        ShortcutsSection section(store);
        followStore(store, section);

        QSignalSpy writes(&store, &AppStore::configChanged);
        section.resetButton(ShortcutsSection::HotKey(hotKey))->click();
        // Key and modifiers go out in one change, so no listener sees the new key with the old
        // modifiers.
        QCOMPARE(writes.count(), 1);
        // Starts as a copy of what was stored and takes over just the fields of the pressed
        // shortcut, so the whole options can be compared at once.
        DesktopOptions expected = options;
        switch (hotKey) {
        case ShortcutsSection::dock:
            expected.shortcutKey = key;
            expected.shortcutModifiers = modifiers;
            break;
        case ShortcutsSection::commandBar:
            expected.commandBarKey = key;
            expected.commandBarModifiers = modifiers;
            break;
        default:
            expected.profileModifiers = modifiers;
        }
        // The switches stay as they were.
        QCOMPARE(store.config().desktopOptions(), expected);
        // The recorder must show the restored modifiers too, not only the store hold them.
        QCOMPARE(section.recorder(ShortcutsSection::HotKey(hotKey))->shortcut().modifiers, modifiers);
    }

    // The application menu's keys, listed as plain lines of a padded card in the menu's order.
    void theAppShortcutsAreListedInPlainLines()
    {
        TestStore test;
        AppStore &store = test.create();
        ShortcutsSection section(store);
        SettingsCard *listed = nullptr;
        for (SettingsCard *card : section.findChildren<SettingsCard *>()) {
            if (card->title() == u"APP SHORTCUTS"_s) {
                listed = card;
            }
        }
        QVERIFY(listed);
        // The usual settings rows are not used here: the list is made of labels in the card's box,
        // action and keys in turn, and the texts are compared in that order.
        QVERIFY(listed->findChildren<SettingsRow *>().isEmpty());
        QStringList texts;
        for (QLabel *label : listed->box()->findChildren<QLabel *>()) {
            texts.append(label->text());
        }
        QCOMPARE(texts,
                 (QStringList { u"Settings"_s, u"Ctrl+,"_s, u"Add widgets"_s, u"Ctrl+N"_s,
                                u"Close current window"_s, u"Ctrl+W"_s }));
        const QFont plain
            = Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard);
        QCOMPARE(listed->box()->findChildren<QLabel *>().first()->font(), plain);
    }

    void theProfilePrefixKeepsOnlyModifiers()
    {
        TestStore test;
        AppStore &store = test.create();
        store.setConfig(withProfiles(1));
        ShortcutsSection section(store);
        followStore(store, section);
        ShortcutRecorder *recorder = section.recorder(ShortcutsSection::profiles);
        QVERIFY(recorder->isModifiersOnly());
        QCOMPARE(recorder->size(), QSize(170, 30));
        // The click starts the recording, and the key press that follows is what it takes.
        recorder->click();
        // P is dropped and the two modifiers stay: Alt with Meta is stored as 2304. The dock's own
        // key is still 2, so nothing went to the wrong shortcut.
        QTest::keyClick(recorder, Qt::Key_P, Qt::AltModifier | Qt::MetaModifier);
        QCOMPARE(store.config().desktopOptions().profileModifiers, 2304u);
        QCOMPARE(store.config().desktopOptions().shortcutKey, 2u);

        // A recorder works while its switch is off.
        switchNamed(section, u"Command Bar"_s)->click();
        // The command bar starts switched on, so one press turns it off. Its recorder then still
        // takes Control with K and stores 4096 for the modifier.
        QVERIFY(!store.config().desktopOptions().commandBarEnabled);
        section.recorder(ShortcutsSection::commandBar)->click();
        QTest::keyClick(section.recorder(ShortcutsSection::commandBar), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(store.config().desktopOptions().commandBarModifiers, 4096u);
    }

    // -- Privacy ----------------------------------------------------------------------------

    void permissionRowsShowWhatTheDesktopAnswers_data()
    {
        // A probe has three answers: true for granted, false for refused and empty when it cannot
        // tell. Granted reads "Allowed" with or without a settings page. The other two offer the
        // button if there is a page, and a refusal without one reads as not available.
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::addColumn<bool>("page");
        QTest::addColumn<QString>("state");
        QTest::newRow("granted") << std::optional<bool>(true) << true << "Allowed";
        QTest::newRow("granted, no page") << std::optional<bool>(true) << false << "Allowed";
        QTest::newRow("refused") << std::optional<bool>(false) << true << "Open Settings…";
        QTest::newRow("cannot tell") << std::optional<bool>() << true << "Open Settings…";
        QTest::newRow("refused, no page")
            << std::optional<bool>(false) << false << "Not available on this desktop";
    }

    void permissionRowsShowWhatTheDesktopAnswers()
    {
        QFETCH(std::optional<bool>, answer);
        QFETCH(bool, page);
        QFETCH(QString, state);
        MemoryPermissionProbes probes;
        for (const Permission permission : Permissions::all()) {
            // Only the microphone gets the row's answer. The rest are refused and have no page,
            // which is why the first permission reads "Not available on this desktop" in each
            // case.
            probes.answers.insert(permission, permission == Permission::microphone ? answer : false);
        }
        if (page) {
            probes.pages = { Permission::microphone };
        }
        TestStore test;
        test.environment.permissions = &probes;
        AppStore &store = test.create();
        PrivacySection section(store);
        followStore(store, section);

        QStringList titles;
        for (PermissionRow *row : section.permissionRows()) {
            titles.append(row->titleLabel()->text());
            QCOMPARE(row->isFirst(), row == section.permissionRows().first());
        }
        QCOMPARE(titles,
                 (QStringList { "Accessibility", "Screen Capture", "Microphone", "Calendar", "Reminders" }));
        PermissionRow *microphone = section.permissionRows().at(2);
        // The answer may come after the section is built, so the state is waited for.
        QTRY_COMPARE(microphone->state(), state);
        QCOMPARE(section.permissionRows().first()->state(), u"Not available on this desktop"_s);
        if (state == u"Allowed"_s) {
            // The check mark is the symbol, not a character of the text, and as large as the
            // word's 11 points: its ink, drawn at twice the density, is 22 pixels tall.
            const QList<SymbolImage *> marks = microphone->findChildren<SymbolImage *>();
            // isVisibleTo() asks whether the mark would be seen if the row were shown, since
            // nothing here is on a screen. A symbol the row keeps hidden is left out.
            const auto mark = std::find_if(marks.cbegin(), marks.cend(), [microphone](SymbolImage *mark) {
                return mark->symbol() == u"checkmark.circle.fill"_s && mark->isVisibleTo(microphone);
            });
            QVERIFY(mark != marks.cend());
            QImage ink((*mark)->sizeHint() * 2, QImage::Format_ARGB32_Premultiplied);
            ink.setDevicePixelRatio(2);
            ink.fill(Qt::transparent);
            (*mark)->resize((*mark)->sizeHint());
            (*mark)->render(&ink, QPoint(), QRegion(), QWidget::RenderFlags());
            // These starting values suit a search that may find nothing: an empty drawing gives -1
            // + 1 - height, a negative number, and fails the check instead of passing by chance.
            int top = ink.height();
            int bottom = -1;
            for (int y = 0; y < ink.height(); ++y) {
                for (int x = 0; x < ink.width(); ++x) {
                    // Fainter pixels are left out, as the soft edges of the drawing could add a
                    // line above or below.
                    if (qAlpha(ink.pixel(x, y)) > 64) {
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
                }
            }
            // Both end rows belong to the ink, so rows 3 to 24 make 24 + 1 - 3 = 22. Two pixels
            // either way are allowed.
            QVERIFY2(std::abs(bottom + 1 - top - 22) <= 2, qPrintable(QString::number(bottom + 1 - top)));
            const QList<QLabel *> labels = microphone->findChildren<QLabel *>();
            const auto allowed = std::find_if(labels.cbegin(), labels.cend(), [microphone](QLabel *label) {
                return label->text() == u"Allowed"_s && label->isVisibleTo(microphone);
            });
            QVERIFY(allowed != labels.cend());
            // The type scale's 11 points, medium, with the letter spacing of that size.
            const QFont word = (*allowed)->font();
            QCOMPARE(QFontInfo(word).pixelSize(), 11);
            QCOMPARE(word.weight(), QFont::Medium);
            // Qt keeps letter spacing in fixed point with steps of 1/64, so 0.2 cannot be held
            // exactly: 12/64 is 0.1875 and 13/64 is about 0.2031, and both are within this
            // tolerance.
            QVERIFY(qAbs(word.letterSpacing() - 0.2) < 1.0 / 64);
        }
        if (state == u"Open Settings…"_s) {
            microphone->openButton()->click();
            // The button must ask for the page of its own permission, once, and for no other.
            QCOMPARE(probes.revealed, QList<Permission> { Permission::microphone });
        }
    }

    void permissionNamesAreExact()
    {
        // Each permission must survive the trip to text and back. The refusals after the loop show
        // that the match is exact: "Accessibility" is the title shown to the user but not the
        // name, and an empty text gives no permission.
        for (const Permission permission : Permissions::all()) {
            QCOMPARE(Permissions::fromString(Permissions::toString(permission)), permission);
        }
        QVERIFY(!Permissions::fromString(u"Accessibility"_s));
        QVERIFY(!Permissions::fromString(u"screenrecording"_s));
        QVERIFY(!Permissions::fromString(QString()));
    }

    void theSwitchesAndTheAlertsButton()
    {
        TestStore test;
        AppStore &store = test.create();
        DockConfiguration configuration = withProfiles(1);
        configuration.desktop.reset();
        store.setConfig(configuration);
        PrivacySection section(store);
        followStore(store, section);
        SettingsSwitch *classic = switchNamed(section, u"Classic Status Menu"_s);
        QVERIFY(classic && !classic->isChecked());
        // A null result is wanted here: the section must not offer this switch.
        QVERIFY(!switchNamed(section, u"Hide From Screen Capture"_s));
        classic->click();
        // Default options with this one switch on: the press has to create the missing options and
        // leave the other values at their defaults.
        DesktopOptions expected;
        expected.classicMenu = true;
        QCOMPARE(store.config().desktop, std::optional<DesktopOptions>(expected));

        QCOMPARE(section.notificationsButton()->text(), u"Enable…"_s);
        QVERIFY(section.notificationsButton()->isEnabled());
        // Read back from the store, since the press has changed it. The earlier copy would undo
        // the classic menu.
        configuration = store.config();
        configuration.notificationsEnabled = true;
        store.setConfig(configuration);
        // Once notifications are on there is nothing left to ask for, so the button turns into a
        // plain statement that cannot be pressed.
        QCOMPARE(section.notificationsButton()->text(), u"Enabled"_s);
        QVERIFY(!section.notificationsButton()->isEnabled());
    }

    void theCredentialsRowNamesTheKeyringsService()
    {
        TestStore test;
        // The program's own service, not a test's.
        test.environment.credentialService.clear();
        AppStore &store = test.create();
        PrivacySection section(store);
        const QList<SettingsRow *> rows = section.findChildren<SettingsRow *>();
        const auto credentials = std::find_if(rows.cbegin(), rows.cend(), [](SettingsRow *row) {
            return row->titleLabel()->text() == u"Credentials"_s;
        });
        QVERIFY(credentials != rows.cend());
        // The space before and the comma after are part of the match, so a longer service name
        // that contains this one does not pass.
        QVERIFY2(
            (*credentials)->detailLabel()->text().contains(u" under com.brackenfold.Halvorn.secrets, "_s),
            qPrintable((*credentials)->detailLabel()->text()));
    }
};

// QTEST_MAIN makes the QApplication that widgets need. The .moc file is included after it because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(SettingsSectionWritesTest)
#include "SettingsSectionWritesTest.moc"
