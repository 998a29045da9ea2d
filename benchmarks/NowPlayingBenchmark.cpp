// Times the road of a change a media player announces: from its PropertiesChanged on the session
// bus to the now-playing tile drawn again with the new title, through the media service's short
// gathering of a burst of announcements and its reading on the media worker.
// Run on a bus of its own: tests/support/with-session-bus.sh build/benchmarks/now_playing_benchmark

#include "model/configuration/DockWidget.h"
#include "platform/Clock.h"
#include "platform/dbus/MprisBus.h"
#include "services/media/MediaService.h"
#include "support/FakeMprisPlayer.h"
#include "ui/media/NowPlayingTile.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QUuid>
#include <benchmark/benchmark.h>

using namespace std::chrono_literals;

namespace {

void announcedChangeToRepaintedTile(benchmark::State &state)
{
    FakeMprisPlayer player(QStringLiteral("halvornbenchmark"));
    if (!player.isRegistered()) {
        state.SkipWithError("no session bus");
        return;
    }
    player.setTrack(QStringLiteral("Track 0"), QStringLiteral("Artist"), QStringLiteral("Album"),
                    215'000'000);
    MprisBus bus;
    MediaService media(Clock::system(), &bus);
    media.setNeeded(true);
    media.connectTo(MediaSource::system);
    while (media.snapshot().title != QStringLiteral("Track 0")) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    const NowPlayingTile tile(
        DockWidget { QUuid::createUuid(), QStringLiteral("nowPlayingExpanded"), {}, {} },
        QDateTime::currentDateTimeUtc(), media);
    QImage image(248 * 2, 64 * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    QString drawn;
    QObject::connect(&tile, &TileView::changed, &tile, [&] {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        tile.paint(painter, QRectF(0, 0, 248, 64), ColorScheme::dark);
        drawn = tile.titleLine();
    });

    int track = 0;
    for (auto _ : state) {
        const QString title = QStringLiteral("Track %1").arg(++track);
        player.setTrack(title, QStringLiteral("Artist"), QStringLiteral("Album"), 215'000'000);
        player.announce({ QStringLiteral("Metadata") });
        while (drawn != title) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
}

} // namespace

BENCHMARK(announcedChangeToRepaintedTile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
