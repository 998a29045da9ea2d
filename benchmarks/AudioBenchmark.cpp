// Times the audio work that runs per frame on an audio thread (the gain over a stereo cycle of
// 512 frames, one noise sample of each colour) and one refresh of the devices model with ten
// outputs and ten inputs in the sound server's mirror.

#include "model/audio/NoiseGenerator.h"
#include "platform/audio/native/GainRenderer.h"
#include "services/audio/AudioDevices.h"
#include "services/audio/SystemAudioDevices.h"
#include "support/MemorySoundServer.h"

#include <benchmark/benchmark.h>
#include <memory>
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

} // namespace
