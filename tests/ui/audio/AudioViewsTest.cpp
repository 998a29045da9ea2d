/*
 * Exercises the views against fakes in memory and reads the outcome from recorded paint marks,
 * rendered pixels, layout geometry and widget state. A test sets up the fake, then the service
 * over it, then the views over the service, so that the locals are destroyed in the opposite
 * order. To act as the backend it changes the fake's fields and calls refresh(), or emits signals
 * on the sounds and taps that the fake has collected. To act as the user it clicks buttons, sets
 * sliders and emits the picker's activated signal.
 */
#include "services/audio/AudioDevices.h"
#include "services/audio/BackgroundSounds.h"
#include "services/audio/MicrophoneLevel.h"
#include "support/InkColumns.h"
#include "support/MemoryAudioDevices.h"
#include "support/MemorySoundMedia.h"
#include "support/PaintRecorder.h"
#include "support/SystemFakes.h"
#include "ui/audio/BackgroundSoundPanel.h"
#include "ui/audio/BackgroundSoundTile.h"
#include "ui/system/AudioDevicesPanel.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

// The background sound tile and panel over a player with a sound module in memory, and the
// audio devices panel over devices in memory, offscreen.
class AudioViewsTest : public QObject
{
    Q_OBJECT

    static AudioEndpoint device(quint32 id, const QString &name, bool input, std::optional<float> volume)
    {
        // The name doubles as the uid, so a device made again under another id keeps its identity.
        // No volume also means no writable volume, and the mute switch is never writable, which
        // leaves the volume as the only way to mute.
        return AudioEndpoint { .id = id, .uid = name, .name = name, .input = input, .volume = volume,
                               .muted = false, .volumeWritable = volume.has_value(), .muteWritable = false };
    }

