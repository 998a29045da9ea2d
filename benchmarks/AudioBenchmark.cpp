// Times the audio work that runs per frame on an audio thread (the gain over a stereo cycle of
// 512 frames, one noise sample of each colour, 512 stereo frames of each ambient preset's sound)
// and one refresh of the devices model with ten outputs and ten inputs in the sound server's
// mirror; each beside a peer doing the bare work of its kind (a constant gain, the standard
// library's generator, a sort of the same list).

#include "model/audio/AmbientGenerator.h"
#include "model/audio/NoiseGenerator.h"
#include "platform/audio/native/GainRenderer.h"
#include "services/audio/AudioDevices.h"
#include "services/audio/SystemAudioDevices.h"
#include "support/MemorySoundServer.h"

#include <QCollator>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr uint32_t frames = 512;

void gainRender(benchmark::State &state)
{
    hv_gain_state *gain = hv_gain_create();
    hv_gain_prepare(gain, 1.0F, 48000.0);
    std::vector<float> input(frames * 2, 0.25F);
    std::vector<float> output(frames * 2);
    hv_audio_buffer in { 2, frames * 8, input.data() };
    hv_audio_buffer out { 2, frames * 8, output.data() };
    const hv_buffer_list inputs { 1, &in };
    const hv_buffer_list outputs { 1, &out };
    float target = 0.0F;
    for (auto _ : state) {
        // A ramp every cycle: the slower path.
        hv_gain_set(gain, target);
        target = 1.0F - target;
        hv_gain_render(gain, &inputs, &outputs);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
    hv_gain_destroy(gain);
}
BENCHMARK(gainRender);

// Peer: the same cycle through a constant gain, with no ramp and no checks.
void peerConstantGain(benchmark::State &state)
{
    std::vector<float> input(frames * 2, 0.25F);
    std::vector<float> output(frames * 2);
    float gain = 0.5F;
    for (auto _ : state) {
        for (uint32_t i = 0; i < frames * 2; ++i) {
            output[i] = input[i] * gain;
        }
        gain = 1.0F - gain;
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}
BENCHMARK(peerConstantGain);

void noiseSample(benchmark::State &state)
{
    const auto kind = NoiseKind(state.range(0));
    NoiseGenerator generator;
    for (auto _ : state) {
        for (uint32_t i = 0; i < frames; ++i) {
            benchmark::DoNotOptimize(generator.sample(kind));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}
BENCHMARK(noiseSample)->Arg(int(NoiseKind::white))->Arg(int(NoiseKind::pink))->Arg(int(NoiseKind::brown));

// Peer: white noise from the standard library's minimal generator and distribution.
void peerStandardNoise(benchmark::State &state)
{
    std::minstd_rand engine(1);
    std::uniform_real_distribution<float> spread(-1.0F, 1.0F);
    for (auto _ : state) {
        for (uint32_t i = 0; i < frames; ++i) {
            benchmark::DoNotOptimize(spread(engine));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}
BENCHMARK(peerStandardNoise);

void ambientRender(benchmark::State &state)
{
    AmbientGenerator generator(AmbientKind(state.range(0)));
    std::vector<float> stereo(frames * 2);
    for (auto _ : state) {
        generator.render(stereo.data(), frames);
        benchmark::DoNotOptimize(stereo.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}
BENCHMARK(ambientRender)->DenseRange(int(AmbientKind::ocean), int(AmbientKind::train));

void devicesRefresh(benchmark::State &state)
{
    auto server = std::make_shared<MemorySoundServer>();
    QList<SoundDevice> devices;
    for (quint32 i = 0; i < 20; ++i) {
        const bool source = i >= 10;
        devices.append(SoundDevice { i, source, QStringLiteral("device.%1").arg(i),
                                     (source ? QStringLiteral("Microphone %1") : QStringLiteral("Speakers %1")).arg(i % 10),
                                     { 40000, 42000 }, false, false });
    }
    server->setDevices(devices, QStringLiteral("device.3"), QStringLiteral("device.14"));
    SystemAudioDevices access(server);
    AudioDevices model(access);
    for (auto _ : state) {
        model.refresh();
    }
}
BENCHMARK(devicesRefresh)->Unit(benchmark::kMicrosecond);

// Peer: a copy of the same twenty devices sorted by name with digit runs compared by value.
void peerSortedCopy(benchmark::State &state)
{
    QList<SoundDevice> devices;
    for (quint32 i = 0; i < 20; ++i) {
        devices.append(SoundDevice { i, i >= 10, QStringLiteral("device.%1").arg(i),
                                     QStringLiteral("Speakers %1").arg(19 - i), { 40000, 42000 }, false, false });
    }
    QCollator collator;
    collator.setNumericMode(true);
    for (auto _ : state) {
        QList<SoundDevice> copy = devices;
        std::sort(copy.begin(), copy.end(),
                  [&](const SoundDevice &a, const SoundDevice &b) { return collator.compare(a.description, b.description) < 0; });
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(peerSortedCopy)->Unit(benchmark::kMicrosecond);

} // namespace
