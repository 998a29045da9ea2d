/*
 * Fills reads with generated noise: mono samples go into a buffer made in advance, and the gain
 * renderer writes them as stereo straight into the caller's memory.
 */
#include "platform/audio/NoiseSource.h"

#include "platform/audio/native/GainRenderer.h"

#include <algorithm>

namespace {

constexpr qint64 frameBytes = 2 * qint64(sizeof(float));

} // namespace

NoiseSource::NoiseSource(NoiseKind kind, hv_gain_state *gain, QObject *parent)
    : QIODevice(parent)
    , m_kind(kind)
    , m_gain(gain)
{
    open(QIODevice::ReadOnly);
}

qint64 NoiseSource::bytesAvailable() const
{
    // The noise has no end, so a full chunk is on offer at any time.
    return chunkFrames * frameBytes + QIODevice::bytesAvailable();
}

qint64 NoiseSource::readData(char *data, qint64 maxSize)
{
    // Whole frames only: 100 bytes hold 12 frames of 8 bytes, so 96 are written.
    const qsizetype frames = std::min<qsizetype>(chunkFrames, maxSize / frameBytes);
    if (frames <= 0) {
        return 0;
    }
    for (qsizetype frame = 0; frame < frames; ++frame) {
        m_mono[size_t(frame)] = m_generator.sample(m_kind);
    }
    hv_audio_buffer in { 1, uint32_t(frames * sizeof(float)), m_mono.data() };
    hv_audio_buffer out { 2, uint32_t(frames * frameBytes), data };
    const hv_buffer_list input { 1, &in };
    const hv_buffer_list output { 1, &out };
    hv_gain_render(m_gain, &input, &output);
    return frames * frameBytes;
}