    // The contrast ratio of two colours as the web's accessibility guidelines define it.
    static double contrast(const QColor &a, const QColor &b)
    {
        const auto luminance = [](const QColor &color) {
            // Undoes the sRGB transfer curve, a straight line near black and a power curve above
            // it, because luminance has to be summed over linear light.
            const auto channel = [](double value) {
                return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
            };
            // The weights add up to 1, so white has luminance 1 and black 0.
            return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
        };
        const double first = luminance(a);
        const double second = luminance(b);
        // The lighter colour goes on top, so the order of the arguments does not matter and equal
        // colours give 1. White on black gives 1.05 / 0.05 = 21.
        return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
    }

private Q_SLOTS:
    void tileShowsTheNeighbours_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("rain") << u"rain"_qs << QStringList { u"Ocean"_qs, u"Rain"_qs, u"Stream"_qs };
        // The names form a ring: the first preset has the last one, Train, before it, and in the
        // next row the last has the first after it.
        QTest::newRow("first row") << u"balancedNoise"_qs
                                   << QStringList { u"Train"_qs, u"Balanced Noise"_qs, u"Dark Noise"_qs };
        QTest::newRow("last row") << u"train"_qs
                                  << QStringList { u"Rain on Roof"_qs, u"Train"_qs, u"Balanced Noise"_qs };
        // A kind that is not among the presets shows the same three names as Rain.
        QTest::newRow("no preset") << u"white"_qs << QStringList { u"Ocean"_qs, u"Rain"_qs, u"Stream"_qs };
    }
    void tileShowsTheNeighbours()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, names);
        MemorySoundMedia media;
        BackgroundSounds sounds(QString(), &media);
        sounds.setKind(kind);
        BackgroundSoundTile tile(sounds);
        QCOMPARE(tile.names(), names);
        QCOMPARE(tile.symbol(), u"play.fill"_qs);
        // The current name in the text ink, its neighbours in the muted ink at half strength.
        for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
            PaintRecorder recorder(QSize(180, 80));
            {
                // The inner block destroys the painter, which ends the painting before the marks
                // are read.
                QPainter painter(&recorder);
                tile.paint(painter, QRectF(0, 0, 180, 80), scheme);
            }
            QHash<QString, QColor> inks;
            // Keyed by the text itself, which works because the three names in a row of data
            // differ.
            for (const PaintRecorder::Mark &mark : recorder.marks()) {
                if (mark.kind == PaintRecorder::Mark::Kind::text) {
                    inks.insert(mark.text, mark.color);
                }
            }
            QColor faint = ThemeColor::muted().resolve(scheme);
            // Scales the alpha the muted ink already has instead of setting it to one half, so a
            // translucent ink gets fainter still.
            faint.setAlphaF(faint.alphaF() * 0.5F);
            QCOMPARE(inks.value(names[1]), ThemeColor::primary().resolve(scheme));
            // Compared as 8-bit rgba() values, so that a rounding difference in QColor's finer
            // 16-bit alpha does not count.
            QCOMPARE(inks.value(names[0]).rgba(), faint.rgba());
            QCOMPARE(inks.value(names[2]).rgba(), faint.rgba());
        }
    }

    // The names take all the width the symbol leaves, centred in it; 20 points on, the symbol
    // sits in its 30-point frame at the trailing edge, for either width of the tile.
    void tileKeepsTheSymbolAtTheTrailingEdge_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("backgroundSound") << 120;
        QTest::newRow("backgroundSounds") << 180;
    }
    void tileKeepsTheSymbolAtTheTrailingEdge()
    {
        QFETCH(int, width);
        MemorySoundMedia media;
        BackgroundSounds sounds(QString(), &media);
        BackgroundSoundTile tile(sounds);
        // The frame the tile host gives: the tile inside its 8-point inset.
        const QRectF frame(8, 0, width - 16, 80);
        PaintRecorder recorder(QSize(width, 80));
        {
            QPainter painter(&recorder);
            tile.paint(painter, frame, ColorScheme::dark);
        }
        QRectF symbol;
        QRectF current;
        for (const PaintRecorder::Mark &mark : recorder.marks()) {
            if (mark.kind == PaintRecorder::Mark::Kind::symbol) {
                symbol = mark.rect;
            } else if (mark.text == u"Rain"_qs) {
                // The sound is left at its default, Rain, so that is the current name to look for.
                current = mark.rect;
            }
        }
        // Rules out a mark that was never found, whose empty rectangle would otherwise be measured
        // below.
        QVERIFY(!symbol.isEmpty() && !current.isEmpty());
        // Half of the 30-point symbol frame in from the trailing edge: 112 - 15 = 97 in the narrow
        // tile, 172 - 15 = 157 in the wide one.
        QVERIFY2(std::abs(symbol.center().x() - (frame.right() - 15)) <= 1,
                 qPrintable(QString::number(symbol.center().x())));
        // What remains for the names after the symbol's frame and the gap: 104 - 30 - 20 = 54 in
        // the narrow tile, so their centre is at 8 + 27 = 35. The wide tile has 114 and a centre
        // at 65.
        const double texts = frame.width() - 30 - 20;
        QVERIFY2(std::abs(current.center().x() - (frame.left() + texts / 2)) <= 1,
                 qPrintable(QString::number(current.center().x())));
    }

    // One column with 16 points between its items, the sound's picker and the volume's slider
    // each an item of its own.
    void panelIsOneEvenColumn()
    {
        MemorySoundMedia media;
        BackgroundSounds sounds(QString(), &media);
        BackgroundSoundPanel panel(sounds);
        panel.resize(346, panel.heightForWidth(346));
        panel.show();
        // Forces the pending layout through, so the geometries read below are final.
        panel.layout()->activate();
        QList<QRect> items;
        for (int i = 0; i < panel.layout()->count(); ++i) {
            QLayoutItem *item = panel.layout()->itemAt(i);
            // Hidden widgets and spacers count as empty items. They are left out, so the gap is
            // measured between neighbours that can be seen.
            if (!item->isEmpty()) {
                items.append(item->geometry());
            }
        }
        QVERIFY(items.size() >= 5);
        for (qsizetype i = 1; i < items.size(); ++i) {
            // QRect::bottom() is the last row inside the rectangle, hence the extra 1: an item
            // with rows 0 to 21 and a next one starting at 38 are 38 - 21 - 1 = 16 apart.
            QCOMPARE(items.at(i).top() - items.at(i - 1).bottom() - 1, 16);
        }
        // The first item is the symbol's glyph at 44 points and no larger, so that the 16 points
        // below it count from its ink.
        QWidget *symbol = panel.layout()->itemAt(0)->widget();
        QVERIFY(symbol);
        const QRect ink = inkBounds(*symbol);
        const QSize wanted = symbolInk(u"waveform"_qs, 44);
        QVERIFY2(std::abs(ink.width() - wanted.width()) <= 1 && std::abs(ink.height() - wanted.height()) <= 1,
                 qPrintable(u"%1 x %2 drawn, %3 x %4 at 44 points"_qs.arg(ink.width())
                                .arg(ink.height())
                                .arg(wanted.width())
                                .arg(wanted.height())));
        // The ink is counted at two pixels to the point, so a widget 30 points high should hold
        // ink 58 to 62 pixels high. A taller widget would add blank space to the gap below.
        QVERIFY2(std::abs(symbol->height() * 2 - ink.height()) <= 2,
                 qPrintable(u"%1 points high"_qs.arg(symbol->height())));
        // Finds the layout item that holds a control, which may sit deeper than the panel's direct
        // children; its origin is therefore mapped to the panel first. The result is items.size()
        // when no item contains it.
        const auto itemOf = [&](QWidget *control) {
            const QRect placed(control->mapTo(&panel, QPoint()), control->size());
            return std::find_if(items.cbegin(), items.cend(),
                                [&](const QRect &item) { return item.contains(placed); })
                - items.cbegin();
        };
        // Makes sure the picker was found before the next two checks count on from its index.
        QVERIFY(itemOf(panel.picker()) < items.size());
        QCOMPARE(itemOf(panel.slider()), itemOf(panel.picker()) + 1);
        QCOMPARE(itemOf(panel.playButton()), itemOf(panel.slider()) + 1);
    }

    // The panel names the folder where the user's own files take the presets' places.
    void panelNamesTheSoundsFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("shown");
        QTest::newRow("in the home folder") << QDir::homePath() + u"/.local/share/Halvorn/Sounds"_qs
                                            << u"~/.local/share/Halvorn/Sounds"_qs;
        // The trailing slash is dropped from the shown path.
        QTest::newRow("elsewhere") << u"/srv/halvorn/Sounds/"_qs << u"/srv/halvorn/Sounds"_qs;
        // This path starts with the same characters as the home folder but lies outside it, so
        // replacing a bare prefix would wrongly show "~2/Sounds".
        QTest::newRow("beside the home folder") << QDir::homePath() + u"2/Sounds"_qs
                                                << QDir::homePath() + u"2/Sounds"_qs;
    }
    void panelNamesTheSoundsFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, shown);
        MemorySoundMedia media;
        BackgroundSounds sounds(folder, &media);
        BackgroundSoundPanel panel(sounds);
        // The path stands between U+2068 and U+2069, the Unicode isolate marks, which keep its
        // writing direction from disturbing the sentence around it.
        QCOMPARE(
            panel.folderNote()->text(),
            u"To hear a sound of your own instead, put a file named after the preset, such as Rain.ogg, in \u2068"_qs
                + shown + u"\u2069. The whole file loops."_qs);
    }

    void panelPlaysAndRestartsOnAPick()
    {
        // A new, empty folder, so no file of the user's takes the place of a preset.
        QTemporaryDir folder;
        MemorySoundMedia media;
        BackgroundSounds sounds(folder.path(), &media);
        BackgroundSoundPanel panel(sounds);
        // The second panel and the two tiles share the one player, to show that a change made in
        // the first panel reaches them all.
        BackgroundSoundPanel other(sounds);
        BackgroundSoundTile first(sounds);
        BackgroundSoundTile second(sounds);
        QCOMPARE(panel.picker()->count(), 10);
        QCOMPARE(panel.picker()->currentText(), u"Rain"_qs);
        QCOMPARE(panel.playButton()->text(), u"Play Sound"_qs);

        // Picking while stopped only chooses.
        panel.picker()->setCurrentIndex(0);
        // setCurrentIndex() does not emit activated(), the signal for a choice by the user, so a
        // pick is played out in two steps throughout this test.
        Q_EMIT panel.picker()->activated(0);
        QCOMPARE(sounds.kind(), u"balancedNoise"_qs);
        QVERIFY(media.sounds.isEmpty());
        QCOMPARE(other.picker()->currentText(), u"Balanced Noise"_qs);

        panel.playButton()->click();
        // The fake keeps the sounds it has made, so the size of the list tells whether a step
        // started a new one.
        QCOMPARE(media.sounds.size(), 1);
        QCOMPARE(first.symbol(), u"pause.fill"_qs);
        QCOMPARE(second.symbol(), u"pause.fill"_qs);
        QCOMPARE(other.playButton()->text(), u"Stop Sound"_qs);

        // Picking while playing restarts with the new sound; a failed one says so until a sound
        // starts again, also across picks.
        panel.picker()->setCurrentIndex(1);
        Q_EMIT panel.picker()->activated(1);
        QCOMPARE(media.sounds.size(), 2);
        QCOMPARE(media.sounds.last()->what, u"noise brown"_qs);
        // Picking the sound that plays leaves it playing where it is.
        Q_EMIT panel.picker()->activated(1);
        QCOMPARE(media.sounds.size(), 2);
        QVERIFY(sounds.isPlaying());
        panel.picker()->setCurrentIndex(3);
        Q_EMIT panel.picker()->activated(3);
        QCOMPARE(media.sounds.last()->what, u"ambient ocean"_qs);
        QVERIFY(panel.errorLabel()->isHidden());
        // Without an error the line takes no room.
        constexpr int panelWidth = 300;
        // Taken while the error line is hidden, to compare with the height once it shows and after
        // it goes again.
        const int quietHeight = panel.heightForWidth(panelWidth);
        QVERIFY(quietHeight > 0);
        // The fake reports the failure as a real backend would, and playing ends with it.
        Q_EMIT media.sounds.last()->failed(SoundMedia::couldNotStartSentence);
        QVERIFY(!sounds.isPlaying());
        QCOMPARE(panel.errorLabel()->text(), SoundMedia::couldNotStartSentence);
        QVERIFY(!panel.errorLabel()->isHidden());
        QCOMPARE(panel.playButton()->text(), u"Play Sound"_qs);
        QVERIFY(panel.heightForWidth(panelWidth) > quietHeight);
        panel.picker()->setCurrentIndex(4);
        Q_EMIT panel.picker()->activated(4);
        // A pick while stopped starts nothing, so the message stays.
        QVERIFY(!panel.errorLabel()->isHidden());
        panel.playButton()->click();
        // Asking for a sound is not enough to clear the message; it goes when the sound reports
        // that it has started.
        QVERIFY(!panel.errorLabel()->isHidden());
        Q_EMIT media.sounds.last()->started();
        QVERIFY(panel.errorLabel()->isHidden());
        QCOMPARE(panel.heightForWidth(panelWidth), quietHeight);

        panel.slider()->setValue(800);
        // The slider counts in thousandths of full volume: 800 is 0.8.
        QCOMPARE(sounds.volume(), 0.8F);
    }

    // A device's volume is a caption whose digits each take the room of the widest, centred in
    // 36 points: "81%" starts where "88%" does, though the face's own 1 is narrower than its 8.
    void devicesPercentIsACaptionWithDigitsOfOneWidth()
    {
        MemoryAudioDevices access;
        access.outputs = { device(1, u"Speakers"_qs, false, 0.5F) };
        access.outputID = 1;
        AudioDevices devices(access);
        devices.refresh();
        AudioDevicesPanel panel(devices, false);
        QLabel *percent = panel.section(false).percent;
        QCOMPARE(percent->font(), Theme::font(Theme::NamedStyle::caption));
        QCOMPARE(QFontInfo(percent->font()).pixelSize(), 10);
        QCOMPARE(percent->width(), 36);
        const QFontMetricsF metrics(percent->font());
        // The precondition of this test: in a face whose digits are all one width the two texts
        // would line up anyway.
        QVERIFY(metrics.horizontalAdvance(u"1"_qs) < metrics.horizontalAdvance(u"8"_qs));
        percent->setText(u"81%"_qs);
        // Both texts begin with an 8, so their first inked columns can be compared. Were the 1
        // drawn at its own narrower width, the centred "81%" would be shorter and start further
        // right.
        const int start = inkColumns(*percent).first;
        QVERIFY(start >= 0);
        percent->setText(u"88%"_qs);
        QCOMPARE(inkColumns(*percent).first, start);
    }

    void devicesPanelShowsBothDirections()
    {
        MemoryAudioDevices access;
        // The second device has no volume, for the steps below that pick it.
        access.outputs = { device(1, u"Speakers"_qs, false, 0.755F), device(2, u"Headphones"_qs, false, std::nullopt) };
        access.outputID = 1;
        AudioDevices devices(access);
        devices.refresh();
        AudioDevicesPanel panel(devices, false);
        const AudioDevicesPanel::Section &output = panel.section(false);
        const AudioDevicesPanel::Section &input = panel.section(true);
        QCOMPARE(output.picker->count(), 2);
        QCOMPARE(output.picker->currentText(), u"Speakers"_qs);
        // Each picker is labelled with what it picks, beside it.
        QCOMPARE(output.pickerLabel->text(), u"Speakers"_qs);
        // The panel has not been shown yet, so isVisible() would be false for everything;
        // isHidden() tells only what was hidden on purpose.
        QVERIFY(!output.pickerLabel->isHidden());
        QCOMPARE(output.pickerLabel->buddy(), output.picker);
        QCOMPARE(input.pickerLabel->text(), u"Microphone"_qs);
        // The fake has no inputs, so the input section shows its note in place of the picker.
        QVERIFY(input.pickerLabel->isHidden());
        // 0.755 reads as 75%, not 76%.
        QCOMPARE(output.percent->text(), u"75%"_qs);
        QVERIFY(!output.volumeRow->isHidden());
        // The row's symbol is its glyph at 13 points and no larger, the default spacing before the
        // slider.
        panel.resize(346, 600);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QWidget *symbol = output.volumeRow->layout()->itemAt(0)->widget();
        QVERIFY(symbol);
        const QRect ink = inkBounds(*symbol);
        const QSize wanted = symbolInk(u"speaker.wave.2.fill"_qs, 13);
        QVERIFY2(std::abs(ink.width() - wanted.width()) <= 1 && std::abs(ink.height() - wanted.height()) <= 1,
                 qPrintable(u"%1 x %2 drawn, %3 x %4 at 13 points"_qs.arg(ink.width())
                                .arg(ink.height())
                                .arg(wanted.width())
                                .arg(wanted.height())));
        // Two pixels to the point, as in the background sound panel: the widget must be as wide as
        // its ink, or the spacing checked next would not start at the glyph.
        QVERIFY2(std::abs(symbol->width() * 2 - ink.width()) <= 2,
                 qPrintable(u"%1 points wide"_qs.arg(symbol->width())));
        QCOMPARE(output.slider->x() - symbol->geometry().right() - 1, Theme::defaultSpacing);
        QVERIFY(output.hardwareNote->isHidden());
        QCOMPARE(output.mute->text(), u"Mute"_qs);
        QVERIFY(input.picker->isHidden());
        QVERIFY(!input.empty->isHidden());
        QVERIFY(input.mute->isHidden());
        // The form with both directions has no level meter.
        QVERIFY(!panel.meterButton());

        // Muted through the volume: 0% and Unmute.
        output.mute->click();
        // The write and the update of the panel may take some turns of the event loop, so the
        // first check after an action polls.
        QTRY_COMPARE_WITH_TIMEOUT(output.mute->text(), u"Unmute"_qs, 10000);
        QCOMPARE(output.percent->text(), u"0%"_qs);
        QCOMPARE(output.slider->value(), 0);

        // The slider writes; a device without a readable volume shows the note.
        output.slider->setValue(500);
        QTRY_COMPARE_WITH_TIMEOUT(output.percent->text(), u"50%"_qs, 10000);
        // Index 1 is the device with id 2, the one without a volume.
        Q_EMIT output.picker->activated(1);
        QTRY_COMPARE_WITH_TIMEOUT(devices.outputID(), 2U, 10000);
        QVERIFY(output.volumeRow->isHidden());
        QVERIFY(!output.hardwareNote->isHidden());
        QVERIFY(!output.mute->isEnabled());

        // From here on the access fails, so the next pick has to end in the error line.
        access.failure = AudioDeviceAccess::disconnectedSentence;
        Q_EMIT output.picker->activated(0);
        QTRY_COMPARE_WITH_TIMEOUT(panel.devicesError()->text(), AudioDeviceAccess::disconnectedSentence, 10000);
        QVERIFY(!panel.devicesError()->isHidden());
    }

    // The line between output and input stands out from the panel in both schemes, at both
    // scales: its colour's contrast with the canvas around it.
    void devicesPanelDividerShows_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::addColumn<qreal>("scale");
        // With one colour for both line and canvas the ratio would be 1, so each row would fail if
        // the divider blended in.
        QTest::newRow("light 1x") << ColorScheme::light << 1.0;
        QTest::newRow("dark 1x") << ColorScheme::dark << 1.0;
        QTest::newRow("dark 2x") << ColorScheme::dark << 2.0;
    }
    void devicesPanelDividerShows()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(qreal, scale);
        MemoryAudioDevices access;
        access.outputs = { device(1, u"Speakers"_qs, false, 0.5F) };
        access.outputID = 1;
        access.inputs = { device(5, u"Microphone"_qs, true, 0.5F) };
        access.inputID = 5;
        AudioDevices devices(access);
        devices.refresh();
        AudioDevicesPanel panel(devices, false);
        panel.setPalette(Theme::palette(scheme));
        panel.resize(300, panel.sizeHint().height());
        // The image holds points times scale in pixels. With the device pixel ratio set on it, the
        // panel still paints in points.
        QImage image(panel.size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        const QColor canvas = ThemeColor::canvas().resolve(scheme);
        image.fill(canvas);
        // Draws the child widgets without the panel's own background, so the canvas colour filled
        // in above stays as the backdrop.
        panel.render(&image, {}, {}, QWidget::DrawChildren);
        QVERIFY(panel.divider());
        const QPoint middle = panel.divider()->geometry().center();
        // pixelColor() counts in pixels and the geometry in points: at scale 2 the point (150,
        // 200) is the pixel (300, 400).
        const QColor line = image.pixelColor(QPointF(middle * scale).toPoint());
        const double ratio = contrast(line, canvas);
        QVERIFY2(ratio >= 1.35, qPrintable(u"the divider %1 on %2 has a contrast of %3"_qs.arg(
                                    line.name(), canvas.name(), QString::number(ratio, 'f', 2))));
    }

    // The last control is an ordinary button, as the mute button is, that opens the sound page of
    // the desktop's settings, or says where to find them when it cannot.
    void soundSettingsIsAButton_data()
    {
        QTest::addColumn<bool>("inputOnly");
        QTest::addColumn<bool>("missing");
        QTest::newRow("devices, opened") << false << false;
        QTest::newRow("microphone, opened") << true << false;
        QTest::newRow("devices, no settings program") << false << true;
    }
    void soundSettingsIsAButton()
    {
        QFETCH(bool, inputOnly);
        QFETCH(bool, missing);
        MemoryAudioDevices access;
        access.inputs = { device(5, u"Microphone"_qs, true, 0.5F) };
        access.inputID = 5;
        AudioDevices devices(access);
        devices.refresh();
        RecordingSettings settings;
        // With this set, the fake stands in for a desktop that has no settings program.
        settings.missing = missing;
        AudioDevicesPanel panel(devices, inputOnly, &settings);
        panel.resize(300, panel.sizeHint().height());
        QPushButton *button = nullptr;
        // Searches all kinds of button by their text, so that one of another kind is reported by
        // the cast below and a second match fails the check on the null pointer.
        for (QAbstractButton *candidate : panel.findChildren<QAbstractButton *>()) {
            if (candidate->text() == u"Sound Settings"_qs) {
                QVERIFY(!button);
                button = qobject_cast<QPushButton *>(candidate);
                QVERIFY2(button, "Sound Settings is not a push button");
            }
        }
        QVERIFY(button);
        // The cast also accepts classes derived from QPushButton; comparing the meta-objects rules
        // out one that declares its own.
        QCOMPARE(button->metaObject(), &QPushButton::staticMetaObject);
        QCOMPARE(button->font(), panel.section(true).mute->font());
        // Equal to the size of a plain button with the same text, so nothing has changed its
        // padding or shape.
        QCOMPARE(button->sizeHint(), QPushButton(u"Sound Settings"_qs).sizeHint());
        const QString unopened = SystemSettings::unopenedSentence();
        // Looks the labels up afresh on each call, because the click may create the label as well
        // as show it.
        const auto unopenedShown = [&panel, &unopened] {
            for (const QLabel *label : panel.findChildren<QLabel *>()) {
                if (label->text() == unopened && !label->isHidden()) {
                    return true;
                }
            }
            return false;
        };
        QVERIFY(!unopenedShown());
        button->click();
        // The request for the sound page is recorded in both cases; only the sentence depends on
        // whether it could be opened.
        QCOMPARE(settings.opened, QList<SystemSettings::Page> { SystemSettings::Page::sound });
        QCOMPARE(unopenedShown(), missing);
    }

    void microphoneFormHasTheMeter()
    {
        MemoryAudioDevices access;
        // Not refreshed yet and without inputs, so the panel starts with no microphone to measure.
        AudioDevices devices(access);
        AudioDevicesPanel panel(devices, true);
        // The form for the microphone alone leaves out the output section's heading.
        QVERIFY(!panel.section(false).heading);
        QVERIFY(panel.levelBar());
        QCOMPARE(panel.meterButton()->text(), u"Show Input Level\u2026"_qs);
        QVERIFY(!panel.meterButton()->isEnabled());
        QCOMPARE(panel.levelBar()->value(), 0);
        access.inputs = { device(5, u"Microphone"_qs, true, 0.5F) };
        access.inputID = 5;
        devices.refresh();
        // The same panel follows the model: the button becomes usable as soon as an input turns
        // up.
        QVERIFY(panel.meterButton()->isEnabled());
        QCOMPARE(panel.section(true).picker->currentText(), u"Microphone"_qs);
    }

    // The level belongs to the microphone it was started on: a new default input ends it, the
    // old tap goes, and the button offers to start again; a server that restarts is no new input.
    void newDefaultInputStopsTheMeter()
    {
        MemoryAudioDevices access;
        access.inputs = { device(5, u"Microphone"_qs, true, 0.5F), device(6, u"Headset"_qs, true, 0.5F) };
        access.inputID = 5;
        AudioDevices devices(access);
        devices.refresh();
        MemorySoundMedia media;
        AudioDevicesPanel panel(devices, true, nullptr, &media);
        panel.show();
        panel.meterButton()->click();
        // Each tap stands for one recording from the microphone; the click has to open exactly
        // one.
        QTRY_COMPARE_WITH_TIMEOUT(media.taps.size(), 1, 10000);
        // The test plays the backend: the tap reports that it runs, then sends a level for the bar
        // to show.
        Q_EMIT media.taps.first()->started();
        QVERIFY(panel.meter().isActive());
        Q_EMIT media.taps.first()->level(0.5F);
        QVERIFY(panel.levelBar()->value() > 0);
        QCOMPARE(panel.meterButton()->text(), u"Stop Input Level"_qs);

        // A change that keeps the input leaves the meter running.
        access.outputs = { device(1, u"Speakers"_qs, false, 0.5F) };
        devices.refresh();
        QVERIFY(panel.meter().isActive());
        // So does a sound server that restarts: no device while it is away, then the same ones
        // numbered afresh.
        access.inputs = {};
        // No inputs and a default of 0 stand for the time without a server. The meter must not
        // take this for a change of input.
        access.inputID = 0;
        devices.refresh();
        QVERIFY(panel.meter().isActive());
        // The ids change from 5 and 6 to 7 and 8 while the names and uids stay, so the meter
        // cannot go by the id alone.
        access.inputs = { device(7, u"Microphone"_qs, true, 0.5F), device(8, u"Headset"_qs, true, 0.5F) };
        access.inputID = 7;
        devices.refresh();
        QVERIFY(panel.meter().isActive());
        // Still the first tap, so the meter ran on through the restart and was not stopped and
        // started again.
        QVERIFY(!media.taps.first().isNull());

        // Index 1 is the Headset, now under id 8: a different microphone at last.
        Q_EMIT panel.section(true).picker->activated(1);
        QTRY_VERIFY_WITH_TIMEOUT(!panel.meter().isActive(), 10000);
        QCOMPARE(devices.inputID(), 8U);
        // The list holds guarded pointers, which turn null when the tap is destroyed. That may
        // come after the meter has stopped, hence the polling.
        QTRY_VERIFY_WITH_TIMEOUT(media.taps.first().isNull(), 10000);
        QCOMPARE(panel.levelBar()->value(), 0);
        QCOMPARE(panel.meterButton()->text(), u"Show Input Level\u2026"_qs);
    }
};

QTEST_MAIN(AudioViewsTest)
#include "AudioViewsTest.moc"
