/*
 * Builds the system panels over fakes, sets what the fakes report, works the controls and reads
 * back both the widgets and the requests the fakes recorded. The quick toggles are put together by
 * hand in one fixture, while the wallpaper and keyboard panels are opened as dock widgets over a
 * test store, whose options the tests then read. A fake's state is mostly set before the panel
 * shows, since showing it is what triggers the first reading. Layout and drawing are checked by
 * measuring geometry and ink, often on a picture of two pixels to the point.
 */
#include "model/configuration/WidgetOption.h"
#include "services/audio/AudioDevices.h"
#include "services/system/DisplayControls.h"
#include "services/system/KeyboardCleaner.h"
#include "services/system/RadioService.h"
#include "services/system/WallpaperCycle.h"
#include "support/Gaps.h"
#include "support/InkColumns.h"
#include "support/ManualClock.h"
#include "support/MemoryAudioDevices.h"
#include "support/OpenedPanel.h"
#include "support/PaintRecorder.h"
#include "support/SystemFakes.h"
#include "support/TestStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/KeyboardCleanerSection.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/SettingsView.h"
#include "ui/system/AudioDevicesPanel.h"
#include "ui/system/DisplayControlsView.h"
#include "ui/system/DisplayIdentification.h"
#include "ui/system/KeyboardCleaningOverlay.h"
#include "ui/system/LinkButton.h"
#include "ui/system/QuickTogglesPanel.h"
#include "ui/system/SensorPanel.h"
#include "ui/system/SymbolLabel.h"
#include "ui/system/ToggleSwitch.h"
#include "ui/system/WallpaperPanel.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A microphone and speakers, both the defaults.
class TwoDevices : public MemoryAudioDevices
{
public:
    // The two default IDs must match the endpoints' own: 2 is the microphone, 1 the speakers. The
    // pickers' current entries are checked against these names.
    TwoDevices()
    {
        AudioEndpoint microphone;
        microphone.id = 2;
        microphone.uid = u"mic"_s;
        microphone.name = u"Built-in Microphone"_s;
        microphone.input = true;
        AudioEndpoint speakers;
        speakers.id = 1;
        speakers.uid = u"speakers"_s;
        speakers.name = u"Speakers"_s;
        inputs = { microphone };
        outputs = { speakers };
        inputID = 2;
        outputID = 1;
    }
};

// The order of the members matters: they are built from top to bottom and destroyed in reverse, so
// the clock, the fakes and the services exist before the panel that uses them and outlive it.
struct Toggles
{
    ManualClock clock;
    // The radio service takes ownership of this fake and the Bluetooth one. The plain pointers are
    // kept for the tests to set states and read requests, and must not be deleted here.
    FakeWifi *wifi = new FakeWifi;
    FakeBluetooth *bluetooth = new FakeBluetooth;
    FakeBacklight backlightFake;
    FakeBacklight *backlight = &backlightFake;
    FakePower power;
    RecordingSettings settings;
    TwoDevices access;
    RadioService radio { std::unique_ptr<WifiRadio>(wifi), std::unique_ptr<BluetoothRadio>(bluetooth),
                         clock };
    AudioDevices audio { access };
    QuickTogglesPanel panel { radio, audio, backlight, &power, &settings };
};

using Opened = OpenedPanel;

} // namespace

// The panels of the system controls drawn offscreen over fake facilities: what each shows for
// the services' states and what its controls ask of them.
class SystemPanelsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_pictures;

