#include "ui/panels/sections/NowPlayingSection.h"

#include "services/media/BrowserVideoPreview.h"
#include "services/media/MediaService.h"
#include "support/Gaps.h"
#include "support/InkColumns.h"
#include "support/MemoryPlayerBus.h"
#include "support/TestStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString spotifyBus = u"org.mpris.MediaPlayer2.spotify"_s;

// Spotify plays a track of 3:35, at 0:10.
QVariantMap spotifyPlaying()
{
    const QVariantMap metadata {
        { u"mpris:trackid"_s, u"/track/1"_s },
        { u"xesam:title"_s, u"Song"_s },
        { u"xesam:artist"_s, QStringList { u"Artist"_s } },
        { u"mpris:length"_s, QVariant::fromValue<qint64>(215'000'000) },
    };
    return {
        { u"PlaybackStatus"_s, u"Playing"_s },
        { u"Position"_s, QVariant::fromValue<qint64>(10'000'000) },
        { u"Rate"_s, 1.0 },
        { u"Metadata"_s, metadata },
    };
}

// A started store that shows one now-playing widget of the kind, and its panel.
struct Fixture
{
    MemoryPlayerBus players;
    TestStore test;
    DockWidget widget;
    std::unique_ptr<WidgetPanel> panel;

    explicit Fixture(const QString &kind = u"nowPlayingExpanded"_s)
    {
        players.setPlayer(spotifyBus, spotifyPlaying());
        test.environment.mediaPlayers = &players;
        AppStore &store = test.create();
        store.add(kind);
        widget = store.widgets().constLast();
        store.start();
        panel = std::make_unique<WidgetPanel>(widget.id, store, widget);
    }

    MediaService &media() const { return test.store->media(); }
    NowPlayingSection &section() const { return *qobject_cast<NowPlayingSection *>(panel->content()); }

    // Picks the source and presses the connect button, then waits for the reading.
    void connectTo(MediaSource source)
    {
        NowPlayingSection &shown = section();
        shown.picker()->setCurrentIndex(shown.picker()->findData(toString(source)));
        shown.connectButton()->click();
        QTRY_VERIFY(!media().isLoading());
    }

    QStringList seeks() const { return players.calls().filter(u"SetPosition"_s); }
};

} // namespace

Q_DECLARE_METATYPE(MediaSource)

class NowPlayingSectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dragSendsOneSeekAtRelease();
    void connectAndDisconnectRememberTheSource();
    void offersTheSourcesOfThisDesktop_data();
    void offersTheSourcesOfThisDesktop();
    void videoPanelScrollsWhenTall();
    void systemSourceCannotSeek();
    void titleAndArtistAreCentred();
    void titleAndTransportInTheTitleStyles();
    void timesAreMutedCaptionsWithDigitsOfOneWidth();
};

void NowPlayingSectionTest::dragSendsOneSeekAtRelease()
{
    Fixture fixture;
    fixture.connectTo(MediaSource::spotify);
    NowPlayingSection &section = fixture.section();
    QVERIFY(section.seekBlock()->isVisibleTo(&section));
    QVERIFY(section.slider()->isEnabled());

    QSlider *slider = section.slider();
    slider->setSliderDown(true);
    for (const int milliseconds : { 10'000, 40'000, 70'000, 95'000 }) {
        slider->setValue(milliseconds);
    }
    QCOMPARE(section.positionLabel()->text(), u"01:35"_s);
    QTest::qWait(50);
    QVERIFY2(fixture.seeks().isEmpty(), qPrintable(fixture.seeks().join(u" | ")));

    slider->setSliderDown(false);
    QTRY_COMPARE(fixture.seeks(), QStringList { u"SetPosition %1 /track/1 95000000"_s.arg(spotifyBus) });
    QTRY_VERIFY(!fixture.media().isLoading());
    QTest::qWait(50);
    QCOMPARE(fixture.seeks().size(), 1);
}

