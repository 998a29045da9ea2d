// Times the tiles of a dock: repainting 150 tiles after one store change, the cost of one tick
// of an idle dock whose only live tile is a seconds clock, one second of the default dock (its
// heartbeat, its tile clock and the tiles it draws again), one second of an analog clock's face
// with the processor's caches warm and emptied, how late real ticks land after their boundary,
// and how often the tile clock wakes per minute.
// Run: build/benchmarks/tile_benchmark

#include "ColdSecond.h"
#include "model/catalog/Catalog.h"
#include "model/dock/DockMetrics.h"
#include "platform/Clock.h"
#include "platform/EmptyCredentialStore.h"
#include "services/system/SystemMetrics.h"
#include "store/AppStore.h"
#include "ui/tiles/clock/AnalogClock.h"
#include "ui/tiles/host/TileClock.h"
#include "ui/tiles/host/WidgetTile.h"

#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A clock that moves only when stepped, counting every wake-up asked of it.
class SteppedClock : public Clock
{
public:
    struct Entry
    {
        qint64 due;
        std::function<void()> work;
        bool cancelled = false;
    };

    class Handle : public ScheduledWork
    {
    public:
        explicit Handle(std::shared_ptr<Entry> entry)
            : m_entry(std::move(entry))
        {
        }
        ~Handle() override { m_entry->cancelled = true; }

    private:
        std::shared_ptr<Entry> m_entry;
    };

    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(m_now, Qt::UTC); }
    std::chrono::steady_clock::time_point monotonic() const override
    {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(m_now));
    }
    std::chrono::milliseconds sinceBoot() const override { return std::chrono::milliseconds(m_now); }

    std::unique_ptr<ScheduledWork> schedule(std::chrono::milliseconds delay,
                                            std::function<void()> work) override
    {
        ++wakeups;
        auto entry = std::make_shared<Entry>(Entry { m_now + delay.count(), std::move(work) });
        m_entries.push_back(entry);
        return std::make_unique<Handle>(entry);
    }

    void step(std::chrono::milliseconds by)
    {
        const qint64 end = m_now + by.count();
        for (;;) {
            std::erase_if(m_entries, [](const auto &entry) { return entry->cancelled; });
            const auto next = std::min_element(m_entries.begin(), m_entries.end(),
                                               [](const auto &a, const auto &b) { return a->due < b->due; });
            if (next == m_entries.end() || (*next)->due > end) {
                break;
            }
            const std::shared_ptr<Entry> entry = *next;
            m_entries.erase(next);
            m_now = std::max(m_now, entry->due);
            entry->work();
        }
        m_now = end;
    }

    int wakeups = 0;

private:
    // 2026-09-10 16:09:00.250 UTC.
    qint64 m_now = 1'789'056'540'250;
    std::vector<std::shared_ptr<Entry>> m_entries;
};

// A store's surroundings for a benchmark: a folder of its own, no keyring, the stepped clock.
AppStoreEnvironment steppedEnvironment(const QTemporaryDir &folder, CredentialStore &credentials,
                                       SteppedClock &clock)
{
    AppStoreEnvironment environment;
    environment.paths = DataPaths::inFolder(folder.path());
    environment.diagnostic = true;
    environment.platformReads = false;
    environment.clock = &clock;
    environment.credentials = &credentials;
    return environment;
}

// A dock of 150 tiles, ten rows of fifteen, on a store of its own.
struct Dock
{
    QTemporaryDir folder;
    EmptyCredentialStore credentials;
    SteppedClock clock;
    std::unique_ptr<AppStore> store;
    QWidget window;

    explicit Dock(const std::function<QString(int)> &kindAt)
    {
        store = std::make_unique<AppStore>(steppedEnvironment(folder, credentials, clock));

        int x = 0;
        int y = 0;
        int widest = 0;
        for (int i = 0; i < 150; ++i) {
            const QString kind = kindAt(i);
            auto *tile = new WidgetTile(DockWidget { QUuid::createUuid(), kind, {}, {} }, *store, &window);
            const int width = int(Catalog::find(kind).width);
            tile->setGeometry(x, y, width, int(DockMetrics::tileHeight));
            x += width + 4;
            if (i % 15 == 14) {
                widest = std::max(widest, x);
                x = 0;
                y += int(DockMetrics::tileHeight) + 4;
            }
        }
        window.resize(widest, y);
        window.show();
        QCoreApplication::processEvents();
    }

    ~Dock()
    {
        // The tiles go before the store whose clock they follow.
        qDeleteAll(window.findChildren<WidgetTile *>(QString(), Qt::FindDirectChildrenOnly));
    }
};

QString catalogKind(int i)
{
    const QList<WidgetDefinition> &items = Catalog::items();
    return items.at(i % items.size()).id;
}

void repaintAfterStoreChange(benchmark::State &state)
{
    Dock dock(catalogKind);
    int change = 0;
    for (auto _ : state) {
        dock.store->setError(QStringLiteral("change %1").arg(++change));
        dock.window.repaint();
    }
    state.counters["tiles"] = 150;
}

void idleDockSecondTick(benchmark::State &state)
{
    // One seconds clock among still tiles.
    Dock dock([](int i) { return i == 0 ? QStringLiteral("timeSeconds") : QStringLiteral("bookmarks"); });
    for (auto _ : state) {
        dock.clock.step(1s);
        QCoreApplication::processEvents();
    }
}