private Q_SLOTS:
    void togglesWithoutWifi()
    {
        Toggles t;
        // Clearing the power reading stands for a computer without Wi-Fi; it has to happen before
        // the panel shows and reads it.
        t.wifi->power.reset();
        t.panel.show();
        // The Wi-Fi state arrives after the show, so it is waited for; the checks after it can
        // then be made at once.
        QTRY_VERIFY(t.panel.wifiUnavailable()->isVisible());
        QVERIFY(!t.panel.wifiSwitch()->isVisible());
        QVERIFY(!t.panel.networkLabel()->isVisible());
        // An empty error leaves no line.
        QVERIFY(!t.panel.errorLabel()->isVisible());
    }

    // The links to the desktop's settings are in the caption style, as links of a caption are.
    void settingsLinksAreRegularCaptions()
    {
        Toggles t;
        QStringList texts;
        for (const LinkButton *link : t.panel.findChildren<LinkButton *>()) {
            // "Display Settings" also ends in "Settings" but belongs to the brightness row, so it
            // is left out by name.
            if (link->text().endsWith(u"Settings"_s) && link->text() != u"Display Settings"_s) {
                texts.append(link->text());
                QCOMPARE(QFontInfo(link->font()).pixelSize(), 10);
                QCOMPARE(link->font().weight(), QFont::Normal);
            }
        }
        // The whole list is compared, so a missing link, an extra one or another order fails too.
        QCOMPARE(texts, (QStringList { u"Bluetooth Settings"_s, u"Notification Settings"_s }));
    }

    void bluetoothRows_data()
    {
        // Each row gives the radio's state, which of the two controls must be visible, and the
        // status line. The headphones are connected in every row, yet only the "on" line names
        // them.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("status");
        using S = BluetoothRadio::State;
        QTest::newRow("on") << int(S::poweredOn) << "switch"
                            << "On · Headphones";
        QTest::newRow("off") << int(S::poweredOff) << "switch"
                             << "Off";
        // Wherever the power cannot be set, the button: the status line says why.
        QTest::newRow("no adapter") << int(S::unsupported) << "button"
                                    << "Unavailable on this computer";
        QTest::newRow("refused") << int(S::unauthorized) << "button"
                                 << "Access not granted";
        QTest::newRow("restarting") << int(S::resetting) << "button"
                                    << "Restarting…";
        QTest::newRow("not known yet") << int(S::unknown) << "button"
                                       << "Checking…";
    }

    // Bluetooth needs no permission here: it is read as the panel first shows, and the row holds
    // one control for the state read.
    void bluetoothRows()
    {
        QFETCH(int, state);
        QFETCH(QString, shown);
        QFETCH(QString, status);
        Toggles t;
        // Set before the show, which reads it: the checks below follow without waiting.
        t.bluetooth->current = BluetoothRadio::State(state);
        t.bluetooth->devices = { u"Headphones"_s };
        t.panel.show();
        QVERIFY(t.bluetooth->started);
        QCOMPARE(t.panel.bluetoothSwitch()->isVisible(), shown == "switch");
        QCOMPARE(t.panel.accessButton()->isVisible(), shown == "button");
        QCOMPARE(t.panel.statusLabel()->text(), status);
        if (shown == "switch") {
            QCOMPARE(t.panel.bluetoothSwitch()->isChecked(), state == int(BluetoothRadio::State::poweredOn));
            t.panel.bluetoothSwitch()->click();
            // The click asks for the opposite of the state read: on gives one request for false,
            // off gives one for true.
            QCOMPARE(t.bluetooth->requests, QList<bool> { state != int(BluetoothRadio::State::poweredOn) });
        }
        if (shown == "button") {
            // Asked again and granted this time.
            t.bluetooth->current = BluetoothRadio::State::poweredOn;
            // The button makes the panel read the state again. Now that it is on, the switch takes
            // the button's place.
            t.panel.accessButton()->click();
            QTRY_VERIFY(t.panel.bluetoothSwitch()->isVisible());
            QVERIFY(!t.panel.accessButton()->isVisible());
        }
    }

    void wifiOnWithoutANetworkShowsNoNetworkLine()
    {
        Toggles t;
        // An empty network name with the power still on: the switch stays, and only the line for
        // the name goes.
        t.wifi->network.clear();
        t.panel.show();
        QTRY_VERIFY(t.panel.wifiSwitch()->isVisible());
        QVERIFY(t.panel.wifiSwitch()->isChecked());
        QVERIFY(!t.panel.networkLabel()->isVisible());
    }

    void theWifiSwitchWaitsForTheChange()
    {
        Toggles t;
        // The fake turns the change down with this text, so the reading stays on throughout.
        t.wifi->refusal = u"Not authorized to control networking."_s;
        t.panel.show();
        QTRY_VERIFY(t.panel.wifiSwitch()->isVisible());
        t.panel.wifiSwitch()->click();
        // Disabled while the change runs, and showing the reading, not the click.
        QVERIFY(!t.panel.wifiSwitch()->isEnabled());
        // Still checked right after the click: the switch follows the radio's state and does not
        // run ahead of it.
        QVERIFY(t.panel.wifiSwitch()->isChecked());
        QTRY_VERIFY(t.panel.wifiSwitch()->isEnabled());
        QVERIFY(t.panel.errorLabel()->isVisible());
        QCOMPARE(t.panel.errorLabel()->text(), u"Not authorized to control networking."_s);
        // The message comes from outside the panel, so it is shown as plain text and markup in it
        // is not interpreted.
        QCOMPARE(t.panel.errorLabel()->textFormat(), Qt::PlainText);
    }

    void statusLines_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QString>("line");
        // The separator dot appears only when there are devices to name; without them the line is
        // the state alone.
        QTest::newRow("no devices") << "On" << QStringList {} << "On";
        QTest::newRow("devices") << "On" << QStringList { "A", "Bluetooth device" }
                                 << "On · A, Bluetooth device";
    }

    void statusLines()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, devices);
        QFETCH(QString, line);
        QCOMPARE(QuickTogglesPanel::statusLine(state, devices), line);
    }

    void manyDevicesAreCutAfterTwoLines()
    {
        Toggles t;
        for (int index = 0; index < 30; ++index) {
            // Thirty long names would wrap over many lines at the panel's 346 points, so the
            // height shows whether the text is cut.
            t.bluetooth->devices.append(u"Device with a long name %1"_s.arg(index));
        }
        t.panel.resize(346, 900);
        t.panel.show();
        QVERIFY(t.panel.statusLabel()->height() <= 2 * t.panel.statusLabel()->fontMetrics().lineSpacing());
    }

    void theAudioDevicesInUse()
    {
        Toggles t;
        t.panel.show();
        const auto *audio = t.panel.findChild<AudioDevicesPanel *>();
        QVERIFY(audio);
        // The argument tells whether the input section is meant: false gives the speakers, true
        // the microphone.
        QCOMPARE(audio->section(false).picker->currentText(), u"Speakers"_s);
        QCOMPARE(audio->section(true).picker->currentText(), u"Built-in Microphone"_s);
    }

    void batteriesEmptyThenListed()
    {
        FakeSensors fake;
        FakeSensors *sensors = &fake;
        SensorPanel panel { sensors };
        // The spy is attached before the show, because the first reading starts with it and its
        // signal must be counted.
        QSignalSpy refreshed(&panel, &SensorPanel::refreshed);
        panel.show();
        QTRY_COMPARE(refreshed.count(), 1);
        QVERIFY(panel.emptyLabel()->isVisible());
        QCOMPARE(panel.emptyLabel()->text(), u"No accessory battery reading is available."_s);

        // "Mouse 2" is expected in the first row although it is given second, and although
        // comparing the names character by character would put "Mouse 10" before it.
        sensors->readings = { { 1, u"Mouse 10"_s, 100 }, { 2, u"Mouse 2"_s, 5 } };
        // Nothing changes until Refresh.
        QTest::qWait(20);
        QVERIFY(panel.nameLabels().isEmpty());
        panel.refreshButton()->click();
        QTRY_COMPARE(refreshed.count(), 2);
        QCOMPARE(panel.nameLabels().size(), 2);
        QCOMPARE(panel.nameLabels().at(0)->text(), u"Mouse 2"_s);
        QCOMPARE(panel.levelLabels().at(0)->text(), u"5%"_s);
        QCOMPARE(panel.levelLabels().at(1)->text(), u"100%"_s);
        // The level is the row's regular body text, the symbol the size that text gives it.
        QCOMPARE(panel.levelLabels().at(0)->font().pixelSize(), 13);
        QCOMPARE(panel.levelLabels().at(0)->font().weight(), QFont::Normal);
        // In the standard face, its digits of one width: "1%" and "8%" take the same room.
        QLabel &level = *panel.levelLabels().at(0);
        QCOMPARE(level.font().families(), Theme::families(Theme::TextFace::standard));
        level.setText(u"1%"_s);
        const int one = level.sizeHint().width();
        level.setText(u"8%"_s);
        QCOMPARE(level.sizeHint().width(), one);
        level.setText(u"5%"_s);
        const auto *symbol = panel.levelLabels().at(0)->parentWidget()->findChild<QWidget *>(u"symbol"_s);
        QVERIFY(symbol);
        // The symbol is its glyph at 13 points and no larger, the default spacing after the level.
        QWidget &drawn = const_cast<QWidget &>(*symbol);
        const QRect ink = inkBounds(drawn);
        const QSize wanted = symbolInk(u"battery.100"_s, 13);
        QVERIFY2(std::abs(ink.width() - wanted.width()) <= 1 && std::abs(ink.height() - wanted.height()) <= 1,
                 qPrintable(u"%1 x %2 drawn, %3 x %4 at 13 points"_s.arg(ink.width())
                                .arg(ink.height())
                                .arg(wanted.width())
                                .arg(wanted.height())));
        // The ink is counted at two pixels to the point, so the width in points is doubled first:
        // a symbol 20 points wide may have 18 to 22 pixels of ink.
        QVERIFY2(std::abs(symbol->width() * 2 - ink.width()) <= 2,
                 qPrintable(u"%1 points wide"_s.arg(symbol->width())));
        // QRect::right() is the last column inside, hence the extra 1. A level that starts at 0
        // and is 30 wide ends at 29, and a symbol at 38 leaves 38 - 29 - 1 = 8 points free.
        QCOMPARE(symbol->x() - level.geometry().right() - 1, Theme::defaultSpacing);
        QVERIFY(!panel.emptyLabel()->isVisible());

        // The last accessory gone: the explanation returns.
        sensors->readings.clear();
        panel.refreshButton()->click();
        QTRY_COMPARE(refreshed.count(), 3);
        QTRY_VERIFY(panel.nameLabels().isEmpty());
        QVERIFY(panel.emptyLabel()->isVisible());
        // One reading for the show and one for each of the two clicks: the panel does not read in
        // between.
        QCOMPARE(sensors->reads, 3);
    }

    void wallpaperWithoutOptions()
    {
        Opened o(u"wallpaper"_s);
        auto &panel = o.section<WallpaperPanel>();
        QVERIFY(!panel.hasPreview());
        QCOMPARE(panel.countLabel()->text(), u"0 selected wallpapers"_s);
        QCOMPARE(panel.displayPicker()->currentData().toString(), u"all"_s);
        QCOMPARE(panel.displayPicker()->currentText(), u"All displays"_s);
        // One entry for all displays, then one for each connected screen.
        QCOMPARE(panel.displayPicker()->count(), 1 + int(QGuiApplication::screens().size()));
        QVERIFY(!panel.cycleToggle()->isChecked());
        QCOMPARE(panel.minutesField()->text(), u"30"_s);
        QVERIFY(!panel.errorLabel()->isVisible());
        // The site's credit is a link in the caption style.
        const auto *site = panel.findChild<LinkButton *>();
        QVERIFY(site);
        QVERIFY(site->text().startsWith(u"Wallpapers from "_s));
        QCOMPARE(QFontInfo(site->font()).pixelSize(), 10);
        QCOMPARE(site->font().weight(), QFont::Normal);
        // "Cycle" follows "Next Wallpaper" in the row rather than standing at its far end.
        QTRY_VERIFY(panel.nextButton()->isVisible());
        // Since right() is the last column inside, buttons that touch give 1 here, and up to 18
        // free columns pass.
        const int gap = panel.cycleToggle()->x() - panel.nextButton()->geometry().right();
        QVERIFY2(gap > 0 && gap < 20, qPrintable(QString::number(gap)));
    }

    // Each row of controls stands them the default spacing apart, not the column's 14 points.
    void wallpaperRowsStandTheDefaultSpacingApart()
    {
        Opened o(u"wallpaper"_s);
        auto &panel = o.section<WallpaperPanel>();
        QTRY_VERIFY(panel.nextButton()->isVisible());
        // Finds a label by its exact text, or gives null. The three labels used are checked for
        // null before they are dereferenced below.
        const auto label = [&panel](const QString &text) {
            for (QLabel *candidate : panel.findChildren<QLabel *>()) {
                if (candidate->text() == text) {
                    return candidate;
                }
            }
            return static_cast<QLabel *>(nullptr);
        };
        QVERIFY(label(u"Display"_s) && label(u"Every"_s) && label(u"Minutes"_s));
        QCOMPARE(gapBetween(*label(u"Display"_s), *panel.displayPicker(), Qt::Horizontal),
                 Theme::defaultSpacing);
        QCOMPARE(gapBetween(*panel.nextButton(), *panel.cycleToggle(), Qt::Horizontal),
                 Theme::defaultSpacing);
        QCOMPARE(gapBetween(*label(u"Every"_s), *panel.minutesField(), Qt::Horizontal),
                 Theme::defaultSpacing);
        QCOMPARE(gapBetween(*panel.minutesField(), *label(u"Minutes"_s), Qt::Horizontal),
                 Theme::defaultSpacing);
    }

    void wallpaperCountsListedLinesAndShowsTheCurrentPicture()
    {
        const QString current = m_pictures.filePath(u"current.png"_s);
        // A real picture is written to the temporary folder, since the preview can only come from
        // a file that loads.
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(current));
        Opened o(u"wallpaper"_s,
                 { { WidgetOption::wallpapers, u"/gone/a.png\n\n/gone/b.png\n"_s + current },
                   { WidgetOption::currentWallpaper, current },
                   { WidgetOption::wallpaperDisplay, u"a display long unplugged"_s } });
        auto &panel = o.section<WallpaperPanel>();
        QTRY_VERIFY(panel.hasPreview());
        QCOMPARE(panel.countLabel()->text(), u"3 selected wallpapers"_s);
        // An unplugged display is not offered.
        QCOMPARE(panel.displayPicker()->currentIndex(), -1);
        // The stored display is still in force although the picker shows no choice, so the next
        // picture is refused rather than put on another screen.
        panel.nextButton()->click();
        QTRY_COMPARE(panel.errorLabel()->text(), u"The selected display is not connected."_s);
        QVERIFY(panel.errorLabel()->isVisible());
    }

    void nextWithEveryFileGoneSaysSo()
    {
        Opened o(u"wallpaper"_s, { { WidgetOption::wallpapers, u"/gone/a.png\n/gone/b.png"_s } });
        auto &panel = o.section<WallpaperPanel>();
        panel.nextButton()->click();
        QCOMPARE(panel.errorLabel()->text(), u"Choose an available image first."_s);
        QVERIFY(panel.errorLabel()->isVisible());
        // A failed change leaves the option for the current wallpaper as it was, here empty.
        QVERIFY(o.option(WidgetOption::currentWallpaper).isEmpty());
    }

    void wallpaperControlsWriteTheOptions()
    {
        Opened o(u"wallpaper"_s);
        auto &panel = o.section<WallpaperPanel>();
        panel.cycleToggle()->click();
        QCOMPARE(o.option(WidgetOption::cycleWallpaper), u"true"_s);
        QCOMPARE(o.option(WidgetOption::lastWallpaperChange), WallpaperCycle::stamp(o.store->now()));
        // The clock moves on before the second click. Without that, both stamps would be equal and
        // the check after it could not tell a new stamp from the old one.
        o.t.clock.advance(90s);
        panel.cycleToggle()->click();
        QCOMPARE(o.option(WidgetOption::cycleWallpaper), u"false"_s);
        // Turning rotation off stamps the time as well.
        QCOMPARE(o.option(WidgetOption::lastWallpaperChange), WallpaperCycle::stamp(o.store->now()));

        // The minutes are stored as typed and shown back, an emptied field too; the store's check
        // refuses a text that is not a number and says why.
        panel.minutesField()->selectAll();
        QTest::keyClick(panel.minutesField(), Qt::Key_Backspace);
        // The option reads as empty both when it is missing and when it is stored empty, so its
        // presence is checked separately.
        QVERIFY(o.widget().options.contains(WidgetOption::wallpaperInterval));
        QCOMPARE(o.option(WidgetOption::wallpaperInterval), QString());
        QCOMPARE(panel.minutesField()->text(), QString());
        QTest::keyClicks(panel.minutesField(), u"0"_s);
        QCOMPARE(o.option(WidgetOption::wallpaperInterval), u"0"_s);
        // Removes the "0" again, so that the digits typed next make "2.5" and not "02.5".
        QTest::keyClick(panel.minutesField(), Qt::Key_Backspace);
        QTest::keyClicks(panel.minutesField(), u"2.5"_s);
        QCOMPARE(o.option(WidgetOption::wallpaperInterval), u"2.5"_s);
        QCOMPARE(panel.minutesField()->text(), u"2.5"_s);
        QVERIFY(!o.store->error());
        // The field would now read "2.5x". The store keeps the last accepted value, 2.5, and sets
        // its error.
        QTest::keyClicks(panel.minutesField(), u"x"_s);
        QCOMPARE(o.option(WidgetOption::wallpaperInterval), u"2.5"_s);
        QVERIFY(o.store->error());
        o.store->setError(std::nullopt);
        QVERIFY(!o.store->error());

        const int last = panel.displayPicker()->count() - 1;
        panel.displayPicker()->setCurrentIndex(last);
        // QComboBox emits activated() only for a choice made by the user, not for
        // setCurrentIndex(), so the signal is sent by hand.
        Q_EMIT panel.displayPicker()->activated(last);
        QCOMPARE(o.option(WidgetOption::wallpaperDisplay), panel.displayPicker()->itemData(last).toString());
        QVERIFY(!panel.chooseButton()->isEnabled());
    }

    // The dock's panels reach this computer through the facilities the store was given, never
    // through readers of their own.
    void panelsWorkTheStoresFacilities()
    {
        FakeBacklight backlight;
        FakePower power;
        FakeSensors sensors;
        sensors.readings = { { 7, u"Keyboard"_s, 60 } };
        TestStore t;
        // The facilities are put in place before create(), which builds the store from this
        // environment. The fakes are declared above the store, so they outlive it.
        t.environment.backlight = &backlight;
        t.environment.power = &power;
        t.environment.accessories = &sensors;
        AppStore &store = t.create();
        // Adds a widget of the kind and opens its panel. The new widget is the last in the store's
        // list, and the caller owns the panel.
        const auto open = [&store](const QString &kind) {
            store.add(kind);
            const DockWidget widget = store.widgets().constLast();
            auto panel = std::make_unique<WidgetPanel>(widget.id, store, widget);
            panel->show();
            return panel;
        };

        const std::unique_ptr<WidgetPanel> toggles = open(u"systemQuickToggles"_s);
        DisplayControlsView *display
            = qobject_cast<QuickTogglesPanel *>(toggles->content())->displayControls();
        QVERIFY(display->slider()->isVisible());
        display->slider()->setValue(800);
        // The slider counts in thousandths: 800 is 0.8. The value passes through a float, and 0.8f
        // widened to double is not equal to the double 0.8, so the expected value is widened in
        // the same way.
        QCOMPARE(backlight.writes, QList<double> { double(0.8f) });
        display->sleepButton()->click();
        QCOMPARE(power.suspends, 1);

        const std::unique_ptr<WidgetPanel> batteries = open(u"externalBattery"_s);
        auto *sensorPanel = qobject_cast<SensorPanel *>(batteries->content());
        // The reading arrives after the panel shows, so it is waited for; the count of one below
        // then proves that the panel used the store's fake.
        QTRY_COMPARE(sensorPanel->nameLabels().size(), 1);
        QCOMPARE(sensorPanel->nameLabels().constFirst()->text(), u"Keyboard"_s);
        QCOMPARE(sensors.reads, 1);
    }

    // Without them (a desktop that offers neither) the panels say what is missing.
    void panelsWithoutFacilities()
    {
        // The environment is left as the test store sets it up, with no backlight put in.
        TestStore t;
        AppStore &store = t.create();
        store.add(u"systemQuickToggles"_s);
        const DockWidget widget = store.widgets().constLast();
        WidgetPanel panel(widget.id, store, widget);
        panel.show();
        DisplayControlsView *display = qobject_cast<QuickTogglesPanel *>(panel.content())->displayControls();
        QVERIFY(!display->slider()->isVisible());
        QVERIFY(display->settingsLink()->isVisible());
    }

    // The slider follows its label at once; without it, the link stands at the row's far end.
    void brightnessRowPlacesItsParts()
    {
        FakeBacklight backlight;
        DisplayControlsView withSlider(&backlight, nullptr);
        withSlider.resize(420, withSlider.sizeHint().height());
        withSlider.show();
        // The layout is applied at once, so the positions below are final without waiting for the
        // event loop.
        withSlider.layout()->activate();
        const SymbolLabel *label = withSlider.findChild<SymbolLabel *>();
        QVERIFY(label && withSlider.slider()->isVisible());
        // The slider's x less the label's last column is one more than the free space, so at most
        // 11 points may lie between them.
        QVERIFY(withSlider.slider()->x() - label->geometry().right() <= 12);

        DisplayControlsView withLink(nullptr, nullptr);
        withLink.resize(420, withLink.sizeHint().height());
        withLink.show();
        withLink.layout()->activate();
        QVERIFY(withLink.settingsLink()->isVisible());
        // Both sides use right(), the last column inside, so they are compared directly with no
        // correction of 1.
        QCOMPARE(withLink.settingsLink()->geometry().right(), withLink.contentsRect().right());
    }

    // A row's symbol takes its room before the text, whatever unit the theme sizes fonts in.
    void symbolLabelsLeaveRoomForTheirSymbol()
    {
        SymbolLabel label(u"wifi"_s, u"Wi-Fi"_s);
        // The symbol's side comes from the theme's point size for body text. A side of zero would
        // let the width check below pass without room for a symbol, so it is ruled out first.
        const double side = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body));
        QVERIFY(side > 0);
        QVERIFY(label.sizeHint().width() > side + QFontMetrics(label.font()).horizontalAdvance(u"Wi-Fi"_s));
        QVERIFY(label.sizeHint().height() >= int(side));
    }

    // On the picture at twice the scale, a label's text stands the default spacing after its
    // symbol's ink, and the ink starts at the label's leading edge.
    void symbolLabelsStandTheirTextTheDefaultSpacingAfterTheSymbol_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("text");
        QTest::newRow("Wi-Fi") << u"wifi"_s << u"Wi-Fi"_s;
        QTest::newRow("Bluetooth") << u"antenna.radiowaves.left.and.right"_s << u"Bluetooth"_s;
        QTest::newRow("Brightness") << u"sun.max.fill"_s << u"Brightness"_s;
    }
    void symbolLabelsStandTheirTextTheDefaultSpacingAfterTheSymbol()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, text);
        SymbolLabel label(symbol, text);
        label.resize(label.sizeHint());
        // The symbol alone, drawn where the label draws it.
        SymbolLabel bare(symbol, QString());
        // Given the full label's size, not its own smaller hint, so that the symbol lands in the
        // same place in both.
        bare.resize(label.size());
        const std::pair<int, int> ink = inkColumns(bare);
        // A negative first column means that nothing was drawn at all.
        QVERIFY(ink.first >= 0);
        QVERIFY2(ink.first <= 1, qPrintable(QString::number(ink.first)));
        PaintRecorder recorder(label.size() * 2);
        {
            // The block ends the painter before the recorded marks are read.
            QPainter painter(&recorder);
            painter.scale(2, 2);
            label.render(&painter);
        }
        QRectF drawn;
        for (const PaintRecorder::Mark &mark : recorder.marks()) {
            if (mark.kind == PaintRecorder::Mark::Kind::text) {
                // The last text mark is kept. If no text was drawn the rectangle stays empty and
                // the next check fails.
                drawn = mark.rect;
            }
        }
        QVERIFY(!drawn.isEmpty());
        // Everything here is in pixels at twice the scale, and the ink's last column is inside it,
        // hence the 1. A spacing of 8 points would have to measure 16 pixels, give or take one.
        const double gap = drawn.left() - (ink.second + 1);
        QVERIFY2(std::abs(gap - 2 * Theme::defaultSpacing) <= 1, qPrintable(QString::number(gap)));
    }

    // The settings' Screens page is where the user asks which display is which.
    void identifyDisplaysFromTheSettings()
    {
        TestStore t;
        SettingsView settings(t.create(), u"Screens"_s);
        QPushButton *identify = nullptr;
        for (QPushButton *button : settings.findChildren<QPushButton *>()) {
            if (button->text() == u"Identify Displays"_s) {
                identify = button;
            }
        }
        QVERIFY(identify);
        identify->click();
        QCOMPARE(DisplayIdentification::labels().size(), QGuiApplication::screens().size());
        // The number is drawn 60 points tall, not larger: its ink, the first run of rows that
        // differ from the card, stays within what a 60-point digit covers.
        const QImage card = DisplayIdentification::labels().constFirst()->grab().toImage();
        QCOMPARE(card.size(), QSize(DisplayIdentification::labelWidth, DisplayIdentification::labelHeight));
        // Column 10 at half height lies in the card's margin, clear of the number and the name, so
        // it gives the plain background colour.
        const QColor surface = card.pixelColor(10, card.height() / 2);
        const auto inked = [&](int y) {
            // Twenty columns at either side are passed over, so the card's edges and corners do
            // not count as ink.
            for (int x = 20; x < card.width() - 20; ++x) {
                const QColor pixel = card.pixelColor(x, y);
                if (std::abs(pixel.lightness() - surface.lightness()) > 80) {
                    return true;
                }
            }
            return false;
        };
        int first = 0;
        // If no row has ink, both loops stop at the card's height, the difference is 0 and the
        // check below fails.
        while (first < card.height() && !inked(first)) {
            ++first;
        }
        int last = first;
        while (last < card.height() && inked(last)) {
            ++last;
        }
        QVERIFY2(last - first >= 30 && last - first <= 50, qPrintable(QString::number(last - first)));
        // These labels run on real time, so their own timeout is waited for. It also leaves none
        // behind for the tests that follow.
        QTRY_VERIFY_WITH_TIMEOUT(DisplayIdentification::labels().isEmpty(), 5000);
    }

    // A long display name is cut to one line across the label's whole 220 points.
    void aLongDisplayNameUsesTheWholeLabel()
    {
        QWidget *label = DisplayIdentification::makeLabel(
            1, u"Acme UltraWide Professional Reference Monitor of the Studio"_s,
            QGuiApplication::primaryScreen());
        const QImage card = label->grab().toImage();
        label->close();
        const QColor surface = card.pixelColor(10, card.height() / 2);
        // The bounds start inside out, left at the full width and right at -1, so a card without
        // any ink in these rows fails the check.
        int left = card.width();
        int right = -1;
        // The name's line lies below the 60-point number.
        for (int y = card.height() * 2 / 3; y < card.height() - 4; ++y) {
            for (int x = 0; x < card.width(); ++x) {
                if (std::abs(card.pixelColor(x, y).lightness() - surface.lightness()) > 80) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        // Within what an ellipsis leaves at either end, not 12 points in.
        QVERIFY2(left <= 6 && right >= card.width() - 7,
                 qPrintable(u"ink from %1 to %2"_s.arg(left).arg(right)));
    }

    void keyboardCleanerSaysWhyItCannotStart()
    {
        // No X11 session here: the keyboard cannot be held.
        Opened o(u"keyboardCleaner"_s);
        auto &section = o.section<KeyboardCleanerSection>();
        QVERIFY(!section.errorLabel()->isVisible());
        section.startButton()->click();
        QVERIFY(section.errorLabel()->isVisible());
        // Compared with the service's own message rather than a fixed text, so the wording can
        // change in one place.
        QCOMPARE(section.errorLabel()->text(), o.store->cleaner().error());
        QVERIFY(!o.store->cleaner().isActive());
    }

    // The lock's "Finish Cleaning" is the prominent button at the large control size: more room
    // above, below and beside its title than a panel's prominent button.
    void theFinishButtonIsLarge()
    {
        Opened o(u"keyboardCleaner"_s);
        KeyboardCleaningOverlay overlay(o.store->cleaner(), QGuiApplication::primaryScreen());
        auto *finish = overlay.findChild<QPushButton *>();
        QCOMPARE(finish->text(), u"Finish Cleaning"_s);
        // A plain prominent button with the same title is the yardstick: the title's width is in
        // both hints and cancels out, leaving 8 points more in width and 6 in height.
        const QSize regular = ProminentButton(finish->text()).sizeHint();
        QCOMPARE(finish->sizeHint(), regular + QSize(8, 6));
    }

    // The keyboard symbol is set as 60-point text is: its ink is that of the symbol at 60 points,
    // and it takes no room beyond it.
    void theKeyboardSymbolIsSixtyPoints()
    {
        Opened o(u"keyboardCleaner"_s);
        KeyboardCleaningOverlay overlay(o.store->cleaner(), QGuiApplication::primaryScreen());
        QWidget *keyboard = nullptr;
        for (QWidget *child : overlay.findChildren<QWidget *>()) {
            // The symbol is found by elimination, as the first child that is neither a label nor a
            // button. Another plain widget added before it in the overlay would be picked instead.
            if (!keyboard && !qobject_cast<QLabel *>(child) && !qobject_cast<QAbstractButton *>(child)) {
                keyboard = child;
            }
        }
        QVERIFY(keyboard);
        // The overlay is not shown, so no layout has sized the symbol yet; its own hint is used,
        // which is also what the last check measures.
        keyboard->resize(keyboard->sizeHint());
        const QRect ink = inkBounds(*keyboard);
        const QSize wanted = symbolInk(u"keyboard"_s, 60);
        QVERIFY2(std::abs(ink.width() - wanted.width()) <= 2 && std::abs(ink.height() - wanted.height()) <= 2,
                 qPrintable(u"%1 x %2 drawn, %3 x %4 for 60 points"_s.arg(ink.width())
                                .arg(ink.height())
                                .arg(wanted.width())
                                .arg(wanted.height())));
        // Points are doubled to match the ink's pixels. A difference of 2 pixels is one point, so
        // the widget may exceed its ink by no more than that.
        QVERIFY2(std::abs(keyboard->width() * 2 - ink.width()) <= 2
                     && std::abs(keyboard->height() * 2 - ink.height()) <= 2,
                 qPrintable(u"%1 x %2 points"_s.arg(keyboard->width()).arg(keyboard->height())));
    }
};

// Creates the QApplication the widgets need and runs the private slots in the order they are
// declared. A slot whose name ends in _data is not run as a test but supplies the rows for the
// slot it is named after.
QTEST_MAIN(SystemPanelsTest)
#include "SystemPanelsTest.moc"
