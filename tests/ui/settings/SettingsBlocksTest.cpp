// The blocks every settings section is drawn from: cards, rows, switches and sliders, each bound
// to a store the way a section binds them.

#include "model/settings/SliderReadout.h"
#include "store/AppStore.h"
#include "support/Contrast.h"
#include "support/PaintRecorder.h"
#include "support/TestStore.h"
#include "ui/settings/SettingsCard.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/SettingsSlider.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QFontInfo>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QSignalSpy>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int blockWidth = 420;

// What the widget draws, laid out at the given width in the light scheme.
std::unique_ptr<PaintRecorder> drawBlock(QWidget &widget)
{
    widget.setPalette(Theme::palette(ColorScheme::light));
    widget.resize(blockWidth, std::max(widget.heightForWidth(blockWidth), widget.sizeHint().height()));
    widget.layout()->activate();
    auto recorder = std::make_unique<PaintRecorder>(widget.size());
    QPainter painter(recorder.get());
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return recorder;
}

// The areas filled in white at the separators' 14 %.
QList<QRectF> separatorsIn(const PaintRecorder &recorder)
{
    QList<QRectF> result;
    for (const PaintRecorder::Fill &fill : recorder.fills()) {
        const QColor &c = fill.color;
        if (c.red() == 255 && c.green() == 255 && c.blue() == 255 && std::abs(c.alphaF() - 0.14) < 0.01) {
            result.append(fill.rect);
        }
    }
    return result;
}

// The card's box: the area filled in the tile colour.
QRectF boxIn(const PaintRecorder &recorder)
{
    const QColor tile = ThemeColor::tile().resolve(ColorScheme::light);
    for (const PaintRecorder::Fill &fill : recorder.fills()) {
        if (fill.color == tile) {
            return fill.rect;
        }
    }
    return {};
}

} // namespace

class SettingsBlocksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cardsShowOnlyThePartsTheyHave_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("footnote");
        QTest::newRow("box alone") << QString() << QString();
        QTest::newRow("title") << u"Edge reveal"_s << QString();
        QTest::newRow("footnote") << QString() << u"Shown while the pointer rests at the edge."_s;
        QTest::newRow("both") << u"Edge reveal"_s << u"Shown while the pointer rests at the edge."_s;
    }

    // An empty title or footnote takes no room: the box starts or ends the card.
    void cardsShowOnlyThePartsTheyHave()
    {
        QFETCH(QString, title);
        QFETCH(QString, footnote);
        SettingsCard card(title, footnote);
        card.add(new SettingsRow(u"Reserve space"_s, QString(), true));
        const std::unique_ptr<PaintRecorder> drawn = drawBlock(card);

        const QRectF box = boxIn(*drawn);
        QVERIFY(!box.isEmpty());
        QCOMPARE(box.width(), double(blockWidth));
        QCOMPARE(drawn->texts().contains(u"EDGE REVEAL"_s), !title.isEmpty());
        QCOMPARE(box.top() == 0, title.isEmpty());
        QCOMPARE(box.bottom() == card.height(), footnote.isEmpty());
        if (!title.isEmpty()) {
            QCOMPARE(card.title(), u"EDGE REVEAL"_s);
        }
        if (!footnote.isEmpty()) {
            QVERIFY(drawn->texts().join(u' ').contains(u"Shown while"_s));
        }
    }

    // A hairline above every row but the first, from edge to edge of the box.
    void rowsDrawSeparatorsBetweenThem()
    {
        SettingsCard card(u"Edge reveal"_s);
        QList<SettingsRow *> rows;
        for (int i = 0; i < 3; ++i) {
            rows.append(new SettingsRow(u"Row %1"_s.arg(i), i == 1 ? u"A detail line"_s : QString(), i == 0,
                                        new QLabel(u"On"_s)));
            card.add(rows.last());
        }
        const std::unique_ptr<PaintRecorder> drawn = drawBlock(card);

        const QRectF box = boxIn(*drawn);
        const QList<QRectF> lines = separatorsIn(*drawn);
        QCOMPARE(lines.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(lines.at(i).left(), box.left());
            QCOMPARE(lines.at(i).width(), box.width());
            QCOMPARE(lines.at(i).height(), 1.0);
            QCOMPARE(lines.at(i).top(), double(rows.at(i + 1)->mapTo(&card, QPoint(0, 0)).y()));
        }
        QVERIFY(rows.at(0)->mapTo(&card, QPoint(0, 0)).y() == int(box.top()));
        // The control sits at the trailing edge, inside the row's padding.
        const QWidget *accessory = rows.at(2)->accessory();
        QCOMPARE(accessory->geometry().right() + 1, rows.at(2)->width() - 16);
    }

    // A switch card writes its setting at once, one write per flip, and follows the store
    // without writing back.
    void switchesWriteAtOnceAndFollowTheStore()
    {
        TestStore test;
        AppStore &store = test.create();
        DockConfiguration configuration = store.config();
        configuration.desktop.reset();
        store.setConfig(configuration);
        SettingsSection section(store, 16);
        SettingsCard *card = section.toggleCard(u"Reserve space"_s, u"Windows keep clear of the dock."_s,
                                                SettingBinding<bool>::desktop(&DesktopOptions::reserveSpace));
        section.add(card);
        connect(&store, &AppStore::configChanged, &section, &SettingsSection::refresh);
        section.show();
        auto *control = card->findChild<SettingsSwitch *>();
        QVERIFY(control);
        QCOMPARE(control->accessibleName(), u"Reserve space"_s);
        QVERIFY(!control->isChecked());
        QVERIFY(separatorsIn(*drawBlock(*card)).isEmpty());

        QSignalSpy writes(&store, &AppStore::configChanged);
        QTest::mouseClick(control, Qt::LeftButton);
        QCOMPARE(writes.count(), 1);
        // The first desktop option written stores all of them: the defaults and this change.
        QVERIFY(store.config().desktop);
        DesktopOptions expected;
        expected.reserveSpace = true;
        QVERIFY(*store.config().desktop == expected);

        // A change made elsewhere shows in place.
        configuration = store.config();
        configuration.desktop->reserveSpace = false;
        store.setConfig(configuration);
        QCOMPARE(writes.count(), 2);
        QVERIFY(!control->isChecked());
    }

    // A switch that is off still reads as a switch: its track stands out from the card it sits
    // on, and its knob from the track, as much as a control must (3:1), in either scheme.
    void anOffSwitchStandsOut_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::newRow("light") << ColorScheme::light;
        QTest::newRow("dark") << ColorScheme::dark;
    }

    void anOffSwitchStandsOut()
    {
        QFETCH(ColorScheme, scheme);
        SettingsCard card(u"Appearance"_s);
        auto *control = new SettingsSwitch(u"Reduce transparency"_s);
        card.add(new SettingsRow(u"Reduce transparency"_s, QString(), true, control));
        card.setPalette(Theme::palette(scheme));
        card.resize(blockWidth, card.sizeHint().height());
        card.layout()->activate();
        QImage picture(card.size() * 2, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(2);
        // The window behind the card.
        picture.fill(ThemeColor::settingsBackground().resolve(scheme));
        {
            QPainter painter(&picture);
            card.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        const auto at = [&](const QPoint &point) {
            const QPoint inCard = control->mapTo(&card, point);
            return picture.pixelColor(inCard * 2);
        };
        QVERIFY(!control->isChecked());
        const QPoint middle(0, control->height() / 2);
        const QColor beside = at(middle - QPoint(6, 0));
        const QColor track = at(middle + QPoint(control->width() - 5, 0));
        const QColor knob = at(middle + QPoint(control->height() / 2, 0));
        QVERIFY2(contrastRatio(track, beside) >= 3,
                 qPrintable(track.name() + u" on "_s + beside.name()));
        QVERIFY2(contrastRatio(knob, track) >= 3, qPrintable(knob.name() + u" on "_s + track.name()));
    }

    // Dragging writes each value the handle passes through, and the readout shows what was
    // written.
    void aSliderDragWritesEveryStepAndTheReadoutFollows()
    {
        TestStore test;
        AppStore &store = test.create();
        SettingsSection section(store, 16);
        SettingsSlider *slider = section.slider(u"Scale"_s, 0.5, 1.6, u"×"_s,
                                                SettingBinding<double>::field(&DockConfiguration::scale));
        section.add(slider);
        QList<double> written;
        QStringList readouts;
        connect(&store, &AppStore::configChanged, &section, [&] {
            section.refresh();
            written.append(store.config().scale);
            readouts.append(slider->readout()->text());
        });
        section.resize(500, section.sizeHint().height());
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        QCOMPARE(slider->readout()->text(), u"1.00×"_s);
        // The desktop's caption style, its digits of one width.
        QCOMPARE(slider->readout()->font().families(), Theme::families(Theme::TextFace::standard));
        QCOMPARE(QFontInfo(slider->readout()->font()).pixelSize(), 10);

        QSlider *bar = slider->slider();
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Horizontal;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        const QRect handle
            = bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar);
        QPoint at = handle.center();
        QTest::mousePress(bar, Qt::LeftButton, {}, at);
        QVERIFY(bar->isSliderDown());
        for (int step = 0; step < 6; ++step) {
            at.rx() += 7;
            QTest::mouseMove(bar, at);
        }
        QTest::mouseRelease(bar, Qt::LeftButton, {}, at);

        QCOMPARE(written.size(), 6);
        for (int i = 0; i < written.size(); ++i) {
            if (i > 0) {
                QVERIFY2(written.at(i) > written.at(i - 1), "each move writes a larger scale");
            }
            QCOMPARE(readouts.at(i), SliderReadout::text(written.at(i), u"×"_s));
        }
        QCOMPARE(store.config().scale, written.last());
        const std::unique_ptr<PaintRecorder> drawn = drawBlock(section);
        QVERIFY(drawn->texts().contains(SliderReadout::text(written.last(), u"×"_s)));

        // Every step, a thousandth of the range, is written as the short decimal it is, never
        // with the noise of the arithmetic that found it ("0.5270000000000001").
        for (const int step : { 27, 38, 437, 999 }) {
            bar->setValue(step);
            const QString stored = QString::number(store.config().scale, 'g', QLocale::FloatingPointShortest);
            QVERIFY2(stored.size() <= 6, qPrintable(stored));
        }
    }
};

QTEST_MAIN(SettingsBlocksTest)
#include "SettingsBlocksTest.moc"
