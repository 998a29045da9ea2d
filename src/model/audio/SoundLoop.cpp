#include "model/audio/SoundLoop.h"

#include <algorithm>
#include <cmath>

SoundLoop::SoundLoop(int rate)
    : m_rate(std::clamp(rate, 8000, 384000))
{
}

bool SoundLoop::append(const qint16 *stereo, qsizetype frames)
{
    // A cut loop needs the fade's length past the cut, to fade it into the start.
    const qsizetype room = limitFrames() + fadeFrames() - this->frames();
    const qsizetype taken = std::clamp<qsizetype>(frames, 0, room);
    if (m_samples.empty() && taken > 0) {
        m_samples.reserve(size_t(std::min(limitFrames() + fadeFrames(), taken * 64) * 2));
    }
    m_samples.insert(m_samples.end(), stereo, stereo + taken * 2);
    return this->frames() < limitFrames() + fadeFrames();
}

void SoundLoop::finish()
{
    if (frames() <= limitFrames()) {
        m_samples.shrink_to_fit();
        return;
    }
    // The loop plays from the fade's end to the cut: over its last stretch the cut fades out
    // while the sound's start fades in, so the end runs on into the loop's first frame.
    m_cut = true;
    const qsizetype fade = std::min(fadeFrames(), frames() - limitFrames());
    const qsizetype end = limitFrames() + fade;
    m_samples.resize(size_t(end * 2));
    for (qsizetype i = 0; i < fade; ++i) {
        const double angle = M_PI / 2 * double(i) / double(fade);
        const double out = std::cos(angle);
        const double in = std::sin(angle);
        for (qsizetype channel = 0; channel < 2; ++channel) {
            const size_t tail = size_t((limitFrames() + i) * 2 + channel);
            const size_t head = size_t(i * 2 + channel);
            const double mixed = double(m_samples[tail]) * out + double(m_samples[head]) * in;
            m_samples[tail] = qint16(std::clamp(std::lround(mixed), -32768L, 32767L));
        }
    }
    m_samples.erase(m_samples.begin(), m_samples.begin() + fade * 2);
    m_samples.shrink_to_fit();
}

void SoundLoop::read(float *stereo, qsizetype frames)
{
    const qsizetype length = this->frames();
    if (length == 0) {
        std::fill(stereo, stereo + frames * 2, 0.0F);
        return;
    }
    for (qsizetype frame = 0; frame < frames; ++frame) {
        stereo[frame * 2] = float(m_samples[size_t(m_position * 2)]) / 32768.0F;
        stereo[frame * 2 + 1] = float(m_samples[size_t(m_position * 2 + 1)]) / 32768.0F;
        if (++m_position == length) {
            m_position = 0;
        }
    }
}