void NowPlayingSectionTest::connectAndDisconnectRememberTheSource()
{
    Fixture fixture;
    QSignalSpy remembered(&fixture.media(), &MediaService::rememberedSourceChanged);
    fixture.connectTo(MediaSource::system);
    remembered.clear();

    // Switching sources reports the new one alone: the disconnect before it is silent.
    fixture.connectTo(MediaSource::spotify);
    QCOMPARE(remembered.count(), 1);
    QCOMPARE(remembered.first().first().value<std::optional<MediaSource>>(),
             std::optional(MediaSource::spotify));
    QCOMPARE(fixture.test.store->config().rememberedMediaSource, std::optional(u"spotify"_s));
    QCOMPARE(fixture.section().connectButton()->text(), u"Refresh"_s);
    // "Refresh" and "Disconnect" stand the default spacing apart, the player's picker as far
    // from its label.
    fixture.panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.panel.get()));
    QCOMPARE(
        gapBetween(*fixture.section().connectButton(), *fixture.section().disconnectButton(), Qt::Horizontal),
        Theme::defaultSpacing);
    QLabel *player = nullptr;
    for (QLabel *label : fixture.section().findChildren<QLabel *>()) {
        if (label->text() == u"Player"_s) {
            player = label;
        }
    }
    QVERIFY(player);
    QCOMPARE(gapBetween(*player, *fixture.section().picker(), Qt::Horizontal), Theme::defaultSpacing);
    // The seek block's two rows, the slider over the times.
    QTRY_VERIFY(fixture.section().slider()->isVisible());
    QCOMPARE(gapBetween(*fixture.section().slider(), *fixture.section().positionLabel(), Qt::Vertical),
             Theme::defaultSpacing);

    fixture.section().disconnectButton()->click();
    QVERIFY(!fixture.media().isConnected());
    QCOMPARE(toString(fixture.media().source()), u"spotify"_s);
    QVERIFY(!fixture.test.store->config().rememberedMediaSource);
    QVERIFY(!fixture.section().disconnectButton()->isVisibleTo(&fixture.section()));
    QCOMPARE(fixture.section().connectButton()->text(), u"Connect"_s);
    QCOMPARE(fixture.section().titleLabel()->text(), u"Nothing playing"_s);
}

void NowPlayingSectionTest::offersTheSourcesOfThisDesktop_data()
{
    QTest::addColumn<QString>("kind");
    // What the service follows when the panel first shows.
    QTest::addColumn<MediaSource>("followed");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("chosen");

    const QStringList everything { u"System Now Playing"_s, u"Spotify"_s, u"Chrome/Chromium · YouTube"_s,
                                   u"Brave · YouTube"_s };
    const QStringList browsers { u"Chrome/Chromium · YouTube"_s, u"Brave · YouTube"_s };
    QTest::newRow("now playing") << u"nowPlayingExpanded"_s << MediaSource::spotify << everything
                                 << u"spotify"_s;
    QTest::newRow("video, following a player")
        << u"nowPlayingYouTubeVideo"_s << MediaSource::spotify << browsers << u"chrome"_s;
    QTest::newRow("video, following Brave")
        << u"nowPlayingYouTubeVideo"_s << MediaSource::brave << browsers << u"brave"_s;
}

// The pickers list the players and browsers a Linux desktop has: no Apple Music, Safari, Arc or
// Dia. The video widget's panel lists the browsers alone, starts at Chrome, and connecting there
// remembers Chrome.
void NowPlayingSectionTest::offersTheSourcesOfThisDesktop()
{
    QFETCH(QString, kind);
    QFETCH(MediaSource, followed);
    QFETCH(QStringList, listed);
    QFETCH(QString, chosen);

    Fixture fixture(kind);
    fixture.media().connectTo(followed);
    QTRY_VERIFY(!fixture.media().isLoading());
    NowPlayingSection &section = fixture.section();
    // The picker takes the followed source as the panel appears.
    fixture.panel->show();

    QStringList shown;
    for (int row = 0; row < section.picker()->count(); ++row) {
        shown.append(section.picker()->itemText(row));
    }
    QCOMPARE(shown, listed);
    QCOMPARE(toString(section.selected()), chosen);

    if (followed != MediaSource::spotify) {
        return;
    }
    QCOMPARE(section.connectButton()->text(), kind == "nowPlayingExpanded"_L1 ? u"Refresh"_s : u"Connect"_s);
    section.connectButton()->click();
    QTRY_VERIFY(!fixture.media().isLoading());
    QCOMPARE(fixture.test.store->config().rememberedMediaSource, std::optional(chosen));
}

