// Times what per-app volume costs the main thread with eight apps under control on a PulseAudio
// server of the benchmark's own (a null sink, eight pacat players): listing the apps, which
// reads the mirror of the server's streams, and one step of a volume slider, which sends the
// new levels of the app's streams without waiting for the answer. The controller gives every
// app its levels back when the benchmark finishes.

#include "platform/Clock.h"
#include "platform/audio/SoundServerModule.h"
#include "services/audio/ApplicationAudio.h"
#include "support/PrivatePulseServer.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <unistd.h>

namespace {

constexpr int apps = 8;

struct Controlled
{
    PrivatePulseServer pulse;
    QTemporaryDir folder;
    std::shared_ptr<SoundServer> server;
    std::unique_ptr<ApplicationAudio> audio;
    QList<quint32> ids;

    // False, with a reason in `state`, when no sound server could be started.
    bool start(benchmark::State &state)
    {
        if (!pulse.available() || !pulse.start()) {
            state.SkipWithError("needs pulseaudio and pactl");
            return false;
        }
        server = SoundServerModule::open(Clock::system(), SoundServer::Mirror::streams);
        audio = std::make_unique<ApplicationAudio>(server, folder.filePath(QStringLiteral("recovery.json")),
                                                   qint32(::getpid()));
        for (int i = 0; i < apps; ++i) {
            pulse.play(QStringLiteral("Player %1").arg(i + 1));
        }
        QDeadlineTimer deadline(30000);
        while (audio->processes().size() < apps && !deadline.hasExpired()) {
            QTest::qWait(50);
            audio->refresh();
        }
        for (const AudioProcessEntry &entry : audio->processes()) {
            audio->start(entry);
            ids.append(entry.id);
        }
        if (audio->volumes().size() != apps) {
            state.SkipWithError("the players did not all appear");
            return false;
        }
        return true;
    }

    ~Controlled()
    {
        if (audio) {
            audio->finish();
        }
    }
};

void listing(benchmark::State &state)
{
    Controlled controlled;
    if (!controlled.start(state)) {
        return;
    }
    for (auto _ : state) {
        controlled.audio->refresh();
        benchmark::DoNotOptimize(controlled.audio->processes().size());
    }
}
BENCHMARK(listing)->Unit(benchmark::kMicrosecond);

// The peer: the same streams read from the server on every listing, a round trip each, as
// without the mirror.
void listingByRoundTrip(benchmark::State &state)
{
    Controlled controlled;
    if (!controlled.start(state)) {
        return;
    }
    for (auto _ : state) {
        bool answered = false;
        controlled.server->sync(controlled.audio.get(), [&answered](bool) { answered = true; });
        while (!answered) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        controlled.audio->refresh();
    }
}
BENCHMARK(listingByRoundTrip)->Unit(benchmark::kMicrosecond);

void sliderStep(benchmark::State &state)
{
    Controlled controlled;
    if (!controlled.start(state)) {
        return;
    }
    double volume = 0.2;
    qsizetype next = 0;
    for (auto _ : state) {
        controlled.audio->setVolume(controlled.ids.at(next), volume);
        state.PauseTiming();
        // The answers and the server's word on the change are handled between steps, as between
        // two moves of the pointer.
        QCoreApplication::processEvents();
        state.ResumeTiming();
        next = (next + 1) % controlled.ids.size();
        volume = volume > 0.9 ? 0.2 : volume + 0.01;
    }
}
BENCHMARK(sliderStep)->Unit(benchmark::kMicrosecond);

} // namespace
