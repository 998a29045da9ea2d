/*
 * Renders sound on demand: each read has the fill function write frames into a buffer of its own,
 * then the gain renderer writes them to the reader's memory.
 */
#include "platform/audio/StereoSource.h"

#include "platform/audio/native/GainRenderer.h"

#include <algorithm>

namespace {

constexpr qint64 stereoFrameBytes = 2 * qint64(sizeof(float));

} // namespace

StereoSource::StereoSource(Fill fill, hv_gain_state *gain, QObject *parent)
    : QIODevice(parent)
    , m_fill(std::move(fill))
    , m_gain(gain)
{
    open(QIODevice::ReadOnly);
}

qint64 StereoSource::bytesAvailable() const
{
    // Generated sound does not run out, so a full chunk is reported each time: 4096 frames of 8
    // bytes, 32768 bytes.
    return chunkFrames * stereoFrameBytes + QIODevice::bytesAvailable();
}

qint64 StereoSource::readData(char *data, qint64 maxSize)
{
    // Only whole frames are given: 100 bytes make 12 frames, or 96 bytes, and fewer than 8 make
    // none.
    const qsizetype frames = std::min<qsizetype>(chunkFrames, maxSize / stereoFrameBytes);
    if (frames <= 0) {
        return 0;
    }
    m_fill(m_frames.data(), frames);
    hv_audio_buffer in { 2, uint32_t(frames * stereoFrameBytes), m_frames.data() };
    hv_audio_buffer out { 2, uint32_t(frames * stereoFrameBytes), data };
    const hv_buffer_list input { 1, &in };
    const hv_buffer_list output { 1, &out };
    hv_gain_render(m_gain, &input, &output);
    return frames * stereoFrameBytes;
}
