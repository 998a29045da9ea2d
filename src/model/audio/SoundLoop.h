#pragma once

#include <QtGlobal>
#include <vector>

// A sound held in memory to play round and round without a gap: interleaved stereo 16-bit
// frames, as a file decodes, at most a minute of them. A longer sound is cut there, and the cut
// is joined to the sound's start by a short fade, so the loop has no seam to hear either way.
// Filled on the sound's thread and read there too.
class SoundLoop
{
public:
    static constexpr int limitSeconds = 60;

    // At `rate` frames a second.
    explicit SoundLoop(int rate);

    int rate() const { return m_rate; }
    // The longest loop, and the fade that joins a cut one to its start, in frames.
    qsizetype limitFrames() const { return qsizetype(m_rate) * limitSeconds; }
    qsizetype fadeFrames() const { return m_rate / 2; }

    // Adds decoded frames; false once the loop has all it can hold, so no more are needed.
    bool append(const qint16 *stereo, qsizetype frames);
    // Ends the filling: a sound longer than the limit is cut and joined to its start.
    void finish();

    qsizetype frames() const { return qsizetype(m_samples.size() / 2); }
    // Whether the sound was longer than the loop holds.
    bool isCut() const { return m_cut; }

    // Writes the next `frames` frames as floats in -1...1, going on from the end at the start.
    // Nothing for a loop without frames. Real-time safe.
    void read(float *stereo, qsizetype frames);

private:
    int m_rate;
    std::vector<qint16> m_samples;
    qsizetype m_position = 0;
    bool m_cut = false;
};