// The video widget's panel holds the preview, its explanation and any message: beyond 440 points
// it scrolls instead of growing. The other panels have no scroll view of their own.
void NowPlayingSectionTest::videoPanelScrollsWhenTall()
{
    Fixture fixture(u"nowPlayingYouTubeVideo"_s);
    NowPlayingSection &section = fixture.section();
    fixture.panel->show();
    QVERIFY(section.scroll());
    // The service's message and the preview's add their lines.
    fixture.connectTo(MediaSource::chrome);
    QVERIFY(!fixture.media().error().isEmpty());
    BrowserVideoPreview &preview = fixture.media().video();
    preview.enable();
    preview.setError(
        QStringList(12, u"The browser window changed. Waiting for fresh YouTube metadata."_s).join(u' '));
    QTRY_VERIFY(section.scroll()->widget()->height() > NowPlayingSection::videoScrollLimit);
    QVERIFY(section.scroll()->height() <= NowPlayingSection::videoScrollLimit);
    QVERIFY(section.scroll()->verticalScrollBar()->maximum() > 0);
    // The last row is reached by scrolling.
    section.scroll()->ensureWidgetVisible(section.helpLabel());
    QVERIFY(section.scroll()->verticalScrollBar()->value() > 0);

    Fixture other;
    QVERIFY(!other.section().scroll());
}

// The system's players are followed but not moved: the slider shows and stays disabled while the
// transport works.
void NowPlayingSectionTest::systemSourceCannotSeek()
{
    Fixture fixture;
    fixture.connectTo(MediaSource::system);
    NowPlayingSection &section = fixture.section();

    QCOMPARE(section.titleLabel()->text(), u"Song"_s);
    QVERIFY(section.seekBlock()->isVisibleTo(&section));
    QVERIFY(!section.slider()->isEnabled());
    QCOMPARE(section.durationLabel()->text(), u"03:35"_s);
    QVERIFY(section.transport()->isEnabled());

    section.playButton()->click();
    QTRY_VERIFY(fixture.players.calls().contains(u"PlayPause "_s + spotifyBus));
    QTRY_COMPARE(section.playButton()->accessibleName(), u"Play"_s);
}

// The column is centred: the title and the artist line sit centred under the artwork.
void NowPlayingSectionTest::titleAndArtistAreCentred()
{
    Fixture fixture;
    fixture.panel->show();
    fixture.connectTo(MediaSource::spotify);
    NowPlayingSection &section = fixture.section();
    QTRY_COMPARE(section.artistLabel()->text(), u"Artist"_s);
    const QImage picture = section.grab().toImage();
    const double ratio = picture.devicePixelRatio();
    for (const QLabel *line : { section.titleLabel(), section.artistLabel() }) {
        const QRect area(QPoint(line->mapTo(&section, QPoint(0, 0))) * ratio, line->size() * ratio);
        const QColor ground = picture.pixelColor(area.topLeft());
        int left = area.right();
        int right = area.left();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                if (std::abs(pixel.lightness() - ground.lightness()) > 40) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        QVERIFY2(left < right, qPrintable(line->text()));
        const double offset = (left + right) / 2.0 - area.center().x();
        QVERIFY2(std::abs(offset) <= 2 * ratio, qPrintable(line->text() + u": "_s + QString::number(offset)));
    }
}

