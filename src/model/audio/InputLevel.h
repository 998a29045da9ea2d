#pragma once

#include <QtGlobal>
#include <cmath>

// How loud one buffer of an input is, 0 to 1: the root mean square of its first channel, times
// four, at most 1. `samples` holds `frames` interleaved frames of `channels` channels.
inline float inputLevel(const float *samples, qsizetype frames, int channels)
{
    if (samples == nullptr || frames <= 0 || channels <= 0) {
        return 0.0F;
    }
    float sum = 0.0F;
    for (qsizetype frame = 0; frame < frames; ++frame) {
        const float sample = samples[frame * channels];
        sum += sample * sample;
    }
    const float level = std::sqrt(sum / float(frames)) * 4.0F;
    return level < 1.0F ? level : 1.0F;
}