// One second of the default dock, its store started: the heartbeat and the tile clock run, the
// gauges see a sample whose figure moves every other second, and every tile that asks to be drawn
// again is drawn alone at twice the density, as the dock draws a changed tile.
void defaultDockSecond(benchmark::State &state)
{
    QTemporaryDir folder;
    EmptyCredentialStore credentials;
    SteppedClock clock;
    AppStore store(steppedEnvironment(folder, credentials, clock));
    for (const DockWidget &widget : store.widgets()) {
        store.remove(widget.id);
    }
    for (const char *kind : { "applications", "digitalClock", "analogClassicLight", "weatherCurrent", "cpu",
                              "ram", "systemQuickToggles" }) {
        store.add(QString::fromLatin1(kind));
    }
    store.start();

    // Each tile with a picture of its own size at twice the density.
    std::vector<std::pair<std::unique_ptr<WidgetTile>, QImage>> tiles;
    QSet<std::size_t> changed;
    for (const DockWidget &widget : store.widgets()) {
        auto tile = std::make_unique<WidgetTile>(widget, store);
        tile->resize(int(Catalog::find(widget.kind).width), int(DockMetrics::tileHeight));
        QObject::connect(tile.get(), &WidgetTile::changed, tile.get(),
                         [&changed, index = tiles.size()] { changed.insert(index); });
        QImage picture(tile->size() * 2, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(2);
        tiles.emplace_back(std::move(tile), std::move(picture));
    }
    const auto draw = [&tiles](std::size_t index) {
        auto &[tile, picture] = tiles[index];
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        tile->paint(painter);
    };
    // Drawn once as the dock shows them, which makes their views.
    for (std::size_t index = 0; index < tiles.size(); ++index) {
        draw(index);
    }
    changed.clear();

    MetricsSnapshot sample;
    sample.memory = 61;
    int second = 0;
    int drawn = 0;
    for (auto _ : state) {
        ++second;
        sample.cpu = 3 + (second / 2) % 2;
        store.system().setSnapshot(sample);
        clock.step(1s);
        for (const std::size_t index : std::as_const(changed)) {
            draw(index);
            ++drawn;
        }
        changed.clear();
    }
    state.counters["tilesDrawnPerSecond"] = double(drawn) / std::max(second, 1);
    tiles.clear();
    store.shutdown();
}

// An analog face drawn at its next second onto the picture of the second before, at twice the
// density, as the dock draws its tick; with the caches emptied first (so many bytes written
// elsewhere), as an idle dock finds them a second later.
void analogClockSecond(benchmark::State &state)
{
    const bool cold = state.range(0) == 1;
    QImage picture(QSize(140, 140), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(2);
    QDateTime instant = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    const QTimeZone zone(QByteArrayLiteral("Europe/Berlin"));
    for (auto _ : state) {
        if (cold) {
            evictCaches();
        }
        instant = instant.addSecs(1);
        const double start = threadSeconds();
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        AnalogClock(instant, false, false, zone).paint(painter, QRectF(3, 3, 64, 64), ColorScheme::light);
        painter.end();
        state.SetIterationTime(threadSeconds() - start);
    }
}

void tileClockWakeupsPerMinute(benchmark::State &state)
{
    const bool seconds = state.range(0) == 1;
    Dock dock([seconds](int i) {
        if (i == 0) {
            return seconds ? QStringLiteral("timeSeconds") : QStringLiteral("digitalClock");
        }
        return QStringLiteral("cpu");
    });
    const int before = dock.clock.wakeups;
    int minutes = 0;
    for (auto _ : state) {
        dock.clock.step(60s);
        ++minutes;
    }
    state.counters["wakeupsPerMinute"] = double(dock.clock.wakeups - before) / std::max(minutes, 1);
}

void realTickLateness(benchmark::State &state)
{
    TileClock clock(Clock::system(), nullptr);
    clock.subscribe(TickCadence::second);
    std::vector<double> lateness;
    for (auto _ : state) {
        const QDateTime boundary = *clock.pendingBoundary();
        QEventLoop loop;
        QObject::connect(&clock, &TileClock::ticked, &loop, [&] {
            const qint64 late = boundary.msecsTo(QDateTime::currentDateTimeUtc());
            lateness.push_back(double(late));
            state.SetIterationTime(double(std::max<qint64>(late, 0)) / 1000.0);
            loop.quit();
        });
        loop.exec();
    }
    clock.unsubscribe(TickCadence::second);
    if (!lateness.empty()) {
        state.counters["worstLateMs"] = *std::max_element(lateness.begin(), lateness.end());
        state.counters["earliestMs"] = *std::min_element(lateness.begin(), lateness.end());
    }
}

} // namespace

BENCHMARK(repaintAfterStoreChange)->Unit(benchmark::kMillisecond);
BENCHMARK(idleDockSecondTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(defaultDockSecond)->Unit(benchmark::kMicrosecond);
BENCHMARK(analogClockSecond)->ArgName("cold")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(tileClockWakeupsPerMinute)->Arg(0)->Arg(1)->Iterations(10);
BENCHMARK(realTickLateness)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
