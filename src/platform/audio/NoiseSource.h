#pragma once

#include "model/audio/NoiseGenerator.h"

#include <QIODevice>
#include <vector>

struct hv_gain_state;

// Generated noise at a gain, read as interleaved stereo 32-bit float: the mono generator on both
// channels. Every source starts from the generator's seed, so two sources of one kind at one
// gain read the same bytes. Read on the sound's own thread; the gain may be set from any.
class NoiseSource : public QIODevice
{
public:
    // The most frames one read renders; the buffers are made once, before playing starts.
    static constexpr qsizetype chunkFrames = 4096;

    // `gain` must outlive the source.
    NoiseSource(NoiseKind kind, hv_gain_state *gain, QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    NoiseGenerator m_generator;
    NoiseKind m_kind;
    hv_gain_state *m_gain;
    std::vector<float> m_mono = std::vector<float>(chunkFrames);
};
