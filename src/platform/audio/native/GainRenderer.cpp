/*
 * Applies a gain to float audio, one cycle at a time, moving it a bounded step per frame so that a
 * change does not click. A cycle first turns both buffer lists into flat tables of channels, so
 * the sample loop need not care how channels are spread over buffers. Buffers that cannot be
 * described, or whose frame counts differ, give silence and a fault that stays set. Setters hand
 * over a new target through an atomic, which rendering reads once per cycle.
 */
#include "platform/audio/native/GainRenderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

// `target` and `faulted` are shared with the main thread; `current` and `step` belong to the
// thread that renders (prepare runs before it starts).
struct hv_gain_state
{
    std::atomic<float> target { 1.0F };
    std::atomic<bool> faulted { false };
    float current = 0.0F;
    float step = 0.0F;
};

namespace {

constexpr uint32_t maxBuffers = 8;
constexpr uint32_t maxChannels = 8;

struct Channel
{
    float *data;
    uint32_t stride;
};

struct Layout
{
    Channel channels[maxChannels];
    uint32_t count = 0;
    uint32_t frames = 0;
};

// Fills `layout` from a list; false when its shape is unusable.
bool describe(const hv_buffer_list &list, bool needBuffers, Layout &layout)
{
    if (list.count > maxBuffers || (needBuffers && list.count == 0) || (list.count > 0 && list.buffers == nullptr)) {
        return false;
    }
    for (uint32_t b = 0; b < list.count; ++b) {
        const hv_audio_buffer &buffer = list.buffers[b];
        // The buffer's own count is bounded first, so the sum cannot wrap around.
        if (buffer.channels == 0 || buffer.channels > maxChannels || layout.count + buffer.channels > maxChannels) {
            return false;
        }
        // A sample takes 4 bytes: 4096 bytes of 2 channels make 8 bytes per frame, so 512 frames.
        const uint32_t frameBytes = buffer.channels * 4U;
        if (buffer.bytes % frameBytes != 0) {
            return false;
        }
        const uint32_t frames = buffer.bytes / frameBytes;
        if (b == 0) {
            layout.frames = frames;
        } else if (frames != layout.frames) {
            return false;
        }
        for (uint32_t c = 0; c < buffer.channels; ++c) {
            // Interleaved channel c starts c floats in and advances by the channel count. A buffer
            // without data still takes its channel numbers, so later channels don't shift; it is
            // read as zeros and skipped when writing.
            float *data = buffer.data == nullptr ? nullptr : static_cast<float *>(buffer.data) + c;
            layout.channels[layout.count++] = Channel { data, buffer.channels };
        }
    }
    return true;
}

void silence(const hv_buffer_list &output)
{
    if (output.buffers == nullptr) {
        return;
    }
    for (uint32_t b = 0; b < output.count; ++b) {
        if (output.buffers[b].data != nullptr) {
            std::memset(output.buffers[b].data, 0, output.buffers[b].bytes);
        }
    }
}

float read(const Channel &channel, uint32_t frame)
{
    return channel.data == nullptr ? 0.0F : channel.data[static_cast<size_t>(frame) * channel.stride];
}

float finite(float sample)
{
    return std::isfinite(sample) ? sample : 0.0F;
}

} // namespace

extern "C" {

hv_gain_state *hv_gain_create(void)
{
    return new (std::nothrow) hv_gain_state;
}

void hv_gain_destroy(hv_gain_state *state)
{
    delete state;
}

void hv_gain_set(hv_gain_state *state, float gain)
{
    if (state == nullptr || !std::isfinite(gain)) {
        return;
    }
    state->target.store(std::clamp(gain, 0.0F, 1.0F), std::memory_order_relaxed);
}

void hv_gain_prepare(hv_gain_state *state, float gain, double rate)
{
    if (state == nullptr || !std::isfinite(gain) || !std::isfinite(rate) || rate < 8000.0 || rate > 384000.0) {
        return;
    }
    const float clamped = std::clamp(gain, 0.0F, 1.0F);
    state->current = clamped;
    // The gain change per frame: at 48,000 Hz, 0.005 s is 240 frames, so the step is 1/240 and
    // going from 1 to 0.5 takes 120 frames.
    state->step = static_cast<float>(1.0 / (rate * 0.005));
    state->target.store(clamped, std::memory_order_relaxed);
}

bool hv_gain_faulted(const hv_gain_state *state)
{
    return state != nullptr && state->faulted.load(std::memory_order_relaxed);
}

void hv_gain_render(hv_gain_state *state, const hv_buffer_list *input, const hv_buffer_list *output)
{
    if (state == nullptr || output == nullptr) {
        return;
    }
    if (input == nullptr || input->count == 0) {
        silence(*output);
        return;
    }
    Layout in;
    Layout out;
    if (!describe(*input, false, in) || !describe(*output, true, out) || in.count > 2 || in.frames != out.frames) {
        silence(*output);
        state->faulted.store(true, std::memory_order_relaxed);
        return;
    }
    const float target = state->target.load(std::memory_order_relaxed);
    // A zero step means the state was never prepared, so the gain jumps to the target.
    if (state->step == 0.0F) {
        state->current = target;
    }
    const bool monoOut = out.count == 1;
    for (uint32_t frame = 0; frame < in.frames; ++frame) {
        if (state->step > 0.0F) {
            // The last step is only the remaining difference, so the gain does not swing around
            // its target.
            state->current += std::clamp(target - state->current, -state->step, state->step);
        }
        const float left = read(in.channels[0], frame);
        const float right = in.count == 1 ? left : read(in.channels[1], frame);
        // Checked after scaling, so a NaN or infinite input becomes 0 before it can spoil the mono
        // mix.
        const float scaledLeft = finite(left * state->current);
        const float scaledRight = finite(right * state->current);
        for (uint32_t c = 0; c < out.count; ++c) {
            const Channel &channel = out.channels[c];
            if (channel.data == nullptr) {
                continue;
            }
            float sample = 0.0F;
            if (c == 0) {
                // Halving each side keeps the mix within the range of its inputs: 0.8 and 0.4 give
                // 0.6.
                sample = monoOut ? 0.5F * scaledLeft + 0.5F * scaledRight : scaledLeft;
            } else if (c == 1) {
                sample = scaledRight;
            }
            channel.data[static_cast<size_t>(frame) * channel.stride] = sample;
        }
    }
}

} // extern "C"