// The title in the desktop's title 3 style, bold; the transport symbols in its title 2 style.
void NowPlayingSectionTest::titleAndTransportInTheTitleStyles()
{
    Fixture fixture;
    fixture.panel->show();
    fixture.connectTo(MediaSource::spotify);
    NowPlayingSection &section = fixture.section();
    QTRY_COMPARE(section.titleLabel()->text(), u"Song"_s);
    const QFont title = section.titleLabel()->font();
    QCOMPARE(QFontInfo(title).pixelSize(), 15);
    QCOMPARE(title.weight(), QFont::Bold);
    QCOMPARE(title.letterSpacing(), 0.0);
    // Each button is its symbol's glyph at 17 points and no larger, the buttons 32 points apart.
    QTRY_VERIFY(section.transport()->isEnabled());
    section.transport()->layout()->activate();
    const QList<QAbstractButton *> buttons { section.previousButton(), section.playButton(),
                                             section.nextButton() };
    // Playing: the middle one pauses.
    const QStringList symbols { u"backward.end.fill"_s, u"pause.fill"_s, u"forward.end.fill"_s };
    for (qsizetype index = 0; index < buttons.size(); ++index) {
        QAbstractButton *button = buttons.at(index);
        const QSize wanted = symbolInk(symbols.at(index), 17);
        const QRect ink = inkBounds(*button);
        QVERIFY2(std::abs(ink.width() - wanted.width()) <= 1 && std::abs(ink.height() - wanted.height()) <= 1,
                 qPrintable(u"%1 x %2 drawn, %3 x %4 at 17 points"_s.arg(ink.width())
                                .arg(ink.height())
                                .arg(wanted.width())
                                .arg(wanted.height())));
        QVERIFY2(std::abs(button->width() * 2 - ink.width()) <= 2
                     && std::abs(button->height() * 2 - ink.height()) <= 2,
                 qPrintable(u"%1 x %2 points"_s.arg(button->width()).arg(button->height())));
    }
    for (qsizetype index = 1; index < buttons.size(); ++index) {
        QCOMPARE(buttons.at(index)->geometry().left() - buttons.at(index - 1)->geometry().right() - 1, 32);
    }
}

// The position and the duration are captions in the muted colour, each digit in the room of the
// widest, so a running time keeps its width.
void NowPlayingSectionTest::timesAreMutedCaptionsWithDigitsOfOneWidth()
{
    Fixture fixture;
    fixture.connectTo(MediaSource::spotify);
    NowPlayingSection &section = fixture.section();
    const QColor muted = ThemeColor::muted().resolve(SectionKit::scheme(section));
    for (QLabel *time : { section.positionLabel(), section.durationLabel() }) {
        QCOMPARE(time->font().families(), Theme::families(Theme::TextFace::standard));
        // The desktop's caption style.
        QCOMPARE(QFontInfo(time->font()).pixelSize(), 10);
        QCOMPARE(time->font().weight(), QFont::Normal);
        // The face's own digits differ in width.
        const QFontMetricsF metrics(time->font());
        QVERIFY(metrics.horizontalAdvance(u"11"_s) < metrics.horizontalAdvance(u"88"_s));

        // The label's width, the last column of its ink and its inkiest pixel, at 2x.
        const auto drawn = [time](const QString &text) {
            time->setText(text);
            time->resize(time->sizeHint());
            QImage image(time->size() * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(Qt::transparent);
            time->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
            int right = -1;
            QColor inkiest(Qt::transparent);
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    if (pixel.alpha() > 0) {
                        right = std::max(right, x);
                    }
                    if (pixel.alpha() > inkiest.alpha()) {
                        inkiest = pixel;
                    }
                }
            }
            return std::tuple(time->width(), right, inkiest);
        };
        // Each ends in the same digit, so its ink ends where the digits before it leave it.
        const auto [width, right, ink] = drawn(u"11:18"_s);
        QVERIFY(right > 0);
        // A stroke's middle is the colour itself.
        for (const auto [drawnPart, mutedPart] : { std::pair(ink.red(), muted.red()),
                                                  std::pair(ink.green(), muted.green()),
                                                  std::pair(ink.blue(), muted.blue()),
                                                  std::pair(ink.alpha(), muted.alpha()) }) {
            QVERIFY2(std::abs(drawnPart - mutedPart) <= 2,
                     qPrintable(ink.name(QColor::HexArgb) + u" for "_s + muted.name(QColor::HexArgb)));
        }
        for (const QString &text : { u"88:88"_s, u"00:08"_s }) {
            const auto [otherWidth, otherRight, otherInk] = drawn(text);
            QCOMPARE(otherWidth, width);
            QCOMPARE(otherRight, right);
        }
    }
}

QTEST_MAIN(NowPlayingSectionTest)
#include "NowPlayingSectionTest.moc"
