// Times what one new copy costs the main thread while the clipboard panel is open: the
// heartbeat's look at the clipboard (the watcher's tick) and the panel model's reload that the
// recorded copy queues back to it. The reading and recording of the copy run on the watcher's
// own thread; that time is the peer of the same run (counter "readingMs"), and is what the main
// thread would carry if it did the work itself.
//   copiedText: one short text into a full history of 200 short texts (goal: at most 2 ms)
//   copiedTextIntoLongHistory: one short text into 240 texts of 100,000 bytes (40 of them
//     favourites, so all 240 stay)
//   copiedPhoto: a 4000 x 3000 picture offered as PNG (goal: at most 5 ms)
// Run: build/benchmarks/clipboard_benchmark

#include "services/clipboard/ClipboardPanelModel.h"
#include "services/clipboard/ClipboardStore.h"
#include "services/clipboard/ClipboardWatcher.h"
#include "support/MemoryPasteboard.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

// A history in a scratch folder, the watcher that records into it, and the panel's model.
struct OpenPanel
{
    QTemporaryDir folder;
    MemoryPasteboard pasteboard;
    ClipboardStore history { folder.path() };
    std::unique_ptr<ClipboardWatcher> watcher;
    std::unique_ptr<ClipboardPanelModel> model;
    std::atomic_bool ended = false;

    void open()
    {
        watcher = std::make_unique<ClipboardWatcher>(&pasteboard, history, true);
        QObject::connect(
            watcher.get(), &ClipboardWatcher::readingEnded, watcher.get(), [this] { ended = true; },
            Qt::DirectConnection);
        model = std::make_unique<ClipboardPanelModel>(history, &pasteboard);
    }

    // One copy through: the main thread's time and the reading thread's, in milliseconds.
    std::pair<double, double> copied(benchmark::State &state, const MemoryPasteboard::Offer &offer)
    {
        state.PauseTiming();
        pasteboard.copy(offer);
        ended = false;
        QCoreApplication::processEvents();
        state.ResumeTiming();

        QElapsedTimer main;
        main.start();
        watcher->tick(true, true);
        qint64 mainNs = main.nsecsElapsed();

        state.PauseTiming();
        QElapsedTimer reading;
        reading.start();
        while (!ended) {
            QThread::yieldCurrentThread();
        }
        const double readingMs = double(reading.nsecsElapsed()) / 1e6;
        state.ResumeTiming();

        // The store's change notification reaches the model queued, here.
        main.restart();
        QCoreApplication::processEvents();
        mainNs += main.nsecsElapsed();
        return { double(mainNs) / 1e6, readingMs };
    }

    void run(benchmark::State &state, const std::function<MemoryPasteboard::Offer(int)> &offer)
    {
        open();
        double mainMs = 0;
        double readingMs = 0;
        double slowest = 0;
        int step = 0;
        for (auto _ : state) {
            const auto [main, reading] = copied(state, offer(step++));
            mainMs += main;
            readingMs += reading;
            slowest = std::max(slowest, main);
        }
        state.counters["mainMs"] = mainMs / double(step);
        state.counters["slowestMainMs"] = slowest;
        state.counters["readingMs"] = readingMs / double(step);
        state.counters["entries"] = double(model->entries().size());
    }
};

MemoryPasteboard::Offer textOffer(const QByteArray &text)
{
    return { { "UTF8_STRING", text } };
}

void copiedText(benchmark::State &state)
{
    OpenPanel panel;
    for (int index = 0; index < 200; ++index) {
        panel.history.record(
            { ClipboardEntry::Kind::text, QStringLiteral("older copy %1").arg(index), std::nullopt });
    }
    panel.run(state, [](int step) { return textOffer("a new copy " + QByteArray::number(step)); });
}

void copiedTextIntoLongHistory(benchmark::State &state)
{
    OpenPanel panel;
    for (int index = 0; index < 240; ++index) {
        QString text = QStringLiteral("%1 ").arg(index);
        text += QString(100'000 - text.size(), QLatin1Char('x'));
        const std::optional<ClipboardEntry> entry
            = panel.history.record({ ClipboardEntry::Kind::text, text, std::nullopt });
        if (index < 40) {
            panel.history.toggleFavourite(entry->id);
        }
    }
    panel.run(state, [](int step) { return textOffer("a new copy " + QByteArray::number(step)); });
}

// A photograph's worth of PNG: smooth light with fine grain, so it neither compresses to nothing
// nor passes the history's picture limit.
QByteArray photo(int seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    quint32 grain = 2463534242u + quint32(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            grain ^= grain << 13;
            grain ^= grain >> 17;
            grain ^= grain << 5;
            const int noise = int(grain & 7);
            line[x] = qRgb((x / 16 + noise + seed * 40) & 255, (y / 12 + noise) & 255,
                           ((x + y) / 28 + noise) & 255);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 20);
    return png;
}

void copiedPhoto(benchmark::State &state)
{
    OpenPanel panel;
    for (int index = 0; index < 200; ++index) {
        panel.history.record(
            { ClipboardEntry::Kind::text, QStringLiteral("older copy %1").arg(index), std::nullopt });
    }
    QList<QByteArray> photos;
    for (int seed = 0; seed < 4; ++seed) {
        photos.append(photo(seed));
    }
    state.counters["photoMB"] = double(photos.first().size()) / 1e6;
    panel.run(state, [&photos](int step) {
        return MemoryPasteboard::Offer { { "image/png", photos.at(step % photos.size()) } };
    });
}

} // namespace

BENCHMARK(copiedText)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(copiedTextIntoLongHistory)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(copiedPhoto)->Unit(benchmark::kMillisecond)->Iterations(8);
